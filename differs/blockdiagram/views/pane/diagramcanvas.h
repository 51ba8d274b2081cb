#pragma once

#include "charttextviews.h"
#include "diagramgraphicalviewer.h"
#include "viewzoommanager.h"

#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/views_export.h>

#include <differs/text/view/textpanel.h>

#include <core/services/failures/enums.h>
#include <core/ui/kit/detailspanelbase.h>

#include <QPointer>
#include <QString>

class QWidget;

namespace Kelvane::BlockDiagram {

class DiagramComparison;
class DiagramElement;

/// The kinds of pages a diagram pane shows.
KELVANE_ENUM(DiagramPageKind, PLACEHOLDER, TEXT, CHART_DIAGRAM, SYSTEM_DIAGRAM)

/// One page of a diagram pane, made for one element the first time the pane shows it and
/// kept as long as the pane, so that the element finds its page again with the scroll
/// position and zoom it had: the diagram of a system or chart, the text of a chart's script,
/// or a plain page for an element missing on this side. In a comparison, the figures are
/// coloured by the state of their element's pair. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramCanvas : public Ui::DetailsPanelBase
{
public:
    /// The title of the model's page.
    static const QString MODEL_TITLE;
    /// The text of the page of an element missing on this side.
    static const QString PLACEHOLDER_TEXT;
    /// The message for a block shown whose nested system is unbound.
    static const QString UNBOUND_SYSTEM_MESSAGE;
    /// The message of control() before the page is built.
    static const QString NO_CONTROL_MESSAGE;

    /// `element` must not be null and must outlive the canvas, as must the comparison and
    /// the text views (null: none). `textOptions` set up a chart text that has no pair.
    DiagramCanvas(const DiagramElement* element, const DiagramComparison* comparison,
                  ChartTextViews* textViews, ChartTextOptions textOptions);
    ~DiagramCanvas() override;

    /// Builds the page in `parent`. Throws what contentOf and pageKindOf throw, and nothing
    /// is left built then.
    void createControl(QWidget* parent) override;

    const DiagramElement& element() const { return *m_element; }
    /// The element drawn; null before the page is built.
    const DiagramElement* content() const { return m_content; }
    DiagramPageKind pageKind() const { return m_kind; }
    /// The page's control. Throws IllegalArgument before the page is built.
    QWidget* control() const;
    /// The zoom of a diagram page; null for the other kinds.
    ViewZoomManager* zoomManager() const { return m_zoomManager; }
    /// The figures of a diagram page; null for the other kinds.
    DiagramViewer* viewer() const { return m_viewer; }
    DiagramGraphicalViewer* graphicalViewer() const { return m_graphicalViewer; }
    TextView::TextPanel* textViewer() const { return m_textViewer; }
    QWidget* textCompositeOfComparison() const { return m_textComposite; }
    QWidget* placeholderComposite() const { return m_placeholder; }

    /// Makes this page follow the partner's scrolling, once: every move of either of the
    /// partner's scroll bars scrolls this page to the partner's position. Nothing when this
    /// page follows a partner already or either page has no diagram.
    void link(DiagramCanvas& partner);
    bool isLinked() const { return m_linked; }

    /// Selects the element's figure and scrolls it into view when the page's diagram shows
    /// it; otherwise nothing.
    void selectElement(const DiagramElement* element);

    /// What the page of a diagram-capable element draws. Throws IllegalArgument for a block
    /// whose nested system is unbound and for an element that gets no page of its own.
    static const DiagramElement* contentOf(const DiagramElement* element);
    /// The page kind for a content. Throws IllegalArgument for content that no page shows.
    static DiagramPageKind pageKindOf(const DiagramElement* content);

private:
    void createPlaceholder(QWidget* parent);
    void createText(QWidget* parent);
    void createDiagram(QWidget* parent);
    void colourByPairState();

    const DiagramElement* m_element;
    const DiagramElement* m_content = nullptr;
    const DiagramComparison* m_comparison;
    ChartTextViews* m_textViews;
    ChartTextOptions m_textOptions;
    DiagramPageKind m_kind = DiagramPageKind::PLACEHOLDER;
    QPointer<DiagramViewer> m_viewer;
    QPointer<DiagramGraphicalViewer> m_graphicalViewer;
    QPointer<ViewZoomManager> m_zoomManager;
    QPointer<TextView::TextPanel> m_textViewer;
    QPointer<QWidget> m_textComposite;
    QPointer<QWidget> m_placeholder;
    bool m_linked = false;
};

} // namespace Kelvane::BlockDiagram
