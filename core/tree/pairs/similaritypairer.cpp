#include "similaritypairer.h"

#include "scorematrixmatcher.h"

#include <core/compare/chardiffer.h>
#include <core/services/failures/checks.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Kelvane::Tree {

namespace {

constexpr int nameCapacity = 100;

double ratioOfCounts(qint64 a, qint64 b)
{
    const double r = double(std::llabs(a - b)) / double(std::max(a, b));
    return std::isnan(r) ? 0.0 : r;
}

/// What a visitor bound to one element tells, with the centre of its bounds.
struct Description
{
    QString name;
    bool hasBounds = false;
    qint64 centreX = 0;
    qint64 centreY = 0;
    int first = 0;
    int second = 0;

    static Description of(const PairVisitor& visitor)
    {
        Description description;
        description.name = visitor.name();
        if (const std::optional<QRect> bounds = visitor.bounds()) {
            description.hasBounds = true;
            description.centreX = qint64(bounds->x()) + bounds->width() / 2;
            description.centreY = qint64(bounds->y()) + bounds->height() / 2;
        }
        description.first = visitor.firstCount();
        description.second = visitor.secondCount();
        return description;
    }
};

std::vector<Description> describeAll(PairVisitor& visitor, std::span<const Element> elements)
{
    std::vector<Description> result;
    result.reserve(elements.size());
    for (const Element& element : elements) {
        visitor.bind(element);
        result.push_back(Description::of(visitor));
    }
    return result;
}

/// The distance of the two centres; -1 when either has no bounds.
double centreDistance(const Description& left, const Description& right)
{
    if (!left.hasBounds || !right.hasBounds)
        return -1;
    const double dx = double(left.centreX - right.centreX);
    const double dy = double(left.centreY - right.centreY);
    return std::sqrt(dx * dx + dy * dy);
}

double sizeSimilarity(const Description& left, const Description& right)
{
    const double first = ratioOfCounts(left.first, right.first);
    const double second = ratioOfCounts(left.second, right.second);
    return ((1 - first) + (1 - second)) / 2;
}

/// The common length of two present names over the longer one's length.
double nameSimilarity(const QString& left, const QString& right, int commonLength)
{
    const qsizetype longer = std::max(left.size(), right.size());
    // Two present but empty names are as alike as names can be.
    return longer == 0 ? 1.0 : double(commonLength) / double(longer);
}

/// The measure of two described elements, without the kind; the names are compared only
/// when a differ is given (else their similarity is 0).
SimilarityMeasure measureOf(const Description& left, const Description& right,
                            Compare::CharDiffer* differ)
{
    SimilarityMeasure measure;
    if (differ && !left.name.isNull() && !right.name.isNull())
        measure.nameSimilarity
            = nameSimilarity(left.name, right.name, differ->commonLength(left.name, right.name));
    measure.centreDistance = centreDistance(left, right);
    measure.sizeSimilarity = sizeSimilarity(left, right);
    return measure;
}

} // namespace

PairVisitor::PairVisitor() = default;
PairVisitor::~PairVisitor() = default;

void PairVisitor::reset()
{
    m_name = QString();
    m_firstCount = 0;
    m_secondCount = 0;
    m_bounds.reset();
    m_kind = QVariant();
}

Core::IllegalArgument badPairElement(Element element)
{
    return Core::Checks::badObject(
        QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(element.address()), 16));
}

SimilarityPairer::SimilarityPairer(const VisitorFactory& factory, SimilarityWeights weights)
    : m_weights(weights)
    , m_left(factory())
    , m_right(factory())
    , m_differ(std::make_unique<Compare::CharDiffer>(nameCapacity))
{
    if (!m_left || !m_right)
        throw Core::Checks::badNullArgument();
}

SimilarityPairer::~SimilarityPairer() = default;

SimilarityMeasure SimilarityPairer::measureBound()
{
    SimilarityMeasure measure
        = measureOf(Description::of(*m_left), Description::of(*m_right), m_differ.get());
    measure.sameKind = m_left->kind() == m_right->kind();
    return measure;
}

double SimilarityPairer::score(double minimumDistance, double maximumDistance,
                               const SimilarityWeights& weights, const SimilarityMeasure& measure)
{
    double closeness = 1;
    const double span = maximumDistance - minimumDistance;
    if (span > 1) {
        // A pair without bounds among pairs that have them is as far apart as can be.
        closeness = measure.centreDistance < 0
            ? 0.0
            : std::clamp(1 - (measure.centreDistance - minimumDistance) / span, 0.0, 1.0);
    }
    return weights.name * measure.nameSimilarity + weights.distance * closeness
        + weights.size * measure.sizeSimilarity;
}

std::vector<double> SimilarityPairer::scores(std::span<const Element> left,
                                             std::span<const Element> right)
{
    // Each element is described once. The first pass keeps the names' similarity and the
    // distance of every pair; the second, once the distances' range is known, the score.
    const std::vector<Description> lefts = describeAll(*m_left, left);
    const std::vector<Description> rights = describeAll(*m_right, right);
    std::vector<double> result(left.size() * right.size(), 0.0);
    std::vector<double> distances(result.size());
    double minimum = 0;
    double maximum = 0;
    bool anyBounds = false;
    std::size_t next = 0;
    for (const Description& l : lefts) {
        // The left name's character masks are made once for all the right names.
        std::optional<Compare::CommonLengthPattern> pattern;
        if (!l.name.isNull())
            pattern.emplace(l.name, nameCapacity);
        for (const Description& r : rights) {
            if (pattern && !r.name.isNull())
                result[next] = nameSimilarity(l.name, r.name, pattern->commonLength(r.name));
            const double distance = centreDistance(l, r);
            if (distance >= 0) {
                minimum = anyBounds ? std::min(minimum, distance) : distance;
                maximum = anyBounds ? std::max(maximum, distance) : distance;
                anyBounds = true;
            }
            distances[next++] = distance;
        }
    }
    next = 0;
    for (const Description& l : lefts) {
        for (const Description& r : rights) {
            SimilarityMeasure measure;
            measure.nameSimilarity = result[next];
            measure.centreDistance = distances[next];
            measure.sizeSimilarity = sizeSimilarity(l, r);
            result[next++] = score(minimum, maximum, m_weights, measure);
        }
    }
    return result;
}

void SimilarityPairer::run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                           std::span<const Element> right)
{
    if (left.empty() || right.empty())
        return;
    const std::vector<double> all = scores(left, right);
    const std::vector<ScoreCell> taken
        = ScoreMatrixMatcher::takeAll(int(left.size()), int(right.size()), all);
    ScoreMatrixMatcher::emitTaken(taken, parent, expander, left, right);
}

} // namespace Kelvane::Tree
