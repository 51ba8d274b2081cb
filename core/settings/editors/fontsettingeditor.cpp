/*
 * Edits a font setting through a label drawn in that font and a button that opens Qt's font
 * dialog. A chosen font is stored in the setting value first, and refresh then reads it back into
 * the label, so the sample shows what the value returns. Until createControl has made the widgets,
 * refresh and setEnabled do nothing, while openDialog needs them to exist.
 */
#include "fontsettingeditor.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QFont>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace Kelvane::SettingsUi {

namespace {

const QLatin1String s_buttonText("Change...");
const QLatin1String s_dialogTitle("Choose a font");

} // namespace

FontSettingEditor::FontSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                     const QString& label)
    : m_label(label)
{
    setEditedValue(std::move(value));
}

FontSettingEditor::~FontSettingEditor() = default;

QWidget* FontSettingEditor::createControl(QWidget* parent)
{
    m_row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), m_row);
    m_sample = new QLabel(m_label, m_row);
    grid->add(m_sample, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    m_button = new QPushButton(QString(s_buttonText), m_row);
    grid->add(m_button);
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { openDialog(); });
    refresh();
    return m_row;
}

void FontSettingEditor::refresh()
{
    if (!m_sample)
        return;
    try {
        const auto font = value().get().value<QFont>();
        m_sample->setFont(font);
        // QFontInfo gives the point size of the font in use. QFont's own pointSize is -1 for a
        // font whose size was set in pixels.
        m_sample->setToolTip(
            QStringLiteral("%1, %2 pt").arg(font.family()).arg(QFontInfo(font).pointSize()));
    } catch (const Core::IllegalArgument&) {
        // A damaged height in the file: the sample keeps its font; the user can pick one.
        Core::ProblemHook::report(std::current_exception());
    }
    // Another font changes the row's height: the rows around it make room.
    m_row->updateGeometry();
    // Makes the surrounding layout drop the sizes it has cached, which were worked out for the
    // previous font.
    if (QWidget* holder = m_row->parentWidget(); holder && holder->layout())
        holder->layout()->invalidate();
}

void FontSettingEditor::setEnabled(bool enabled)
{
    if (!m_sample)
        return;
    m_sample->setEnabled(enabled);
    m_button->setEnabled(enabled);
}

void FontSettingEditor::openDialog()
{
    // Starts from the sample's font and not from the value, so the dialog can open even when
    // reading the value throws.
    auto* dialog = new QFontDialog(m_sample->font(), m_row->window());
    dialog->setWindowTitle(QString(s_dialogTitle));
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() below returns at once, so no caller is left to delete the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With m_row as context the connection ends when the row is destroyed, and a later choice does
    // not reach its deleted label.
    QObject::connect(dialog, &QFontDialog::fontSelected, m_row, [this](const QFont& font) {
        value().set(QVariant(font));
        refresh();
    });
    dialog->open();
}

} // namespace Kelvane::SettingsUi
