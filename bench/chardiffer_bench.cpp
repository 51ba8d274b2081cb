// The name similarity of folder and tree pairing: CharDiffer::commonLength over pairs of
// generated file names, against the full computation of the pairs (load) on the same names.
//
//   chardiffer_bench [benchmark flags]
//
// The counter per_pair is the time of one pair, in seconds with a prefix ("250n" is 250 ns).

#include <core/compare/chardiffer.h>

#include <QString>

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::pair<QString, QString>>;

// Pairs of names of `length` characters: half share a stem with small edits, half are
// unrelated, as the candidates of one folder against another are.
Names makeNames(int length, int count)
{
    std::mt19937 random(40);
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789_-.");
    const auto letter = [&] {
        return alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(random)];
    };
    Names names;
    for (int n = 0; n < count; ++n) {
        QString a;
        for (int i = 0; i < length; ++i)
            a += letter();
        QString b = a;
        if (n % 2) {
            for (QChar& c : b)
                c = letter();
        } else {
            for (int edits = 0; edits < length / 8; ++edits)
                b[std::uniform_int_distribution<int>(0, length - 1)(random)] = letter();
        }
        names.emplace_back(a, b);
    }
    return names;
}

// The time per pair, printed in seconds with a prefix ("250n" is 250 ns).
void perPair(benchmark::State& state, std::size_t pairs)
{
    state.counters["per_pair"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(pairs),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void commonLength(benchmark::State& state)
{
    const Names names = makeNames(static_cast<int>(state.range(0)), 1000);
    Kelvane::Compare::CharDiffer differ(120);
    for (auto _ : state) {
        for (const auto& [a, b] : names)
            benchmark::DoNotOptimize(differ.commonLength(a, b));
    }
    perPair(state, names.size());
}

// The full computation with the pairs (what commonLength cost before it computed the length
// alone).
void loadWithPairs(benchmark::State& state)
{
    const Names names = makeNames(static_cast<int>(state.range(0)), 1000);
    Kelvane::Compare::CharDiffer differ(120);
    for (auto _ : state) {
        for (const auto& [a, b] : names) {
            differ.load(a, b);
            benchmark::DoNotOptimize(differ.lcsLength());
        }
    }
    perPair(state, names.size());
}

} // namespace

BENCHMARK(commonLength)->Arg(12)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadWithPairs)->Arg(40)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
