/*
 * Stacks editors as rows of a one-column grid and keeps them alive as long as their controls. New
 * rows go into m_currentParent, which is the form until beginGroup moves it to a group. There is
 * no step back, and a later group is again a direct child of the form, so groups do not nest.
 */
#include "settingsform.h"

#include "settingeditor.h"

#include <core/services/failures/checks.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>

#include <QGroupBox>

namespace Kelvane::SettingsUi {

namespace {

Ui::GridFlowLayout* gridOf(QWidget* parent)
{
    return qobject_cast<Ui::GridFlowLayout*>(parent->layout());
}

} // namespace

SettingsForm::SettingsForm(QWidget* parent)
    : QWidget(parent)
    , m_currentParent(this)
{
    new Ui::GridFlowLayout(Ui::UiKit::gridLayoutColumns(1), this);
}

SettingsForm::~SettingsForm()
{
    // The rows go before the editors, so that no control outlives the editor that handles
    // its signals.
    const auto rows = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Left to Qt, these widgets would go in the QWidget destructor, which runs after m_editors is
    // already destroyed.
    qDeleteAll(rows);
}

SettingEditor* SettingsForm::addEditor(std::unique_ptr<SettingEditor> editor)
{
    Core::Preconditions::checkNotNull(editor);
    SettingEditor* added = editor.get();
    // Stored before createControl, so the form already owns the editor if building the row throws.
    m_editors.push_back(std::move(editor));
    QWidget* row = added->createControl(m_currentParent);
    gridOf(m_currentParent)->add(row, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    return added;
}

QGroupBox* SettingsForm::beginGroup(const QString& title)
{
    auto* group = new QGroupBox(title, this);
    new Ui::GridFlowLayout(Ui::UiKit::gridLayoutColumns(1), group);
    gridOf(this)->add(group, Ui::UiKit::gridDataFill(Ui::LayoutKind::HORIZONTAL, 1));
    m_currentParent = group;
    return group;
}

void SettingsForm::refreshAll()
{
    for (const auto& editor : m_editors)
        editor->refresh();
}

void SettingsForm::setAllEnabled(bool enabled)
{
    for (const auto& editor : m_editors)
        editor->setEnabled(enabled);
}

std::vector<SettingEditor*> SettingsForm::editors() const
{
    std::vector<SettingEditor*> editors;
    editors.reserve(m_editors.size());
    for (const auto& editor : m_editors)
        editors.push_back(editor.get());
    return editors;
}

} // namespace Kelvane::SettingsUi
