#pragma once

#include "charttextviews.h"

#include <differs/blockdiagram/views/views_export.h>

#include <core/ui/kit/diagramhostpanel.h>
#include <core/ui/kit/listenerlist.h>

#include <QAction>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <unordered_map>

class QWidget;

namespace Kelvane::BlockDiagram {

class DiagramCanvas;
class DiagramComparison;
class DiagramElement;
class DiagramPane;
class ZoomController;

/// Shows the parent diagram of the page on display, by telling the pane's listeners of a
/// default selection of the nearest diagram-capable ancestor. Owned by its pane.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ShowParentAction : public QAction
{
    Q_OBJECT

public:
    static const QString TEXT;
    static const QString ICON;

    explicit ShowParentAction(DiagramPane& pane);
    ~ShowParentAction() override;

    void run();

private:
    DiagramPane& m_pane;
};

/// One side's diagram area in the block-diagram viewers: a bordered host with a header (the
/// shown element's icon and title, a tool bar with ShowParentAction) over a stack of pages,
/// one page (a DiagramCanvas) per element shown, each kept as long as the pane so that
/// showing an element again restores its page with its scroll position and zoom. Clicks on
/// figures reach the pane's listeners as selection (13) and double clicks as default
/// selection (14) events whose data is the element (a `const DiagramElement*`, see
/// elementOf). The zoom keys of the pane's controller act while the focus is inside the
/// pane. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramPane : public QObject
{
    Q_OBJECT

public:
    static constexpr int SELECTION_EVENT = 13;
    static constexpr int DEFAULT_SELECTION_EVENT = 14;

    /// Makes the host in `parent`; the pane is a child of its host and goes with it. The zoom
    /// controller, the comparison (null in the single-model viewer) and the chart text views
    /// (null: chart texts shown on their own) must outlive the pane.
    DiagramPane(QWidget* parent, ZoomController& zoom, const DiagramComparison* comparison,
                ChartTextViews* textViews = nullptr);
    ~DiagramPane() override;

    /// The pane's widget, to be put into the viewer's layout.
    Ui::DiagramHostPanel& host() const { return *m_host; }
    ZoomController& zoom() const { return m_zoom; }
    const DiagramComparison* comparison() const { return m_comparison; }
    ShowParentAction& showParentAction() const { return *m_showParent; }
    /// How a chart text without a pair is shown (the text differ's settings).
    void setTextOptions(ChartTextOptions options) { m_textOptions = std::move(options); }

    /// Shows the element's page, made at the first show: a diagram-capable element its own,
    /// any other element the page of its nearest diagram-capable ancestor, with the element
    /// selected in it. Hands the page's zoom manager to the zoom controller. Throws
    /// IllegalArgument for a null element (naming the argument), for an element with no
    /// diagram-capable ancestor and for what the page's contents refuse; no page is made then.
    void show(const DiagramElement* element);
    /// Selects the element in the page on display when that page's diagram shows it;
    /// otherwise, and for null, nothing.
    void select(const DiagramElement* element);
    /// Adds a listener (not owned) for selection (13) or default selection (14).
    void addListener(int type, Ui::Listener* listener);
    void removeListener(int type, Ui::Listener* listener);

    /// The page of the element; null when the pane has made none for it.
    DiagramCanvas* canvasOf(const DiagramElement* element) const;
    /// The page on display; null before the first show.
    DiagramCanvas* currentCanvas() const;
    /// The number of pages made.
    int canvasCount() const { return int(m_canvases.size()); }

    /// Links the scrolling of the two panes' pages of the two elements both ways; nothing
    /// when either pane has no page of its own for its element.
    static void link(DiagramPane& leftPane, const DiagramElement* leftElement,
                     DiagramPane& rightPane, const DiagramElement* rightElement);

    /// Whether the element gets a page of its own: a placeholder, a model, a block with a
    /// chart link or a bound nested system, a closed chart element.
    static bool isDiagramCapable(const DiagramElement* element);
    /// The nearest diagram-capable ancestor, through parentOf; null when none.
    static const DiagramElement* diagramAncestor(const DiagramElement* element);
    /// The parent of an element; for a chart object, what holds it in the chart (its parent
    /// node, the link of a chart, the block of a link).
    static const DiagramElement* parentOf(const DiagramElement* element);
    /// The element an event of the pane is about; null when it carries none.
    static const DiagramElement* elementOf(const Ui::Event& event);

    /// Tells the listeners of the type about the element.
    void notify(int type, const DiagramElement* element);

private:
    DiagramCanvas& showPage(const DiagramElement* element);

    QPointer<Ui::DiagramHostPanel> m_host;
    ZoomController& m_zoom;
    const DiagramComparison* m_comparison;
    ChartTextViews* m_textViews;
    ChartTextOptions m_textOptions;
    ShowParentAction* m_showParent;
    Ui::ListenerList m_listeners;
    std::unordered_map<const DiagramElement*, DiagramCanvas*> m_canvases;
};

} // namespace Kelvane::BlockDiagram

Q_DECLARE_METATYPE(const Kelvane::BlockDiagram::DiagramElement*)
