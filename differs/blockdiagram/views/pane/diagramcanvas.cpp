/*
 * Builds and drives one page for one model element. createControl has contentOf turn the element
 * into what is drawn, then has pageKindOf sort that content into a kind, and one of three builders
 * makes the widget. A diagram page gets a viewer with the figures, a control that paints them and
 * a zoom manager; a text page either lends a place to the shared view of a text pair or gets a
 * panel of its own. The widgets are held in QPointers that control(), link() and selectElement()
 * read, so those calls have nothing to work with before createControl.
 */
#include "diagramcanvas.h"

#include "diagramgraphicalviewer.h"
#include "viewzoommanager.h"

#include <differs/blockdiagram/views/charts/chartparts.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/placeholderelement.h>

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <differs/text/textinput.h>
#include <differs/text/view/textcompareview.h>
#include <differs/text/view/textpanel.h>

#include <core/compare/diffcolors.h>
#include <core/services/collections/treenode.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/tree/pairs/pairnode.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/panelhost.h>
#include <core/ui/kit/uikit.h>

#include <QGraphicsItem>
#include <QLabel>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace Kelvane::BlockDiagram {

const QString DiagramCanvas::MODEL_TITLE = QStringLiteral("Model");
const QString DiagramCanvas::PLACEHOLDER_TEXT
    = QStringLiteral("This element does not exist on this side.");
const QString DiagramCanvas::UNBOUND_SYSTEM_MESSAGE
    = QStringLiteral("The block has no diagram of its own to show.");
const QString DiagramCanvas::NO_CONTROL_MESSAGE
    = QStringLiteral("The page of the diagram has not been built.");

namespace {

/// The size of the header image.
constexpr int IMAGE_SIZE = 16;

/// Whether a linked page is being scrolled to its partner's position (UI thread only).
bool s_following = false;

/// The figures' colour for the state of their element's pair; grey for an element outside
/// the comparison.
QColor stateColour(const Tree::PairNode* pair)
{
    if (!pair)
        return Compare::DiffColors::contentForeground();
    return Compare::DiffColors::diffColor(pair->state());
}

/// The page title of an element: its path on one line; for an element without a name (a
/// problem of its document), its tree label.
QString titleOf(const DiagramElement& element)
{
    try {
        return QLatin1Char('/') + ElementLabelProvider::oneLine(element.path());
    } catch (const std::exception&) {
        return ElementLabelProvider::shared().text(&element);
    }
}

} // namespace

DiagramCanvas::DiagramCanvas(const DiagramElement* element, const DiagramComparison* comparison,
                             ChartTextViews* textViews, ChartTextOptions textOptions)
    : m_element(element)
    , m_comparison(comparison)
    , m_textViews(textViews)
    , m_textOptions(std::move(textOptions))
{
    // Refused here because element() and the title code dereference the pointer without a check.
    if (!element)
        throw Core::IllegalArgument(QStringLiteral("The element of a diagram page is missing."));
}

DiagramCanvas::~DiagramCanvas() = default;

const DiagramElement* DiagramCanvas::contentOf(const DiagramElement* element)
{
    if (dynamic_cast<const PlaceholderElement*>(element))
        return element;
    if (const auto* model = dynamic_cast<const ModelElement*>(element))
        return &model->rootSystem();
    if (const auto* block = dynamic_cast<const BlockElement*>(element)) {
        // The order of these tests decides what a block draws: its chart text comes first, then
        // the chart of its link, and its nested system only when it has neither.
        if (ChartLookup* text = ChartLookup::chartTextOf(block))
            return text;
        if (ChartBlockLink* link = block->chartLink()) {
            if (!link->chart())
                throw Core::Checks::badArgument(block);
            return link->chart();
        }
        if (block->nestedSystem().isUnbound())
            throw Core::IllegalArgument(UNBOUND_SYSTEM_MESSAGE);
        return &block->nestedSystem();
    }
    if (const auto* chartElement = dynamic_cast<const ChartElement*>(element)) {
        if (ChartLookup* text = ChartLookup::chartTextOf(chartElement))
            return text;
        // A chart element that refers to another chart draws that chart. One without such a
        // reference draws itself, and pageKindOf then refuses it unless it is a ChartNode.
        if (chartElement->linkedChart())
            return chartElement->linkedChart();
        return chartElement;
    }
    throw Core::Checks::badArgument(element);
}

// The first matching type decides. createText and createDiagram cast the content with static_cast
// on the strength of this answer, so a new kind or a changed test here must be matched there.
DiagramPageKind DiagramCanvas::pageKindOf(const DiagramElement* content)
{
    if (dynamic_cast<const PlaceholderElement*>(content))
        return DiagramPageKind::PLACEHOLDER;
    if (dynamic_cast<const ChartLookup*>(content))
        return DiagramPageKind::TEXT;
    if (dynamic_cast<const ChartNode*>(content))
        return DiagramPageKind::CHART_DIAGRAM;
    if (dynamic_cast<const SystemElement*>(content))
        return DiagramPageKind::SYSTEM_DIAGRAM;
    throw Core::Checks::badArgument(content);
}

void DiagramCanvas::createControl(QWidget* parent)
{
    // Both calls can throw, so their results stay in locals until the header is set. A refused
    // element thus leaves content() null, the header untouched and no widget in the parent.
    const DiagramElement* content = contentOf(m_element);
    const DiagramPageKind kind = pageKindOf(content);
    // A page without a host is built all the same, only without title and image.
    if (Ui::PanelHost* host = getHost()) {
        const bool model = dynamic_cast<const ModelElement*>(m_element) != nullptr;
        host->setTitle(model ? MODEL_TITLE : titleOf(*m_element));
        host->setImage(
            ElementLabelProvider::shared().image(m_element).pixmap(IMAGE_SIZE, IMAGE_SIZE));
    }
    // Set before the switch because the builders take no content argument: they read these two
    // members.
    m_content = content;
    m_kind = kind;
    switch (kind) {
    case DiagramPageKind::PLACEHOLDER:
        createPlaceholder(parent);
        return;
    case DiagramPageKind::TEXT:
        createText(parent);
        return;
    case DiagramPageKind::CHART_DIAGRAM:
    case DiagramPageKind::SYSTEM_DIAGRAM:
        createDiagram(parent);
        return;
    }
    // Reached only by a value outside the enumeration, since all four kinds return above.
    throw Core::Checks::unhandledValue(kind);
}

void DiagramCanvas::createPlaceholder(QWidget* parent)
{
    auto* composite = new QWidget(parent);
    composite->setAutoFillBackground(true);
    composite->setBackgroundRole(QPalette::Window);
    auto* layout = new Ui::FillBoxLayout(Ui::UiKit::fillLayout(), composite);
    auto* label = new QLabel(PLACEHOLDER_TEXT, composite);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    m_placeholder = composite;
}

void DiagramCanvas::createText(QWidget* parent)
{
    const auto* text = static_cast<const ChartLookup*>(m_content);
    // The shared view needs both: the views object to find it and the comparison to tell which
    // side this text is on. A text without a pair gets null from textViewOf and falls through to
    // the panel below.
    if (m_comparison && m_textViews) {
        if (TextView::TextCompareView* view = m_textViews->textViewOf(text)) {
            // The view builds itself once both sides have given it their place.
            auto* composite = new QWidget(parent);
            view->setPaneComposite(m_comparison->sideOf(text), *composite);
            m_textComposite = composite;
            return;
        }
    }
    // The page's own panel for a text shown alone. It takes its settings from m_textOptions,
    // whereas a paired text follows the options held by the ChartTextViews object.
    auto* panel = new TextView::TextPanel(parent, true);
    panel->setInput(m_textOptions.showWhitespace, m_textOptions.language,
                    std::make_shared<Text::TextInput>(text->fullText()));
    m_textViewer = panel;
}

void DiagramCanvas::createDiagram(QWidget* parent)
{
    // The viewer belongs to its control, so that the figures live exactly as long as the
    // widget that paints them.
    // Pages only read the model; the parts keep non-const references to it.
    std::unique_ptr<DiagramViewer> viewer;
    if (m_kind == DiagramPageKind::CHART_DIAGRAM) {
        auto chart = std::make_unique<ChartViewer>();
        chart->setContents(const_cast<ChartNode&>(static_cast<const ChartNode&>(*m_content)));
        viewer = std::move(chart);
    } else {
        viewer = std::make_unique<DiagramViewer>();
        viewer->setContents(
            const_cast<SystemElement&>(static_cast<const SystemElement&>(*m_content)));
    }
    // The viewer must have its contents by now: the control's constructor fixes the scrollable
    // extent from the figures present and maps each figure to its part, so figures added later
    // would be missing from both.
    auto* control = new DiagramGraphicalViewer(*viewer, parent);
    // Ownership passes to the control here, and release() has to follow. Otherwise the unique_ptr
    // would delete the viewer at the end of this method while the control still holds a reference
    // to it. Until this point the unique_ptr cleans up if making the control throws.
    viewer->setParent(control);
    m_viewer = viewer.release();
    m_graphicalViewer = control;
    m_zoomManager = new ViewZoomManager(*control, control);
    if (m_comparison)
        colourByPairState();
}

// Runs once, at the end of createDiagram, and relies on m_viewer being set. An element for which
// the comparison has no pair node gets the neutral content colour.
void DiagramCanvas::colourByPairState()
{
    for (EditPart* part : m_viewer->parts())
        part->setForeground(stateColour(m_comparison->pairNodeOf(&part->element())));
}

// A createControl call sets just one of these four pointers, so the order of the tests does not
// matter. As QPointers they turn null when their widget is destroyed, and from then on this throws
// as it does before the build.
QWidget* DiagramCanvas::control() const
{
    if (m_graphicalViewer)
        return m_graphicalViewer;
    if (m_textViewer)
        return m_textViewer;
    if (m_placeholder)
        return m_placeholder;
    if (m_textComposite)
        return m_textComposite;
    throw Core::IllegalArgument(NO_CONTROL_MESSAGE);
}

// One direction only: this page listens to the partner. DiagramPane::link calls it once on each
// page to get both directions.
void DiagramCanvas::link(DiagramCanvas& partner)
{
    if (m_linked || !m_graphicalViewer || !partner.m_graphicalViewer)
        return;
    m_linked = true;
    DiagramGraphicalViewer* own = m_graphicalViewer;
    DiagramGraphicalViewer* other = partner.m_graphicalViewer;
    // Copies the raw scroll bar value, not a position in the scene.
    const auto follow = [](QScrollBar* from, QScrollBar* to) {
        return [from, to] {
            // A page that cannot scroll as far stops at its end; that move must not pull the
            // page being scrolled back to it.
            if (s_following)
                return;
            // Example with both directions linked: the partner moves to 500 but this page ends at
            // 300. setValue stops at 300 and signals that change at once, while the flag is still
            // set, so the opposite handler returns and the partner stays at 500. The rollback
            // clears the flag on leaving.
            const QScopedValueRollback<bool> following(s_following, true);
            to->setValue(from->value());
        };
    };
    // Linking itself scrolls nothing; the first later change of a partner's bar does. With this
    // page's control as the context object, the connection ends when either control is destroyed.
    QObject::connect(other->horizontalScrollBar(), &QScrollBar::valueChanged, own,
                     follow(other->horizontalScrollBar(), own->horizontalScrollBar()));
    QObject::connect(other->verticalScrollBar(), &QScrollBar::valueChanged, own,
                     follow(other->verticalScrollBar(), own->verticalScrollBar()));
}

void DiagramCanvas::selectElement(const DiagramElement* element)
{
    // m_viewer is null on text and placeholder pages and before the build.
    if (!m_viewer || !element)
        return;
    EditPart* part = m_viewer->part(element);
    if (!part)
        return;
    m_viewer->select(part);
    // A part without a figure is selected but not scrolled to. m_graphicalViewer needs no check,
    // because it is the parent of m_viewer and so outlives it. On a hidden page reveal() puts the
    // scrolling off until the page is shown.
    if (QGraphicsItem* figure = part->figure())
        m_graphicalViewer->reveal(*figure);
}

} // namespace Kelvane::BlockDiagram
