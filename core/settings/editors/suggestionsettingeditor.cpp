/*
 * Offers a text setting as an editable drop-down whose list is asked anew from the supplier at
 * each refresh. An item picked by the user reaches the value through activated, which Qt does not
 * emit for changes made in code. refresh goes the other way, from value to drop-down, and does
 * nothing until createControl has made the widgets.
 */
#include "suggestionsettingeditor.h"

#include <core/services/failures/checks.h>
#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace Kelvane::SettingsUi {

SuggestionSettingEditor::SuggestionSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                                 Supplier supplier, const QString& label)
    : m_supplier(std::move(supplier))
    , m_label(label)
{
    // An empty std::function would otherwise throw std::bad_function_call only later, when refresh
    // calls it.
    Core::Preconditions::checkArgument(static_cast<bool>(m_supplier));
    setEditedValue(std::move(value));
}

SuggestionSettingEditor::~SuggestionSettingEditor() = default;

QWidget* SuggestionSettingEditor::createControl(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(2), row);
    m_text = new QLabel(m_label, row);
    grid->add(m_text);
    m_dropDown = new QComboBox(row);
    m_dropDown->setEditable(true);
    m_dropDown->setInsertPolicy(QComboBox::NoInsert);
    grid->add(m_dropDown, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    QObject::connect(m_dropDown, &QComboBox::activated, m_dropDown,
                     [this] { value().set(QVariant(m_dropDown->currentText())); });
    refresh();
    return row;
}

void SuggestionSettingEditor::refresh()
{
    if (!m_dropDown)
        return;
    const QSignalBlocker blocker(m_dropDown);
    const QString current = value().get().toString();
    m_dropDown->clear();
    m_dropDown->addItems(m_supplier());
    // findText gives -1 for a value outside the list, and index -1 empties the edit field, so the
    // text has to be set after this line.
    m_dropDown->setCurrentIndex(m_dropDown->findText(current, Qt::MatchExactly));
    // A value that is none of the suggestions still shows.
    m_dropDown->setEditText(current);
}

void SuggestionSettingEditor::setEnabled(bool enabled)
{
    if (!m_dropDown)
        return;
    m_text->setEnabled(enabled);
    m_dropDown->setEnabled(enabled);
}

} // namespace Kelvane::SettingsUi
