// The pairing of tree comparison at the sizes it must handle: two trees of 100,000 nodes
// paired and finished; the score matrix over 2,000 x 2,000 tied scores; similarity pairing
// of 1,000 x 1,000 names of 40 characters.

#include "treepairsinput.h"

#include <core/tree/pairs/pairnode.h>
#include <core/tree/pairs/scorematrixmatcher.h>
#include <core/tree/pairs/similaritypairer.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using Kelvane::Compare::DiffKind;
using Kelvane::Tree::Element;
using Kelvane::Tree::PairNode;

/// Trees like treepairs_generate.py's defaults: 1,000 folders of 100 files, 1% of the files
/// changed, 0.5% on one side only, some renamed, a few folders on one side only.
std::pair<QByteArray, QByteArray> generatedTrees()
{
    // The fixed seed gives mt19937 the same number sequence on every run, so repeated runs see the
    // same tokens.
    std::mt19937 random(18);
    std::uniform_real_distribution<double> roll(0, 1);
    QByteArray left;
    QByteArray right;
    for (int f = 0; f < 1000; ++f) {
        const QByteArray folder = "1 D folder_" + QByteArray::number(f) + " -\n";
        // Folders 7, 257, 507 and 757 exist on the left only, folders 13, 263, 513 and 763 on the
        // right only.
        const bool onlyLeft = f % 250 == 7;
        const bool onlyRight = f % 250 == 13;
        if (!onlyRight)
            left += folder;
        if (!onlyLeft)
            right += folder;
        for (int i = 0; i < 100; ++i) {
            const QByteArray name = "file_" + QByteArray::number(f) + "_" + QByteArray::number(i);
            const QByteArray token = QByteArray::number(random(), 16);
            // The files must follow their folder to its side: on the other side their depth 2
            // lines would land in the folder before it.
            if (onlyLeft || onlyRight) {
                (onlyLeft ? left : right) += "2 F " + name + " " + token + "\n";
                continue;
            }
            // One roll picks the case by rising limits: below 0.0025 left only, below 0.005 right
            // only, below 0.015 changed, below 0.017 renamed, otherwise the same on both sides. A
            // roll of 0.012 gives a changed file.
            const double r = roll(random);
            const QByteArray line = "2 F " + name + " " + token + "\n";
            if (r < 0.0025) {
                left += line;
            } else if (r < 0.005) {
                right += line;
            } else if (r < 0.015) {
                left += line;
                // The left token has only hexadecimal digits, so it cannot equal this one by
                // chance.
                right += "2 F " + name + " changed\n";
            } else if (r < 0.017) {
                left += line;
                right += "2 F " + name + ".renamed " + token + "\n";
            } else {
                left += line;
                right += line;
            }
        }
    }
    return {left, right};
}

void pairAndFinish(benchmark::State& state)
{
    const auto [leftText, rightText] = generatedTrees();
    const auto left = TreePairs::InputTree::parse(leftText, QStringLiteral("left"));
    const auto right = TreePairs::InputTree::parse(rightText, QStringLiteral("right"));
    // Generating and parsing stay outside the loop. A round times the constructor, which builds
    // and finishes, and the destructor at the end of the loop body.
    for (auto _ : state) {
        TreePairs::PairedTrees pairs(*left, *right);
        benchmark::DoNotOptimize(pairs.root());
    }
    // The two implied roots count as well; the sum is about 200,000.
    state.counters["nodes"] = double(left->size() + right->size());
}
BENCHMARK(pairAndFinish)->Unit(benchmark::kMillisecond);

// Leaves a pair as it is when asked to expand it, so the benchmarks below time the pairing of one
// level.
class Discard : public Kelvane::Tree::PairExpander
{
public:
    void expand(PairNode&) override { }
};

void scoreMatrix(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(7);
    std::vector<double> scores(std::size_t(count) * std::size_t(count));
    for (double& score : scores)
        score = double(random() % 16) / 8.0; // many ties, zero among them
    // Only the addresses of these ints matter, one for each element. The loop below must take
    // references, since a copy would yield the address of the loop variable.
    std::vector<int> dummy(static_cast<std::size_t>(count));
    std::vector<Element> elements;
    for (const int& d : dummy)
        elements.push_back(Element::of(&d));
    Discard expander;
    for (auto _ : state) {
        // The matcher is made and filled anew in each round, so for an argument of 2000 the time
        // includes 4,000,000 calls of setScore.
        Kelvane::Tree::ScoreMatrixMatcher matcher(count, count);
        std::size_t next = 0;
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j)
                matcher.setScore(i, j, scores[next++]);
        }
        PairNode root(DiffKind::SAME, {}, {});
        matcher.emitPairs(root, expander, elements, elements);
        benchmark::DoNotOptimize(root.childCount());
    }
}
BENCHMARK(scoreMatrix)->Arg(2000)->Unit(benchmark::kMillisecond);

struct Named
{
    QString name;
};

class NameVisitor : public Kelvane::Tree::PairVisitorAdapter<Named>
{
protected:
    void bindTyped(const Named& element) override { setName(element.name); }
};

void similarityPairer(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(11);
    // Both calls draw from the one generator, so the right names continue its sequence instead of
    // repeating the left ones.
    const auto names = [&] {
        std::vector<Named> result;
        for (int i = 0; i < count; ++i) {
            QString name;
            for (int c = 0; c < 40; ++c)
                name += QLatin1Char(char('a' + random() % 26));
            result.push_back(Named {name});
        }
        return result;
    };
    const std::vector<Named> left = names();
    const std::vector<Named> right = names();
    std::vector<Element> leftElements;
    std::vector<Element> rightElements;
    for (const Named& n : left)
        leftElements.push_back(Element::of(&n));
    for (const Named& n : right)
        rightElements.push_back(Element::of(&n));
    Kelvane::Tree::SimilarityPairer pairer([] { return std::make_unique<NameVisitor>(); });
    Discard expander;
    for (auto _ : state) {
        PairNode root(DiffKind::SAME, {}, {});
        pairer.run(root, expander, leftElements, rightElements);
        benchmark::DoNotOptimize(root.childCount());
    }
}
// The count is fixed at one iteration instead of being chosen by the library, so the reported time
// is that of a single run.
BENCHMARK(similarityPairer)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
