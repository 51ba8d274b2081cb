#pragma once

#include "chartsection.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QFont>
#include <QPoint>
#include <QRect>

#include <memory>

namespace Kelvane::BlockDiagram {

class BlockElement;
class ChartElementFrame;
class ChartElementMarker;
class ChartLookup;
class TransitionEnd;

/// The four kinds of chart elements, in the format's order.
KELVANE_ENUM(ChartElementKind, FIRST, SECOND, THIRD, FOURTH)
/// Whether a chart element shows its inside (open) or stands for it (closed); a grouped
/// element shows its inside too, but as one piece that moves as a whole.
KELVANE_ENUM(ChartElementMode, CLOSED, OPEN, GROUPED)
/// The three kinds of transitions; the first is the default.
KELVANE_ENUM(TransitionKind, FIRST, SECOND, THIRD)
/// The one kind of point nodes.
KELVANE_ENUM(PointNodeKind, CONNECTIVE)

/// The format's texts of the constants.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString chartElementKindText(ChartElementKind kind);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString chartElementModeText(ChartElementMode mode);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString transitionKindText(TransitionKind kind);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString pointNodeKindText(PointNodeKind kind);

/// The root object of the chart part, labelled with the model's name.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartRoot : public ChartObject
{
public:
    explicit ChartRoot(ChartSection& section)
        : ChartObject(section)
    { }
    ~ChartRoot() override;

    void relink(ChartIndex&) override { }
    QString label() const override;
    DiagramElement* container() const override;

protected:
    void declareMore(ElementBindings&) override { }
    void afterBindMore() override { }
};

/// Ties a chart to the block it belongs to, by the block's path.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartBlockLink : public ChartObject
{
public:
    explicit ChartBlockLink(ChartSection& section)
        : ChartObject(section)
    { }
    ~ChartBlockLink() override;

    Chart* chart() const { return m_chart; }
    BlockElement* block() const { return m_block; }
    void relink(ChartIndex& index) override;
    QString label() const override;
    DiagramElement* container() const override;

protected:
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    TextValue m_blockPathParameter;
    IntegerValue m_rootIdParameter;
    IntegerValue m_chartIdParameter;
    Chart* m_chart = nullptr;
    BlockElement* m_block = nullptr;
};

/// The top node of one chart.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Chart : public ChartNode
{
public:
    explicit Chart(ChartSection& section)
        : ChartNode(section)
    { }
    ~Chart() override;

    ChartBlockLink* link() const { return m_link; }
    void setLink(ChartBlockLink* link) { m_link = link; }
    /// The path of the linked block. Throws UncheckedFailure when the chart has no link.
    QString path() const override;
    /// The path as the file gives it.
    QString label() const override;
    DiagramElement* container() const override;
    void relink(ChartIndex&) override { }

protected:
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    TextValue m_pathParameter;
    ChartBlockLink* m_link = nullptr;
};

/// A box of a chart, which may hold other nodes, carry a chart text, or stand closed for an
/// inside shown elsewhere (a frame, or a marker naming the chart of that inside).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartElement : public ChartNode
{
public:
    explicit ChartElement(ChartSection& section);
    ~ChartElement() override;

    /// The name part of the label; for a note written as markup, the text it makes.
    QString label() const override;
    /// The whole label on one line; for a note written as markup, the text it makes.
    QString displayLabel() const;
    /// The whole label with its line breaks (a state's name over its actions), as a chart
    /// draws it; for a note written as markup, the text it makes.
    QString labelLines() const;
    /// Whether the element is a note whose label is markup.
    bool isRichNote() const;
    QRect bounds() const { return m_boundsParameter.value(); }
    QRect frameBounds() const;
    ChartElementMode mode() const { return m_modeParameter.value(); }
    ChartElementKind kind() const { return m_kindParameter.value(); }
    ChartLookup& chartText() const { return *m_chartText; }
    ChartElementFrame& frame() const { return *m_frame; }
    ChartElementMarker& marker() const { return *m_marker; }
    const QFont& font() const { return m_font; }
    /// The chart that shows this element's inside; null when none does.
    Chart* linkedChart() const { return m_linkedChart; }
    /// The chart's path, then the labels of the enclosing elements and this one, joined by
    /// dots. Throws when the ancestors end at no chart or the chart has no link.
    QString path() const override;
    void relink(ChartIndex& index) override;

protected:
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    TextValue m_labelParameter;
    RealBoundsValue m_boundsParameter;
    IntegerValue m_parentIdParameter;
    IntTripleValue m_treeLinksParameter;
    ExactEnumValue<ChartElementKind> m_kindParameter;
    ExactEnumValue<ChartElementMode> m_modeParameter;
    ScaledSizeValue m_chartFontSizeParameter;
    std::unique_ptr<ChartLookup> m_chartText;
    std::unique_ptr<ChartElementFrame> m_frame;
    std::unique_ptr<ChartElementMarker> m_marker;
    QFont m_font;
    Chart* m_linkedChart = nullptr;
};

/// The chart text of a chart element, compared as a whole.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartLookup : public DiagramElement
{
public:
    explicit ChartLookup(ChartElement& owner);
    ~ChartLookup() override;

    ChartElement& owner() const { return m_owner; }
    /// The text on one line.
    QString text() const { return m_textParameter.cleanedText(); }
    /// The text as the file gives it, quotes removed.
    QString fullText() const { return m_textParameter.value(); }
    const TextValue& textParameter() const { return m_textParameter; }

    QString name() const override;
    DiagramElement* parent() const override;

    /// The chart text of a chart element, or of the chart block whose chart holds, directly
    /// below the chart, an element labelled CHART_TEXT_STATE_LABEL; null when there is none.
    static ChartLookup* chartTextOf(const DiagramElement* element);
    static bool hasChartText(const DiagramElement* element)
    {
        return chartTextOf(element) != nullptr;
    }

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    ChartElement& m_owner;
    TextValue m_textParameter;
};

/// The frame of a closed chart element.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartElementFrame : public DiagramElement
{
public:
    explicit ChartElementFrame(ChartElement& owner);
    ~ChartElementFrame() override;

    ChartElement& owner() const { return m_owner; }
    QRect bounds() const { return m_boundsParameter.value(); }
    const RealValue& firstReal() const { return m_firstReal; }
    const RealValue& secondReal() const { return m_secondReal; }

    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override { }

private:
    ChartElement& m_owner;
    RealBoundsValue m_boundsParameter;
    RealValue m_firstReal;
    RealValue m_secondReal;
};

/// Marks a closed chart element whose inside is a chart of its own.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartElementMarker : public DiagramElement
{
public:
    explicit ChartElementMarker(ChartElement& owner);
    ~ChartElementMarker() override;

    ChartElement& owner() const { return m_owner; }
    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings&) override { }
    void afterBind() override { }

private:
    ChartElement& m_owner;
};

/// A node drawn at one point.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartPointNode : public ChartNode
{
public:
    explicit ChartPointNode(ChartSection& section);
    ~ChartPointNode() override;

    QPoint position() const { return m_positionParameter.value(); }
    PointNodeKind kind() const { return m_kindParameter.value(); }
    /// POINT_LABEL_PREFIX, the id and '>'.
    QString label() const override;
    void relink(ChartIndex& index) override;

protected:
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    RealPointValue m_positionParameter;
    IntegerValue m_parentIdParameter;
    IntTripleValue m_linksParameter;
    ExactEnumValue<PointNodeKind> m_kindParameter;
};

/// One end of a transition: the node id and the geometry at that end.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TransitionEnd : public DiagramElement
{
public:
    explicit TransitionEnd(TransitionElement& transition);
    ~TransitionEnd() override;

    TransitionElement& transition() const { return m_transition; }
    const IntegerValue& nodeIdParameter() const { return m_nodeIdParameter; }
    int nodeId() const { return m_nodeIdParameter.value(); }
    const SixNumberValue& geometry() const { return m_geometryParameter; }

    /// FIRST_ENDPOINT_KEY for the source end, SECOND_ENDPOINT_KEY for the destination end.
    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    TransitionElement& m_transition;
    IntegerValue m_nodeIdParameter;
    SixNumberValue m_geometryParameter;
};

/// A transition's kind, named by the format's word or by that word without its ending, as
/// recent releases' archive files write it.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TransitionKindValue : public ExactEnumValue<TransitionKind>
{
public:
    TransitionKindValue();

protected:
    QString normalise(const QString& text) const override;
};

/// A transition between two nodes of a chart (it is no node itself). Invisible when its
/// rectangle lies at (0, 0).
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TransitionElement : public ChartObject
{
public:
    explicit TransitionElement(ChartSection& section);
    ~TransitionElement() override;

    /// The label text, or for an empty one TRANSITION_LABEL_PREFIX, the id and '>'.
    QString label() const override;
    QString displayLabel() const { return m_labelParameter.cleanedText(); }
    QRect bounds() const { return m_boundsParameter.value(); }
    /// The point the curve passes halfway between its ends.
    QPoint labelPosition() const { return m_labelPositionParameter.value(); }
    /// The id of the node whose view draws the transition: the one the file names as its
    /// viewer; else the nearest chart or closed element that holds the node the file names as
    /// its parent; else the parent id. Read once the section is linked.
    int parentId() const;
    TransitionKind kind() const { return m_kindParameter.value(); }
    const QFont& font() const { return m_font; }
    bool visible() const { return m_visible; }
    TransitionEnd& sourceEnd() const { return *m_sourceEnd; }
    TransitionEnd& destinationEnd() const { return *m_destinationEnd; }
    const SixNumberValue& sourceGeometry() const { return m_sourceEnd->geometry(); }
    const SixNumberValue& destinationGeometry() const { return m_destinationEnd->geometry(); }
    ChartNode* sourceNode() const { return m_sourceNode; }
    ChartNode* destinationNode() const { return m_destinationNode; }
    ChartNode* owner() const { return m_owner; }
    /// Places a visible transition on the common ancestor of its ends (the destination's
    /// parent without a source). Throws when there is no such node.
    void place();

    DiagramElement* container() const override;
    void relink(ChartIndex& index) override;

    /// The font of a size, shared by all transitions of all documents; any thread.
    static QFont sharedFont(int size);

protected:
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    TextValue m_labelParameter;
    RealBoundsValue m_boundsParameter;
    IntegerValue m_parentIdParameter;
    ScaledSizeValue m_chartFontSizeParameter;
    TransitionKindValue m_kindParameter;
    IntTripleValue m_linksParameter;
    IntegerValue m_viewerParameter;
    RealPointValue m_labelPositionParameter;
    std::unique_ptr<TransitionEnd> m_sourceEnd;
    std::unique_ptr<TransitionEnd> m_destinationEnd;
    bool m_visible = false;
    QFont m_font;
    ChartNode* m_sourceNode = nullptr;
    ChartNode* m_destinationNode = nullptr;
    ChartNode* m_owner = nullptr;
    /// The node the link triple names as the transition's parent, when it names one.
    ChartNode* m_linkParent = nullptr;
};

/// A named item of the chart part; the three kinds differ only in their sections.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT NamedChartItem : public ChartObject
{
public:
    ~NamedChartItem() override;

    QString label() const override { return m_nameParameter.value(); }
    DiagramElement* container() const override;
    void relink(ChartIndex&) override { }

protected:
    using ChartObject::ChartObject;
    void declareMore(ElementBindings& bindings) override;
    void afterBindMore() override;

private:
    TextValue m_nameParameter;
};

class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT NamedChartItemA : public NamedChartItem
{
public:
    explicit NamedChartItemA(ChartSection& section)
        : NamedChartItem(section)
    { }
};

class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT NamedChartItemB : public NamedChartItem
{
public:
    explicit NamedChartItemB(ChartSection& section)
        : NamedChartItem(section)
    { }
};

class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT NamedChartItemC : public NamedChartItem
{
public:
    explicit NamedChartItemC(ChartSection& section)
        : NamedChartItem(section)
    { }
};

} // namespace Kelvane::BlockDiagram
