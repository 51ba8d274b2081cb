/*
 * Manages one side's stack of diagram pages and reports what the user picks in them. show() finds
 * the element that owns a page, either the element itself or its nearest capable ancestor, and
 * showPage reuses or makes that page and hands its zoom manager to the controller. Clicks on
 * figures and the parent action both end in notify(), which only tells the listeners; the pane
 * does not change its page in response. The host owns the pages, while m_canvases keeps plain
 * pointers for finding them by element.
 */
#include "diagrampane.h"

#include "diagramcanvas.h"
#include "diagramgraphicalviewer.h"
#include "zoomcontroller.h"

#include <differs/blockdiagram/views/charts/chartfigures.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/placeholderelement.h>

#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/ui/kit/diagramhostpanel.h>
#include <core/ui/kit/panelhost.h>
#include <core/ui/kit/panelshortcuts.h>

namespace Kelvane::BlockDiagram {

const QString ShowParentAction::TEXT = QStringLiteral("Show Parent Diagram");
const QString ShowParentAction::ICON = QStringLiteral("show-parent.svg");

ShowParentAction::ShowParentAction(DiagramPane& pane)
    : QAction(TEXT, &pane)
    , m_pane(pane)
{
    setIcon(ElementLabelProvider::shared().iconNamed(ICON));
    connect(this, &QAction::triggered, this, [this] { run(); });
}

ShowParentAction::~ShowParentAction() = default;

// Switches no page itself: it sends the same event as a double click on the ancestor would, and
// the page changes only if a listener calls show(). Without a page or a capable ancestor nothing
// is sent.
void ShowParentAction::run()
{
    const DiagramCanvas* canvas = m_pane.currentCanvas();
    if (!canvas)
        return;
    const DiagramElement* ancestor = DiagramPane::diagramAncestor(&canvas->element());
    if (ancestor)
        m_pane.notify(DiagramPane::DEFAULT_SELECTION_EVENT, ancestor);
}

// --- DiagramPane ---------------------------------------------------------------------------

DiagramPane::DiagramPane(QWidget* parent, ZoomController& zoom, const DiagramComparison* comparison,
                         ChartTextViews* textViews)
    : QObject(new Ui::DiagramHostPanel(parent))
    , m_host(static_cast<Ui::DiagramHostPanel*>(QObject::parent()))
    , m_zoom(zoom)
    , m_comparison(comparison)
    , m_textViews(textViews)
    , m_showParent(new ShowParentAction(*this))
{
    // Gives unpaired texts the same look as paired ones. Each canvas receives a copy when it is
    // made, so a later setTextOptions affects only pages made after it.
    if (textViews)
        m_textOptions = textViews->options();
    m_host->setActions({m_showParent});
    // The zoom keys act where the focus is in this pane, and nowhere else in the window.
    Ui::PanelShortcuts::attach(*m_host, zoom.keyActions());
}

DiagramPane::~DiagramPane() = default;

void DiagramPane::show(const DiagramElement* element)
{
    if (!element)
        throw Core::IllegalArgument(QStringLiteral("The argument 'element' is missing."));
    if (isDiagramCapable(element)) {
        showPage(element);
        return;
    }
    const DiagramElement* ancestor = diagramAncestor(element);
    if (!ancestor)
        throw Core::Checks::badArgument(element);
    // The page must come first, because select() works on whatever page is on display.
    showPage(ancestor);
    select(element);
}

DiagramCanvas& DiagramPane::showPage(const DiagramElement* element)
{
    DiagramCanvas* canvas = canvasOf(element);
    if (canvas) {
        m_host->showHost(*canvas->getHost());
    } else {
        // The raw pointer is taken before ownership moves to the host. The map entry follows only
        // after addPanel has returned, so a page whose making throws is never registered.
        auto made
            = std::make_unique<DiagramCanvas>(element, m_comparison, m_textViews, m_textOptions);
        canvas = made.get();
        Ui::PanelHost& host = m_host->addPanel(std::move(made));
        m_canvases.emplace(element, canvas);
        // Drops the entry when the page's widget goes, so that canvasOf does not return a dead
        // pointer and the next show() makes a new page.
        connect(host.composite(), &QObject::destroyed, this,
                [this, element] { m_canvases.erase(element); });
        // Connected only for a new page; doing it again for a reused one would report every click
        // twice. The viewer exists only once the page is built, and only on diagram pages.
        if (DiagramViewer* viewer = canvas->viewer()) {
            connect(viewer, &DiagramViewer::elementEvent, this,
                    [this](int type, DiagramElement* shown) { notify(type, shown); });
        }
    }
    // Done for reused pages too, since the controller serves the page on display. Text and
    // placeholder pages pass null here.
    m_zoom.setZoomManager(canvas->zoomManager());
    return *canvas;
}

void DiagramPane::select(const DiagramElement* element)
{
    if (DiagramCanvas* canvas = currentCanvas())
        canvas->selectElement(element);
}

void DiagramPane::addListener(int type, Ui::Listener* listener)
{
    m_listeners.hook(type, listener);
}

void DiagramPane::removeListener(int type, Ui::Listener* listener)
{
    m_listeners.unhook(type, listener);
}

DiagramCanvas* DiagramPane::canvasOf(const DiagramElement* element) const
{
    const auto found = m_canvases.find(element);
    return found == m_canvases.end() ? nullptr : found->second;
}

DiagramCanvas* DiagramPane::currentCanvas() const
{
    // m_host is a QPointer and is null once the host is destroyed.
    Ui::PanelHost* host = m_host ? m_host->getCurrentHost() : nullptr;
    return host ? dynamic_cast<DiagramCanvas*>(&host->getPanel()) : nullptr;
}

// Looks pages up by element, so they need not be on display. An element that was only selected
// within its ancestor's page has none of its own, and then neither side is linked. Repeated calls
// add nothing, because each canvas links once.
void DiagramPane::link(DiagramPane& leftPane, const DiagramElement* leftElement,
                       DiagramPane& rightPane, const DiagramElement* rightElement)
{
    DiagramCanvas* left = leftPane.canvasOf(leftElement);
    DiagramCanvas* right = rightPane.canvasOf(rightElement);
    if (!left || !right)
        return;
    left->link(*right);
    right->link(*left);
}

bool DiagramPane::isDiagramCapable(const DiagramElement* element)
{
    if (dynamic_cast<const PlaceholderElement*>(element)
        || dynamic_cast<const ModelElement*>(element))
        return true;
    // The chart link is enough by itself: such a block is capable even when its nested system is
    // unbound.
    if (const auto* block = dynamic_cast<const BlockElement*>(element))
        return block->chartLink() || !block->nestedSystem().isUnbound();
    // A chart element drawn in another mode has no page here, so show() selects it on the page of
    // an ancestor.
    if (const auto* chartElement = dynamic_cast<const ChartElement*>(element))
        return drawnMode(*chartElement) == ChartElementMode::CLOSED;
    return false;
}

// Starts at the parent and so never returns the element itself, which ShowParentAction needs to
// move up a level. For an element whose parent is not capable but whose grandparent is, the loop
// runs twice and returns the grandparent.
const DiagramElement* DiagramPane::diagramAncestor(const DiagramElement* element)
{
    for (const DiagramElement* ancestor = parentOf(element); ancestor;
         ancestor = parentOf(ancestor)) {
        if (isDiagramCapable(ancestor))
            return ancestor;
    }
    return nullptr;
}

const DiagramElement* DiagramPane::parentOf(const DiagramElement* element)
{
    if (!element)
        return nullptr;
    if (const auto* object = dynamic_cast<const ChartObject*>(element))
        return object->container();
    return element->parent();
}

const DiagramElement* DiagramPane::elementOf(const Ui::Event& event)
{
    // Yields null unless the variant holds exactly this const pointer type, which is what notify()
    // stores.
    return event.data.value<const DiagramElement*>();
}

void DiagramPane::notify(int type, const DiagramElement* element)
{
    Ui::Event event;
    event.type = type;
    event.widget = m_host;
    // The parameter's type fixes the stored type as a const pointer, even for figures' events that
    // arrive with a non-const one. elementOf depends on this.
    event.data = QVariant::fromValue(element);
    m_listeners.sendEvent(event);
}

} // namespace Kelvane::BlockDiagram
