// browser_bench [FILES] [MILLIS]
//
// The file browser over a file system whose every listing takes MILLIS milliseconds (200),
// offscreen: a folder of FILES files (20,000) shown; then three times a small folder and, while
// its listing is still on the way, another folder of FILES files (none listed before, so
// every listing is slow). A 10 ms timer runs all along; the longest gap
// between two of its ticks beyond its period is the event loop's worst stall. Prints the
// stall, the time until the big folder's rows show and until every row has its entry, and
// how many listings the file system saw and how many it gave up when they were cancelled.

#include <core/tree/ui/filebrowserpanel.h>
#include <core/tree/ui/filetablepanel.h>
#include <core/tree/ui/tests/testfilesystem.h>

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/work/fileworker.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using namespace Kelvane;

/// The processor time of the calling thread; a stall much longer than it was a wait for
/// the processor (a loaded machine), not work of the window.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Core::FileItem testItem(const QString& inner)
{
    return Core::FileItem(Core::ItemPath(QStringLiteral("test|") + inner));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int millis = argc > 2 ? std::atoi(argv[2]) : 200;

    auto fileSystem = std::make_shared<Tree::Testing::TestFileSystem>();
    for (const QString& big : {QStringLiteral("big"), QStringLiteral("big1"),
                               QStringLiteral("big2"), QStringLiteral("big3")}) {
        fileSystem->putFolder(big);
        for (int i = 0; i < files; ++i)
            fileSystem->putFile(big + QStringLiteral("/file%1.txt").arg(i, 6, 10, QLatin1Char('0')),
                                QByteArray(i % 5000, 'x'));
    }
    for (int round = 1; round <= 3; ++round) {
        fileSystem->putFolder(QStringLiteral("small%1").arg(round));
        fileSystem->putFile(QStringLiteral("small%1/one.txt").arg(round));
    }
    Tree::Testing::FileSystemsScope scope({fileSystem});
    fileSystem->delayMs = millis;

    QWidget window;
    window.resize(900, 600);
    Core::ItemNotifier loader(&window, Ui::FileWorker::create(&window));

    QElapsedTimer clock;
    qint64 lastTick = -1;
    qint64 lastCpu = 0;
    qint64 worstStall = 0;
    qint64 worstStallCpu = 0;
    qint64 worstCpu = 0; // the most processor time the UI thread used between two ticks
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = threadCpuMs();
        if (lastTick >= 0) {
            if (now - lastTick - 10 > worstStall) {
                worstStall = now - lastTick - 10;
                worstStallCpu = cpu - lastCpu;
            }
            worstCpu = std::max(worstCpu, cpu - lastCpu);
        }
        lastTick = now;
        lastCpu = cpu;
    });
    clock.start();
    probe.start();

    auto* panel = new Tree::FileBrowserPanel(&window, Core::ChooserSelection::MULTIPLE,
                                             Core::ChooserItemKind::ANY_KIND, loader,
                                             testItem(QStringLiteral("big")));
    window.show();
    auto runUntil = [&](const std::function<bool()>& done, int limitMs) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    Tree::FileTablePanel& table = *panel->fileTable();
    QString big = QStringLiteral("big");
    const auto bigShown = [&] {
        const auto contents = table.contents();
        return contents && contents->path() == testItem(big).path();
    };
    const auto allEntries = [&] {
        return bigShown() && table.entriesToRequest() == 0
            && table.model()->row(table.model()->size() - 1).entry != nullptr;
    };
    runUntil(bigShown, 30000);
    const qint64 rowsAt = clock.elapsed();
    runUntil(allEntries, 60000);
    const qint64 entriesAt = clock.elapsed();
    const int rows = table.model()->size();

    // Away and back while the listings are slow: each newer folder cancels the older one.
    // Every round goes to folders not listed before, so that nothing comes from the caches.
    for (int round = 1; round <= 3; ++round) {
        const QString small = QStringLiteral("small%1").arg(round);
        big = QStringLiteral("big%1").arg(round);
        panel->showFolder(true, testItem(small));
        QTimer::singleShot(50, panel, [&] { panel->showFolder(true, testItem(big)); });
        runUntil([&] { return false; }, 100);
        runUntil(allEntries, 60000);
    }
    const bool backAtBig = bigShown() && table.model()->size() == files;
    probe.stop();

    std::printf("folder of %d files, listings %d ms each\n", files, millis);
    std::printf("rows shown after: %lld ms (%d rows)\n", static_cast<long long>(rowsAt), rows);
    std::printf("every entry after: %lld ms\n", static_cast<long long>(entriesAt));
    std::printf("listings asked: %d, given up when cancelled: %d\n", fileSystem->listings.load(),
                fileSystem->cancelledListings.load());
    std::printf("back at the big folder with all rows: %s\n", backAtBig ? "yes" : "no");
    std::printf("worst event-loop stall: %lld ms (target: never over 50 ms), in which the UI "
                "thread ran %lld ms\n",
                static_cast<long long>(worstStall), static_cast<long long>(worstStallCpu));
    std::printf("most processor time of the UI thread between two ticks: %lld ms\n",
                static_cast<long long>(worstCpu));
    return worstStall <= 50 && backAtBig ? 0 : 1;
}
