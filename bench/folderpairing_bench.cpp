// The folder comparison over generated trees on the scratch folder (TMPDIR, /dev/shm by
// default, so that the disk does not count): 20,000 files per side in one folder (default
// mode, 1% changed, times kept), 100,000 files in 5,000 folders (EXACT, NAMES_ONLY), the
// same at depth 50, and SIMILAR over 2,000 x 2,000 names in one folder. Each case reports
// the time of a whole comparison (walk, pairing, contents) and the process's peak RSS.
#include <differs/folder/foldercomparison.h>

#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/pairs/pairnode.h>

#include <benchmark/benchmark.h>

#include <core/compare/comparisoncancelled.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kelvane;
using namespace Qt::StringLiterals;

namespace {

QString scratchParent()
{
    const QByteArray chosen = qgetenv("TMPDIR");
    return chosen.isEmpty() ? u"/dev/shm"_s : QString::fromLocal8Bit(chosen);
}

double peakMegabytes()
{
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the highest value
    // since the process started and never falls, so a case's figure also covers building its trees
    // and any cases run before it.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void writeFile(const QByteArray& path, const QByteArray& bytes, time_t seconds)
{
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
        std::perror(path.constData());
    // Access and modification time are set to a fixed second with no fraction; otherwise files
    // written moments apart on the two sides would differ in time.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::futimens(file, times);
    ::close(file);
}

/// Two trees L and R: `files` files over `folders` folders, chained `depth` deep; R equal
/// to L but for one byte and the time of `changedPercent` percent of the files. Names come
/// from `name(index)`.
struct Trees
{
    // Holds both sides and removes them from the scratch folder when the object is destroyed.
    QTemporaryDir root {scratchParent() + u"/folderpairing-XXXXXX"_s};

    template<typename Namer>
    Trees(int files, int folders, int depth, double changedPercent, Namer name)
    {
        // One generator runs on through both sides without a new seed. plainName ignores it, so L
        // and R get equal names; randomName draws from it, so file i gets different letters on
        // each side.
        std::mt19937 random(20);
        // Turns the percentage into a stride: 1.0 gives 100, so files 0, 100, 200 and so on
        // change. Zero means no changes, and the test of changedEvery below then also keeps the
        // modulo from dividing by zero.
        const int changedEvery = changedPercent > 0 ? int(100.0 / changedPercent) : 0;
        for (const char* side : {"L", "R"}) {
            QStringList paths;
            for (int f = 0; f < folders; ++f) {
                QString path = root.path() + u'/' + QLatin1String(side);
                if (folders > 1) {
                    // Folders are grouped into runs of `depth`, each nested in the one before it.
                    // With depth 50, folder 52 has chain 2 and becomes d00050/d00051/d00052, so
                    // 5,000 folders form 100 chains. With depth 1 the chain is 0 and the folders
                    // lie side by side.
                    const int chain = depth > 1 ? f % depth : 0;
                    for (int k = 0; k <= chain; ++k)
                        path += u"/d%1"_s.arg(f - chain + k, 5, 10, QChar(u'0'));
                }
                QDir().mkpath(path);
                paths.append(path);
            }
            for (int i = 0; i < files; ++i) {
                // Padded to 64 bytes with dots on the left, so the first byte is free to be
                // overwritten below without changing the size. A changed file therefore differs in
                // one byte and in time, never in length.
                QByteArray body = QByteArray::number(i).rightJustified(64, '.');
                const bool late = side[0] == 'R' && changedEvery && i % changedEvery == 0;
                if (late)
                    body[0] = '!';
                // Files are dealt to the folders in turn: 100,000 files over 5,000 folders puts 20
                // in each.
                writeFile(QFile::encodeName(paths[i % folders] + u'/' + name(i, random)), body,
                          1'600'000'000 + (late ? 100 : 0));
            }
        }
    }
    Core::FileItem side(const char* which) const
    {
        return Core::FileItem(
            Tree::LocalFileSystemType::localItemPath(root.path() + u'/' + QLatin1String(which)));
    }
};

QString plainName(int index, std::mt19937&)
{
    return u"file%1.txt"_s.arg(index, 7, 10, QChar(u'0'));
}

/// Names of 10 to 40 characters from a small alphabet, so that many pairs are alike.
QString randomName(int index, std::mt19937& random)
{
    static const QString letters = u"abcdefghij_-"_s;
    QString name;
    // The remainder is 0 to 30, which gives 10 to 40 letters before the index is added.
    const int length = 10 + int(random() % 31);
    for (int k = 0; k < length; ++k)
        name += letters[int(random() % letters.size())];
    // The alphabet has no digits, so the number at the end is exactly the index and no two names
    // on one side can collide.
    return name + QString::number(index);
}

void compare(benchmark::State& state, const Trees& trees, Folder::NameMatching matching,
             Folder::ContentMode mode)
{
    Folder::FolderDifferSettings settings;
    settings.setNameMatching(matching);
    settings.setContentMode(mode);
    settings.setIgnorePatterns(QString());
    qint64 nodes = 0;
    for (auto _ : state) {
        // A new cache for each pass, so that entries read in one pass cannot shorten the next.
        Folder::EntryCache cache;
        Folder::FolderComparison comparison(trees.side("L"), trees.side("R"), settings, cache);
        comparison.recompute({});
        // Counting the nodes is inside the timed loop, so walking the result tree is part of the
        // reported time.
        nodes = qint64(Tree::PairNode::allNodes(comparison.root()).size());
        benchmark::DoNotOptimize(comparison.root());
    }
    state.counters["nodes"] = double(nodes);
    state.counters["peak_MB"] = peakMegabytes();
}

void flatDefault(benchmark::State& state)
{
    // Static and outside the timed loop: the trees are written once, on the first call, and kept
    // until the program ends. Of the 20,000 files, 200 differ on the right.
    static const Trees trees(20'000, 1, 1, 1.0, plainName);
    compare(state, trees, Folder::NameMatching::EXACT, Folder::ContentMode::SAME_TIME_OR_CONTENT);
}
BENCHMARK(flatDefault)->Unit(benchmark::kMillisecond)->Iterations(3);

void wideNamesOnly(benchmark::State& state)
{
    static const Trees trees(100'000, 5'000, 1, 1.0, plainName);
    compare(state, trees, Folder::NameMatching::EXACT, Folder::ContentMode::NAMES_ONLY);
}
BENCHMARK(wideNamesOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

void deepNamesOnly(benchmark::State& state)
{
    static const Trees trees(100'000, 5'000, 50, 1.0, plainName);
    compare(state, trees, Folder::NameMatching::EXACT, Folder::ContentMode::NAMES_ONLY);
}
BENCHMARK(deepNamesOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

void similarNames(benchmark::State& state)
{
    // With a changed share of 0 the bodies and times match on both sides; only the names differ.
    static const Trees trees(2'000, 1, 1, 0.0, randomName);
    compare(state, trees, Folder::NameMatching::SIMILAR, Folder::ContentMode::NAMES_ONLY);
}
BENCHMARK(similarNames)->Unit(benchmark::kMillisecond)->Iterations(2);

/// Source-like names: a word or two, a number, an extension.
QString sourceName(int index, std::mt19937& random)
{
    static const char* const words[]
        = {"buffer", "parse",  "view", "model", "tree",  "text", "pair",  "node", "file",
           "cache",  "reader", "item", "list",  "table", "diff", "match", "path", "task"};
    static const char* const extensions[] = {".cpp", ".h", ".txt", ".py"};
    const auto word = [&] {
        return QLatin1String(words[random() % std::size(words)]);
    };
    // The index makes each name unique within a side even when the words repeat. A typical result
    // is "view_tree50.cpp".
    return word() + u'_' + word() + QString::number(index)
        + QLatin1String(extensions[random() % std::size(extensions)]);
}

/// Two folders of `count` names each: the same names but for `renamed` of them, which get a
/// suffix on the right; or, with `allDifferent`, no name in common at all.
struct NamePairFolders
{
    QTemporaryDir root {scratchParent() + u"/folderpairing-XXXXXX"_s};

    NamePairFolders(int count, int renamed, bool allDifferent)
    {
        std::mt19937 random(46);
        QDir().mkpath(root.filePath(u"L"_s));
        QDir().mkpath(root.filePath(u"R"_s));
        // The count becomes a stride: 5,000 names with 100 to rename gives 50, so every fiftieth
        // file is renamed.
        const int renamedEvery = renamed > 0 ? count / renamed : 0;
        for (int i = 0; i < count; ++i) {
            const QString name = sourceName(i, random);
            QString right = name;
            // None of the words begins with "x", so the prefix alone rules out a name shared with
            // the left side. The suffix case keeps the extension: "view_tree50.cpp" becomes
            // "view_tree50_old.cpp".
            if (allDifferent)
                right = u"x"_s + sourceName(i + count, random);
            else if (renamedEvery && i % renamedEvery == 0)
                right = name.section(u'.', 0, 0) + u"_old."_s + name.section(u'.', 1);
            writeFile(QFile::encodeName(root.filePath(u"L/"_s + name)), "x", 1'600'000'000);
            writeFile(QFile::encodeName(root.filePath(u"R/"_s + right)), "x", 1'600'000'000);
        }
    }
    Core::FileItem side(const char* which) const
    {
        return Core::FileItem(
            Tree::LocalFileSystemType::localItemPath(root.filePath(QLatin1String(which))));
    }
};

void similarRenamed(benchmark::State& state)
{
    static const NamePairFolders folders(5'000, 100, false);
    Folder::FolderDifferSettings settings;
    settings.setNameMatching(Folder::NameMatching::SIMILAR);
    settings.setContentMode(Folder::ContentMode::NAMES_ONLY);
    settings.setIgnorePatterns(QString());
    qint64 pairs = 0;
    for (auto _ : state) {
        Folder::EntryCache cache;
        Folder::FolderComparison comparison(folders.side("L"), folders.side("R"), settings, cache);
        comparison.recompute({});
        // Reset in each pass, so the counter reports the last pass and not a sum.
        pairs = 0;
        // Counts only children present on both sides. Pairing equal names alone would give 4,900;
        // 5,000 means that the 100 renamed files found partners too.
        for (const auto& kid : comparison.root()->children())
            pairs += kid->left() && kid->right() ? 1 : 0;
        benchmark::DoNotOptimize(comparison.root());
    }
    state.counters["pairs"] = double(pairs);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(similarRenamed)->Unit(benchmark::kMillisecond)->Iterations(2);

void stopLatency(benchmark::State& state)
{
    // No name has an equal on the other side, so every pairing has to come from the similarity
    // search, which keeps the comparison busy long enough to be stopped.
    static const NamePairFolders folders(5'000, 0, true);
    Folder::FolderDifferSettings settings;
    settings.setNameMatching(Folder::NameMatching::SIMILAR);
    settings.setContentMode(Folder::ContentMode::NAMES_ONLY);
    settings.setIgnorePatterns(QString());
    using Clock = std::chrono::steady_clock;
    double latency = 0;
    for (auto _ : state) {
        std::atomic<bool> stop {false};
        Clock::time_point ended;
        // The comparison runs on its own thread so that this one can ask it to stop midway, as a
        // user would. The lambda uses locals by reference, which is sound because join() comes
        // before they go out of scope.
        std::thread worker([&] {
            Folder::EntryCache cache;
            Folder::FolderComparison comparison(folders.side("L"), folders.side("R"), settings,
                                                cache);
            try {
                // Returning false from the progress callback asks for the stop, so the latency
                // measured depends on how often recompute calls it. The resulting
                // ComparisonCancelled must be caught here, since an exception leaving a thread's
                // function ends the program.
                comparison.recompute([&](double, const QString&) { return !stop.load(); });
            } catch (const Compare::ComparisonCancelled&) { }
            // Taken before the comparison and its cache are destroyed, so their clean-up is not
            // counted in the latency.
            ended = Clock::now();
        });
        // Gives the comparison 300 ms to get well under way. Should it finish sooner, `ended`
        // would lie before `pressed` and stop_ms would be negative.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point pressed = Clock::now();
        stop = true;
        // Also makes it valid to read `ended`, which is not atomic: the worker's write is complete
        // once join() returns.
        worker.join();
        latency = std::chrono::duration<double, std::milli>(ended - pressed).count();
    }
    // This counter is the result to read; the benchmark's own time includes the 300 ms wait.
    state.counters["stop_ms"] = latency;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(stopLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    // Makes the local file system the only one registered, before any benchmark builds its file
    // items.
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
