// Prints the pair tree of two folders as the folder comparison builds it: one line per node
// below the root, in pre-order: the state's name, a tab, the left path relative to LEFT or
// "-", a tab, the right path or "-". Phase times and the file-system questions go to
// standard error.
//
//   folderpairs [--similar] [--content=MODE] [--ignore=PATTERNS] [--stop-after=MS] LEFT RIGHT
//
// MODE is a content mode's name (NAMES_ONLY, SAME_SIZE, SAME_TIME_OR_CONTENT, SAME_CONTENT;
// the last but one by default); --ignore= ignores nothing, and without --ignore the
// differ's default patterns apply. LEFT or RIGHT may name a folder inside an archive as
// "ARCHIVE|FOLDER" ("share.zip|share"). --stop-after stops the content comparison that many
// milliseconds after it started, as the Stop button does, and prints how long it took to end.
#include <differs/folder/foldercomparison.h>

#include <core/compare/comparisoncancelled.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <iostream>

#include <sys/resource.h>

using namespace Kelvane;
using namespace Qt::StringLiterals;

namespace {

int usage()
{
    std::fputs("usage: folderpairs [--similar] [--content=MODE] [--ignore=PATTERNS] "
               "[--stop-after=MS] LEFT RIGHT\n",
               stderr);
    return 2;
}

Core::FileItem folderItem(const QString& path)
{
    // A folder inside an archive: the archive's local path, then the path inside it.
    const qsizetype bar = path.indexOf(u'|');
    if (bar > 0 && QFileInfo(path.left(bar)).isFile()) {
        const Core::ItemPath archive = Tree::LocalFileSystemType::localItemPath(
            QFileInfo(path.left(bar)).absoluteFilePath());
        return Core::FileItem(Core::ItemPath(archive.text() + path.mid(bar)));
    }
    return Core::FileItem(
        Tree::LocalFileSystemType::localItemPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Folder::FolderDifferSettings settings;
    QStringList folders;
    qint64 stopAfter = -1;
    const QStringList arguments = application.arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == u"--similar"_s) {
            settings.setNameMatching(Folder::NameMatching::SIMILAR);
        } else if (argument.startsWith(u"--content="_s)) {
            const auto mode
                = Core::enumFromName<Folder::ContentMode>(argument.mid(10).toStdString());
            if (!mode)
                return usage();
            settings.setContentMode(*mode);
        } else if (argument.startsWith(u"--stop-after="_s)) {
            bool ok = false;
            stopAfter = argument.mid(13).toLongLong(&ok);
            if (!ok || stopAfter < 0)
                return usage();
        } else if (argument.startsWith(u"--ignore="_s)) {
            settings.setIgnorePatterns(argument.mid(9));
        } else if (argument.startsWith(u"--"_s)) {
            return usage();
        } else {
            folders.append(argument);
        }
    }
    if (folders.size() != 2)
        return usage();

    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});

    QElapsedTimer clock;
    clock.start();
    Folder::EntryCache cache;
    Folder::FolderComparison comparison(folderItem(folders[0]), folderItem(folders[1]), settings,
                                        cache);
    comparison.build();
    const qint64 paired = clock.nsecsElapsed();
    const qint64 stats = cache.statCount();
    const qint64 listings = cache.listingCount();
    if (stopAfter < 0) {
        comparison.compareContents({});
    } else {
        // Stop is pressed `stopAfter` ms in; the comparison ends at its next question.
        const qint64 stopAt = paired + stopAfter * 1'000'000;
        qint64 stopped = -1;
        try {
            comparison.compareContents([&](double, const QString&) {
                if (clock.nsecsElapsed() < stopAt)
                    return true;
                if (stopped < 0)
                    stopped = clock.nsecsElapsed();
                return false;
            });
        } catch (const Compare::ComparisonCancelled&) { }
        const qint64 ended = clock.nsecsElapsed();
        std::fprintf(stderr, "stop pressed after %.1f ms; the comparison ended %.1f ms later\n",
                     double(stopAt - paired) / 1e6, double(ended - stopAt) / 1e6);
        std::fprintf(stderr, "stop first asked about %.1f ms after it was pressed\n",
                     stopped < 0 ? -1.0 : double(stopped - stopAt) / 1e6);
    }
    const qint64 compared = clock.nsecsElapsed();
    // The engine's peak, before the lines below are made.
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);

    QByteArray out;
    for (const QString& line : comparison.pairLines()) {
        out += line.toUtf8();
        out += '\n';
    }
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    std::fflush(stdout);
    const qint64 printed = clock.nsecsElapsed();
    std::fprintf(stderr,
                 "walk and pairing %.1f ms (%lld entries, %lld listings); contents %.1f ms "
                 "(%lld more entries); printing %.1f ms; %lld items; peak before printing "
                 "%ld MB\n",
                 double(paired) / 1e6, static_cast<long long>(stats),
                 static_cast<long long>(listings), double(compared - paired) / 1e6,
                 static_cast<long long>(cache.statCount() - stats),
                 double(printed - compared) / 1e6, static_cast<long long>(cache.itemCount()),
                 usage.ru_maxrss / 1024);
    return 0;
}
