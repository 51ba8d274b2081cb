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
    SimilarityMeasure measure;
    measure.sameKind = m_left->kind() == m_right->kind();

    const QString leftName = m_left->name();
    const QString rightName = m_right->name();
    if (!leftName.isNull() && !rightName.isNull()) {
        const qsizetype longer = std::max(leftName.size(), rightName.size());
        // Two present but empty names are as alike as names can be.
        measure.nameSimilarity = longer == 0
            ? 1.0
            : double(m_differ->commonLength(leftName, rightName)) / double(longer);
    }

    const std::optional<QRect> leftBounds = m_left->bounds();
    const std::optional<QRect> rightBounds = m_right->bounds();
    if (leftBounds && rightBounds) {
        const auto centre = [](const QRect& r) {
            return std::pair<qint64, qint64>(qint64(r.x()) + r.width() / 2,
                                             qint64(r.y()) + r.height() / 2);
        };
        const auto [x1, y1] = centre(*leftBounds);
        const auto [x2, y2] = centre(*rightBounds);
        const double dx = double(x1 - x2);
        const double dy = double(y1 - y2);
        measure.centreDistance = std::sqrt(dx * dx + dy * dy);
    }

    const double first = ratioOfCounts(m_left->firstCount(), m_right->firstCount());
    const double second = ratioOfCounts(m_left->secondCount(), m_right->secondCount());
    measure.sizeSimilarity = ((1 - first) + (1 - second)) / 2;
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
    std::vector<SimilarityMeasure> measures;
    measures.reserve(left.size() * right.size());
    double minimum = 0;
    double maximum = 0;
    bool anyBounds = false;
    for (const Element& leftElement : left) {
        m_left->bind(leftElement);
        for (const Element& rightElement : right) {
            m_right->bind(rightElement);
            const SimilarityMeasure measure = measureBound();
            if (measure.centreDistance >= 0) {
                minimum = anyBounds ? std::min(minimum, measure.centreDistance)
                                    : measure.centreDistance;
                maximum = anyBounds ? std::max(maximum, measure.centreDistance)
                                    : measure.centreDistance;
                anyBounds = true;
            }
            measures.push_back(measure);
        }
    }
    std::vector<double> result;
    result.reserve(measures.size());
    for (const SimilarityMeasure& measure : measures)
        result.push_back(score(minimum, maximum, m_weights, measure));
    return result;
}

void SimilarityPairer::run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                           std::span<const Element> right)
{
    if (left.empty() || right.empty())
        return;
    const std::vector<double> all = scores(left, right);
    ScoreMatrixMatcher matcher(static_cast<int>(left.size()), static_cast<int>(right.size()));
    std::size_t next = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        for (std::size_t j = 0; j < right.size(); ++j)
            matcher.setScore(static_cast<int>(i), static_cast<int>(j), all[next++]);
    }
    matcher.emitPairs(parent, expander, left, right);
}

} // namespace Kelvane::Tree
