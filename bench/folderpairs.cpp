// Prints the pair tree of two folders as the folder comparison builds it: one line per node
// below the root, in pre-order: the state's name, a tab, the left path relative to LEFT or
// "-", a tab, the right path or "-". Phase times and the file-system questions go to
// standard error.
//
//   folderpairs [--similar] [--content=MODE] [--ignore=PATTERNS] LEFT RIGHT
//
// MODE is a content mode's name (NAMES_ONLY, SAME_SIZE, SAME_TIME_OR_CONTENT, SAME_CONTENT;
// the last but one by default); --ignore= ignores nothing, and without --ignore the
// differ's default patterns apply.
#include <differs/folder/foldercomparison.h>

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
    std::fputs("usage: folderpairs [--similar] [--content=MODE] [--ignore=PATTERNS] LEFT RIGHT\n",
               stderr);
    return 2;
}

Core::FileItem folderItem(const QString& path)
{
    return Core::FileItem(
        Tree::LocalFileSystemType::localItemPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Folder::FolderDifferSettings settings;
    QStringList folders;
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
    comparison.compareContents({});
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
