// The whole line comparison of the text differ (read, decode, compare, blocks) on generated
// pairs, side by side with GNU diff (`diff` and `diff --minimal`) on the same files; and its
// phases apart, the comparison model over blocks computed once among them.
//
//   sequencediffer_bench [benchmark flags]
//   sequencediffer_bench --generate=DIR     writes the pairs to DIR (for textblocks) and exits
//
// Pairs: about 25,000 lines and 1,000,000 bytes with 1% and 30% of the lines changed, with 250
// single lines changed at even distances (`spread_250_changes`, the pair that `textblocks` is
// timed on against `diff --minimal`) and with no line in common; and adversarial pairs within the
// text differ's 1,000,000-byte limit, which must finish or stop at the work bound without
// exhausting memory.

#include <differs/text/exactlinematcher.h>
#include <differs/text/lineblockbuilder.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/compare/comparisontoolarge.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Lines = std::vector<std::string>;

// The limit on one input read here; every generated file stays within it.
constexpr qint64 s_byteLimit = 1 << 20;

struct Pair
{
    const char* name;
    Lines left;
    Lines right;
    bool withGnuDiff;
};

class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            for (int n = pick(2, 9); n > 0; --n)
                word += char('a' + pick(0, 25));
            m_words.push_back(word);
        }
    }

    // A line of code-like text: indentation and words; some blank lines and braces repeat.
    std::string line()
    {
        const double draw = chance();
        if (draw < 0.08)
            return {};
        if (draw < 0.12)
            return "    }";
        std::string text(static_cast<std::size_t>(4 * pick(0, 3)), ' ');
        for (int n = pick(3, 8); n > 0; --n) {
            text += m_words[static_cast<std::size_t>(pick(0, 2999))];
            if (n > 1)
                text += ' ';
        }
        return text;
    }

    Lines lines(int count)
    {
        Lines result;
        for (int i = 0; i < count; ++i)
            result.push_back(line());
        return result;
    }

    // Changes about `rate` of the lines: replaced, removed, or followed by a new line.
    Lines mutate(const Lines& base, double rate)
    {
        Lines result;
        for (const std::string& text : base) {
            if (chance() >= rate) {
                result.push_back(text);
                continue;
            }
            const double draw = chance();
            if (draw < 0.4) {
                result.push_back(line());
            } else if (draw >= 0.7) {
                result.push_back(text);
                result.push_back(line());
            }
        }
        return result;
    }

    // Replaces `count` lines spread evenly over the list, each by a new line.
    Lines spread(const Lines& base, int count)
    {
        Lines result = base;
        const std::size_t step = base.size() / static_cast<std::size_t>(count);
        for (std::size_t i = step / 2; i < result.size(); i += step)
            result[i] = line() + " changed";
        return result;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double chance() { return std::uniform_real_distribution<double>(0, 1)(m_random); }

private:
    std::mt19937 m_random;
    std::vector<std::string> m_words;
};

// Runs of a few distinct lines, up to about 1,000,000 bytes.
Lines runs(Generator& generator, int distinct, int longestRun)
{
    Lines result;
    std::size_t bytes = 0;
    while (bytes < 990000) {
        const std::string text(1, char('a' + generator.pick(0, distinct - 1)));
        for (int n = generator.pick(1, longestRun); n > 0; --n) {
            result.push_back(text);
            bytes += 2;
        }
    }
    return result;
}

std::vector<Pair> makePairs()
{
    Generator generator(2024);
    const Lines base = generator.lines(25000);
    std::vector<Pair> pairs;
    pairs.push_back({"changed_1pct", base, generator.mutate(base, 0.01), true});
    pairs.push_back({"changed_30pct", base, generator.mutate(base, 0.30), true});
    pairs.push_back({"spread_250_changes", base, generator.spread(base, 250), true});
    Lines foreign = Generator(77).lines(25000);
    for (std::string& text : foreign)
        text = "# " + text;
    pairs.push_back({"nothing_in_common", base, foreign, true});

    pairs.push_back({"empty_lines_vs_x", Lines(1000000), Lines(500000, "x"), false});
    Lines almost(999999);
    almost.push_back("x");
    pairs.push_back({"empty_lines_vs_empty_lines_and_x", Lines(1000000), almost, false});
    pairs.push_back({"two_lines_alternating_vs_shifted", Lines(), Lines(), false});
    for (int i = 0; i < 500000; ++i) {
        pairs.back().left.push_back(i % 2 ? "b" : "a");
        pairs.back().right.push_back(i % 2 ? "a" : "b");
    }
    Generator runsGenerator(5);
    pairs.push_back({"three_lines_in_long_runs", runs(runsGenerator, 3, 40),
                     runs(runsGenerator, 3, 40), false});
    pairs.push_back(
        {"two_lines_random", runs(runsGenerator, 2, 1), runs(runsGenerator, 2, 1), false});
    pairs.push_back({"code_vs_reversed_code", base, Lines(base.rbegin(), base.rend()), false});
    return pairs;
}

QString writeLines(const QString& path, const Lines& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

struct PairFiles
{
    std::string name;
    QString left;
    QString right;
    bool withGnuDiff;
};

std::vector<PairFiles> writePairs(const QString& folder)
{
    std::vector<PairFiles> files;
    for (const Pair& pair : makePairs()) {
        const QString stem = QDir(folder).filePath(QString::fromLatin1(pair.name));
        files.push_back({pair.name, writeLines(stem + QStringLiteral(".left"), pair.left),
                         writeLines(stem + QStringLiteral(".right"), pair.right),
                         pair.withGnuDiff});
    }
    return files;
}

// Files are read as the text comparison reads them: as items of the local file system.
Kelvane::Core::FileItem localItem(const QString& path)
{
    return Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path));
}

void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

void lineComparison(benchmark::State& state, const PairFiles& files)
{
    using namespace Kelvane;
    const Text::ExactLineMatcher matcher;
    std::size_t blocks = 0;
    bool stopped = false;
    for (auto _ : state) {
        const Text::TextInput left(localItem(files.left), s_byteLimit);
        const Text::TextInput right(localItem(files.right), s_byteLimit);
        try {
            blocks = Text::LineBlockBuilder::compute(left.lines(), right.lines(), matcher).size();
        } catch (const Compare::ComparisonTooLarge&) {
            stopped = true;
        }
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    if (stopped)
        state.SetLabel("stopped at the work bound");
}

// The two phases apart: reading (open, decode, split into lines) and comparing read lines.
void readPhase(benchmark::State& state, const PairFiles& files)
{
    using namespace Kelvane;
    for (auto _ : state) {
        const Text::TextInput left(localItem(files.left), s_byteLimit);
        const Text::TextInput right(localItem(files.right), s_byteLimit);
        benchmark::DoNotOptimize(left.lines().size() + right.lines().size());
    }
}

void comparePhase(benchmark::State& state, const PairFiles& files)
{
    using namespace Kelvane;
    const Text::TextInput left(localItem(files.left), s_byteLimit);
    const Text::TextInput right(localItem(files.right), s_byteLimit);
    const Text::ExactLineMatcher matcher;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(
                Text::LineBlockBuilder::compute(left.lines(), right.lines(), matcher).size());
        } catch (const Compare::ComparisonTooLarge&) {
            state.SetLabel("stopped at the work bound");
        }
    }
}

// The comparison model over blocks computed before: its stores and documents, no second
// comparison of the lines.
void modelPhase(benchmark::State& state, const PairFiles& files)
{
    using namespace Kelvane;
    const auto left = std::make_shared<Text::TextInput>(localItem(files.left), s_byteLimit);
    const auto right = std::make_shared<Text::TextInput>(localItem(files.right), s_byteLimit);
    const std::vector<Text::TextBlock> blocks
        = Text::LineBlockBuilder::compute(left->lines(), right->lines(), Text::ExactLineMatcher());
    for (auto _ : state) {
        const Text::TextCompareModel model(false, left, right, blocks);
        benchmark::DoNotOptimize(model.alignedLineCount());
    }
}

void gnuDiff(benchmark::State& state, const PairFiles& files, bool minimal)
{
    const std::string left = files.left.toStdString();
    const std::string right = files.right.toStdString();
    std::vector<char*> arguments {const_cast<char*>("diff")};
    if (minimal)
        arguments.push_back(const_cast<char*>("--minimal"));
    arguments.push_back(const_cast<char*>(left.c_str()));
    arguments.push_back(const_cast<char*>(right.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "diff", &actions, nullptr, arguments.data(), environ) != 0) {
            state.SkipWithError("GNU diff is not installed");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--generate=", 11) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + 11);
            QDir().mkpath(folder);
            for (const PairFiles& files : writePairs(folder))
                std::printf("%s %s\n", qPrintable(files.left), qPrintable(files.right));
            return 0;
        }
    }
    registerLocalFileSystem();
    QTemporaryDir folder;
    const std::vector<PairFiles> pairs = writePairs(folder.path());
    for (const PairFiles& files : pairs) {
        benchmark::RegisterBenchmark(("LineComparison/" + files.name).c_str(), lineComparison,
                                     files)
            ->Unit(benchmark::kMillisecond);
        if (!files.withGnuDiff)
            continue;
        benchmark::RegisterBenchmark(("ReadPhase/" + files.name).c_str(), readPhase, files)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ComparePhase/" + files.name).c_str(), comparePhase, files)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ModelPhase/" + files.name).c_str(), modelPhase, files)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GnuDiff/" + files.name).c_str(), gnuDiff, files, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GnuDiffMinimal/" + files.name).c_str(), gnuDiff, files, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
