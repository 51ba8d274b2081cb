/*
 * Edits a list of words as one line of text. refresh() shows the stored text, while storeWords(),
 * run when editing finishes, splits and cleans what was typed, joins it again and gives the same
 * text to the field and the value. The separators must also match the joiner, or the words of a
 * tidied list would not come apart the next time.
 */
#include "compositesettingeditor.h"

#include "fieldsettingeditor.h"

#include <core/services/util/textsplit.h>
#include <core/settings/settings/settingvalue.h>
#include <core/settings/settings/wordlist.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QLabel>
#include <QLineEdit>

namespace Kelvane::SettingsUi {

CompositeSettingEditor::CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                               const QString& label)
    : CompositeSettingEditor(std::move(value), label, Settings::WordList::separators(),
                             QStringLiteral(" "))
{ }

CompositeSettingEditor::CompositeSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                               const QString& label,
                                               const QRegularExpression& separators,
                                               const QString& joiner)
    : m_label(label)
    , m_separators(separators)
    , m_joiner(joiner)
{
    setEditedValue(std::move(value));
}

CompositeSettingEditor::~CompositeSettingEditor() = default;

QWidget* CompositeSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), row);
    grid->add(FieldSettingEditor::rowLabel(m_label, row));
    m_field = new QLineEdit(row);
    m_field->setMinimumWidth(FieldSettingEditor::readableWidth(*m_field));
    grid->add(m_field, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    // Focus leaving the field, and Enter, which would otherwise leave the list untidied
    // until the user clicks elsewhere.
    QObject::connect(m_field, &QLineEdit::editingFinished, m_field, [this] { storeWords(); });
    refresh();
    return row;
}

void CompositeSettingEditor::refresh()
{
    // Before createControl() there is no field to update; createControl() calls refresh() itself
    // once the field exists.
    if (m_field)
        FieldSettingEditor::showText(*m_field, value().get().toString());
}

void CompositeSettingEditor::setEnabled(bool enabled)
{
    if (m_field)
        m_field->setEnabled(enabled);
}

void CompositeSettingEditor::storeWords()
{
    QStringList words;
    for (const QString& piece : Core::splitDroppingTrailingEmpty(m_field->text(), m_separators)) {
        // Trimming matters when the separators leave blanks in the pieces: split at commas and
        // joined by ",", the text "new york , ,rome" becomes "new york,rome", the blank piece
        // being dropped.
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    // An empty list joins to a null text, which a setting does not take.
    QString joined = words.join(m_joiner);
    if (joined.isNull())
        joined = QStringLiteral("");
    // setText() does not emit editingFinished, so showing the tidied text does not start
    // storeWords() again.
    m_field->setText(joined);
    value().set(QVariant(joined));
}

} // namespace Kelvane::SettingsUi
