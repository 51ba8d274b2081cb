/*
 * Joins a header of image, title and tool bar to a stack of panel widgets. addPanel makes a
 * composite widget, lets the panel fill it and registers it in the stack and in m_hosts; showHost
 * copies the host's image and title to the header. The composite links the two: the stack's
 * current widget is the key that leads back to its host.
 */
#include "diagramhostpanel.h"

#include "detailspanelbase.h"
#include "fillboxlayout.h"
#include "gridflowlayout.h"
#include "panelhost.h"
#include "panelshortcuts.h"
#include "uikit.h"

#include <core/services/failures/checks.h>

#include <QLabel>
#include <QStackedLayout>
#include <QToolBar>

namespace Kelvane::Ui {

DiagramHostPanel::DiagramHostPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* grid = new GridFlowLayout(UiKit::gridLayoutColumns(1), this);

    auto* header = new QWidget(this);
    auto* headerGrid = new GridFlowLayout(UiKit::gridLayout(3), header);
    grid->add(header, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_imageLabel = new QLabel(header);
    headerGrid->add(m_imageLabel);
    m_titleLabel = new QLabel(header);
    headerGrid->add(m_titleLabel, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_toolBar = new QToolBar(header);
    m_toolBar->setOrientation(Qt::Horizontal);
    headerGrid->add(m_toolBar);
    PanelShortcuts::follow(*m_toolBar, *this);

    m_separator = new QFrame(this);
    m_separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    grid->add(m_separator, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    m_body = new QWidget(this);
    m_stack = new QStackedLayout(m_body);
    grid->add(m_body, UiKit::gridDataFillBoth());
}

// m_hosts is destroyed before the QWidget base deletes its children, so the hosts go before the
// body and its composites.
DiagramHostPanel::~DiagramHostPanel() = default;

PanelHost& DiagramHostPanel::addPanel(std::unique_ptr<DetailsPanelBase> panel)
{
    if (!panel)
        throw Core::Checks::badNullArgument();
    // A panel that has a host already is refused by its own setHost, before anything is made.
    if (PanelHost* existing = panel->getHost())
        panel->setHost(*existing);
    auto* composite = new QWidget(m_body);
    new FillBoxLayout(UiKit::fillLayout(), composite);
    auto host = std::make_unique<PanelHost>(std::move(panel), composite);
    PanelHost& added = *host;
    // The host must be set before createControl, because the panel sets its title through it.
    added.getPanel().setHost(added);
    try {
        added.getPanel().createControl(composite);
    } catch (...) {
        // The composite is in neither the stack nor the map yet, so it is deleted by hand; the
        // local host pointer is released as the exception leaves.
        delete composite;
        throw;
    }
    static_cast<FillBoxLayout*>(composite->layout())->adoptChildren();
    m_stack->addWidget(composite);
    m_hosts.emplace(composite, std::move(host));
    showHost(added);
    return added;
}

PanelHost* DiagramHostPanel::getCurrentHost() const
{
    // An empty stack has a null current widget, which is not a key in the map.
    const auto found = m_hosts.find(m_stack->currentWidget());
    return found == m_hosts.end() ? nullptr : found->second.get();
}

void DiagramHostPanel::refresh()
{
    if (PanelHost* current = getCurrentHost())
        showHost(*current);
}

void DiagramHostPanel::setActions(const QList<QAction*>& actions)
{
    m_toolBar->clear();
    m_toolBar->addActions(actions);
    m_toolBar->update();
}

void DiagramHostPanel::showHost(PanelHost& host)
{
    m_imageLabel->setPixmap(host.image());
    m_titleLabel->setText(host.title());
    // This works only for a composite that the stack already holds, hence addWidget before
    // showHost in addPanel.
    m_stack->setCurrentWidget(host.composite());
    if (QLayout* own = layout()) {
        own->invalidate();
        own->activate();
    }
}

} // namespace Kelvane::Ui
