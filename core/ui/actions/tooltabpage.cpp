/*
 * Builds a tab that holds a tool bar over an area for the page's own controls, and passes title,
 * tool tip and selection calls on to the folder's tab. The tab's index is looked up afresh at each
 * call instead of being kept, so a page without a tab reads as an empty title and its setters
 * change nothing.
 */
#include "tooltabpage.h"

#include "acceleratorregistry.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/panelshortcuts.h>
#include <core/ui/kit/uikit.h>

#include <QTabWidget>
#include <QToolBar>

namespace Kelvane::Ui {

ToolTabPage::ToolTabPage(QTabWidget* folder)
    : TabPage(folder)
    , m_registry(new AcceleratorRegistry(this))
{
    // The registry already exists here, as createContents needs it. A virtual call made during
    // this constructor stops at this class, so it would not reach an override in a subclass.
    createTab();
}

ToolTabPage::~ToolTabPage() = default;

void ToolTabPage::close()
{
    closeTab();
}

QString ToolTabPage::title() const
{
    const int index = tabIndex();
    return index < 0 ? QString() : folder()->tabText(index);
}

void ToolTabPage::setTitle(const QString& title)
{
    const int index = tabIndex();
    if (index >= 0)
        folder()->setTabText(index, title);
}

QString ToolTabPage::setToolTip(const QString& toolTip)
{
    const int index = tabIndex();
    if (index >= 0)
        folder()->setTabToolTip(index, toolTip);
    return toolTip;
}

void ToolTabPage::select()
{
    if (tabControl())
        folder()->setCurrentWidget(tabControl());
}

void ToolTabPage::createContents(QWidget* parent)
{
    auto* layout = new GridFlowLayout(UiKit::gridLayout(1), parent);
    m_toolBar = new QToolBar(parent);
    layout->add(m_toolBar, UiKit::gridDataFill(LayoutKind::HORIZONTAL, 1));
    m_area = new QWidget(parent);
    layout->add(m_area, UiKit::gridDataFillBoth());
    PanelShortcuts::follow(*m_toolBar, *parent);
    m_registry->install(parent);
}

} // namespace Kelvane::Ui
