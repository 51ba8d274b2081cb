// The local road of items: listing a folder of 10,000 files and resolving 10,000 item
// paths (parse the text, then the entry through the resolver), each cold (nothing cached)
// and warm (what the resolver keeps); and browsing archives: the entries of 1,000 members
// of archives of growing size, through the resolver. Runs outside the module platform with the
// local file system registered by hand; HOME points at a scratch folder for the resolver's
// temporary folder.

#include <core/tree/local/localfilesystemtype.h>

#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itempath.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace Kelvane;

// Each benchmark takes its folder and item texts from one lazily built Fixture, turns them into
// item paths or file items, and asks these for a listing or an entry, which the shared
// FileResolver may answer from what it keeps. Set-up stays ahead of the timed loops, but clearing
// the resolver for a cold pass is timed with the work. Throughput is reported per file, path or
// member, so runs of different shape can be compared.
constexpr int s_fileCount = 10'000;

// One folder of 10,000 empty files, and the local file system as the only one registered.
class Fixture
{
public:
    // Built on the first call, which the benchmarks make before their timed loop, and kept until
    // the program exits.
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    QString folder() const { return m_folder.path(); }
    const QStringList& texts() const { return m_texts; }

private:
    Fixture()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        for (int i = 0; i < s_fileCount; ++i) {
            // Padded to five digits: i = 42 gives file-00042.txt.
            const QString path
                = m_folder.filePath(QStringLiteral("file-%1.txt").arg(i, 5, 10, QLatin1Char('0')));
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
            ::close(fd);
            m_texts.append(Tree::LocalFileSystemType::localItemPath(path).text());
        }
        auto local = std::make_shared<Tree::LocalFileSystemType>();
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            local->name(), local->id(), QStringLiteral("kelvane.core/icons/localdisk.png"),
            local)});
    }

    // Both folders are deleted with the fixture, m_folder before m_home.
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    QStringList m_texts;
};

void listFolderOfTenThousandFiles(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    const bool warm = state.range(0) != 0;
    const Core::FileItem folder(Tree::LocalFileSystemType::localItemPath(fixture.folder()));
    for (auto _ : state) {
        // A warm run is not primed, so its first iteration may still pay for filling the resolver.
        if (!warm)
            Core::FileResolver::instance().clear();
        const auto listing = folder.listing();
        if (listing->fileNames().size() != s_fileCount)
            state.SkipWithError("wrong listing");
        benchmark::DoNotOptimize(listing);
    }
    state.SetItemsProcessed(state.iterations() * s_fileCount);
}
BENCHMARK(listFolderOfTenThousandFiles)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Always cold; set against the cold listing above, the extra time is mostly that of making the
// 10,000 items.
void listAndMakeItems(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    const Core::FileItem folder(Tree::LocalFileSystemType::localItemPath(fixture.folder()));
    for (auto _ : state) {
        Core::FileResolver::instance().clear();
        const QList<Core::FileItem> items = folder.listing()->allItems();
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * s_fileCount);
}
BENCHMARK(listAndMakeItems)->Unit(benchmark::kMillisecond);

void resolveTenThousandItemPaths(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    const bool warm = state.range(0) != 0;
    for (auto _ : state) {
        // Cleared once per pass, not per path: all the files share one parent folder, so later
        // paths may gain from what earlier ones left.
        if (!warm)
            Core::FileResolver::instance().clear();
        for (const QString& text : fixture.texts()) {
            const auto entry = Core::FileItem(text).entry();
            benchmark::DoNotOptimize(entry);
        }
    }
    state.SetItemsProcessed(state.iterations() * s_fileCount);
}
BENCHMARK(resolveTenThousandItemPaths)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The parsing share of the resolving benchmark, with no entry asked for.
void parseTenThousandItemPaths(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    for (auto _ : state) {
        for (const QString& text : fixture.texts()) {
            const Core::ItemPath path(text);
            benchmark::DoNotOptimize(path);
        }
    }
    state.SetItemsProcessed(state.iterations() * s_fileCount);
}
BENCHMARK(parseTenThousandItemPaths)->Unit(benchmark::kMillisecond);

// An archive of `count` one-byte members "dir<i % 100>/file<i>", made once per size.
QString archiveOf(int count)
{
    // The benchmark library may call a function several times to settle its iteration count; the
    // map spares rewriting the archive each time.
    static std::map<int, QString> made;
    static QTemporaryDir folder;
    if (const auto found = made.find(count); found != made.end())
        return found->second;
    // Called for its side effects: HOME and the file system are set before the archive's path is
    // used.
    Fixture::instance();
    const QString path = folder.filePath(QStringLiteral("a%1.zip").arg(count));
    int code = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // Static because libzip does not copy the buffer and reads it only in zip_close; the final 0
    // tells it not to free the byte.
    static const char byte = 'x';
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QStringLiteral("dir%1/file%2").arg(i % 100).arg(i).toUtf8();
        zip_source_t* source = zip_source_buffer(archive, &byte, 1, 0);
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    made[count] = path;
    return path;
}

void statMembersOfAnArchive(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Core::ItemPath archive = Tree::LocalFileSystemType::localItemPath(archiveOf(count));
    constexpr int s_asked = 1'000;
    QList<Core::ItemPath> members;
    for (int i = 0; i < s_asked; ++i) {
        // Spreads the 1,000 questions evenly: with 10,000 entries, i = 7 asks for member 70, which
        // is dir70/file70. The product is taken in 64 bits before the division.
        const int member = int(qint64(i) * count / s_asked);
        // The name must follow the same pattern as in archiveOf, or the member does not exist.
        members.append(Core::ItemPath(
            archive.text() + QStringLiteral("|dir%1/file%2").arg(member % 100).arg(member)));
    }
    // Cleared once, ahead of the loop: the first pass starts with an empty resolver and later ones
    // use what it kept, so the reported time averages both.
    Core::FileResolver::instance().clear();
    for (auto _ : state) {
        for (const Core::ItemPath& member : members) {
            const auto entry = Core::FileItem(member).entry();
            benchmark::DoNotOptimize(entry);
        }
    }
    state.SetItemsProcessed(state.iterations() * s_asked);
}
BENCHMARK(statMembersOfAnArchive)
    ->ArgName("entries")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
