#pragma once

#include "childmatcher.h"
#include "element.h"

#include <core/services/failures/failures.h>
#include <core/tree/tree_export.h>

#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Kelvane::Compare {
class CharDiffer;
}

namespace Kelvane::Tree {

/// Describes one element for SimilarityPairer: bind makes the visitor describe an element
/// by filling its fields (name, kind, bounds and two counts).
class KELVANE_CORE_TREE_EXPORT PairVisitor
{
public:
    PairVisitor();
    virtual ~PairVisitor();

    /// The name; a null text when the element has none.
    QString name() const { return m_name; }
    int firstCount() const { return m_firstCount; }
    int secondCount() const { return m_secondCount; }
    /// The bounds rectangle; none when the element has none.
    std::optional<QRect> bounds() const { return m_bounds; }
    /// The kind of the element, compared for equality.
    QVariant kind() const { return m_kind; }
    /// Makes the visitor describe the element.
    virtual void bind(Element element) = 0;

protected:
    void setName(const QString& name) { m_name = name; }
    void setCounts(int first, int second)
    {
        m_firstCount = first;
        m_secondCount = second;
    }
    void setBounds(std::optional<QRect> bounds) { m_bounds = bounds; }
    void setKind(const QVariant& kind) { m_kind = kind; }
    /// Forgets what the previous element filled in.
    void reset();

private:
    QString m_name;
    int m_firstCount = 0;
    int m_secondCount = 0;
    std::optional<QRect> m_bounds;
    QVariant m_kind;
};

/// The failure of a visitor bound to an element of a type it cannot describe.
KELVANE_CORE_TREE_EXPORT Core::IllegalArgument badPairElement(Element element);

/// A visitor for elements of one type: bind hands the element to bindTyped. An element of
/// another type fails with Checks::badObject.
template<typename T>
class PairVisitorAdapter : public PairVisitor
{
public:
    void bind(Element element) final
    {
        reset();
        const T* object = element.as<T>();
        if (!object)
            throw badPairElement(element);
        bindTyped(*object);
    }

protected:
    virtual void bindTyped(const T& element) = 0;
};

/// The weights of the three similarities in a score.
struct KELVANE_CORE_TREE_EXPORT SimilarityWeights
{
    double name = 1;
    double distance = 1;
    double size = 1;
};

/// How alike one left and one right element are.
struct KELVANE_CORE_TREE_EXPORT SimilarityMeasure
{
    /// Common characters over the longer name's length; 0 when a name is missing.
    double nameSimilarity = 0;
    /// The distance of the two bounds' centres; -1 when either has no bounds.
    double centreDistance = -1;
    /// The mean of 1 - |a - b| / max(a, b) over the two counts.
    double sizeSimilarity = 0;
    bool sameKind = false;
};

/// A child matcher that scores every left child against every right child by a weighted
/// similarity of name, position and size, and pairs them greedily through a
/// ScoreMatrixMatcher. The visitors come from a factory, one for each side. One thread at a
/// time.
class KELVANE_CORE_TREE_EXPORT SimilarityPairer : public ChildMatcher
{
public:
    using VisitorFactory = std::function<std::unique_ptr<PairVisitor>()>;

    /// Calls the factory twice: first for the left visitor, then for the right one.
    explicit SimilarityPairer(const VisitorFactory& factory, SimilarityWeights weights = {});
    ~SimilarityPairer() override;

    /// Nothing when either list is empty.
    void run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
             std::span<const Element> right) override;

    PairVisitor& leftVisitor() const { return *m_left; }
    PairVisitor& rightVisitor() const { return *m_right; }
    Compare::CharDiffer& charDiffer() const { return *m_differ; }
    const SimilarityWeights& weights() const { return m_weights; }

    /// The measure of the two elements the visitors are bound to.
    SimilarityMeasure measureBound();
    /// The score of a measure, given the smallest and largest centre distance among the
    /// measured pairs: name, closeness and size similarity weighted and added. Closeness is
    /// 1 - (distance - min) / (max - min) clamped to [0, 1] when max - min is above 1 (0
    /// for a pair without bounds), else 1.
    static double score(double minimumDistance, double maximumDistance,
                        const SimilarityWeights& weights, const SimilarityMeasure& measure);
    /// The score of every left element against every right one, row by row (all of the
    /// first left element's scores first), the distances bounded over all the pairs.
    std::vector<double> scores(std::span<const Element> left, std::span<const Element> right);

private:
    SimilarityWeights m_weights;
    std::unique_ptr<PairVisitor> m_left;
    std::unique_ptr<PairVisitor> m_right;
    std::unique_ptr<Compare::CharDiffer> m_differ;
};

} // namespace Kelvane::Tree
