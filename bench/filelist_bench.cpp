// filelist_bench [ROWS] [MILLIS]
//
// Shows a file list of ROWS items (10,000) of a file system that answers each entry after
// MILLIS milliseconds (50) in a table, offscreen, and runs the event loop for three seconds
// with a 5 ms timer. Prints how long the table took to show its rows, how many were still
// pending at the first paint, the longest gap between two timer ticks (an event-loop stall)
// and how many rows were loaded by the end (only rows that were shown are asked for).

#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace Kelvane;

class SlowFileSystem : public Core::FileSystemType
{
public:
    explicit SlowFileSystem(int millis)
        : FileSystemType(QStringLiteral("Slow"), QStringLiteral("slow"))
        , m_millis(millis)
    { }
    QString settingsFile() const override { return {}; }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }
    std::shared_ptr<Core::FileEntry> stat(const QString&, Core::ProgressMonitor&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_millis));
        return Core::FileEntry::file(1000, true, 42);
    }
    std::shared_ptr<Core::StreamEntry> content(const QString&, Core::ProgressMonitor&) override
    {
        return nullptr;
    }
    std::shared_ptr<Core::FolderContents> listing(const QString&, Core::ProgressMonitor&) override
    {
        return nullptr;
    }
    bool canList() const override { return false; }
    bool canBrowse() const override { return false; }

protected:
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>&) override { }

private:
    int m_millis;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int millis = argc > 2 ? std::atoi(argv[2]) : 50;
    const auto slow = std::make_shared<SlowFileSystem>(millis);
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        slow->name(), slow->id(), QString(), slow)});

    QList<Core::FileItem> items;
    for (int i = 0; i < rows; ++i)
        items.append(Core::FileItem(Core::ItemPath::topLevel(
            QStringLiteral("slow"), QStringLiteral("/data/file%1").arg(i))));
    QElapsedTimer clock;
    clock.start();
    Choice::FileListPanel panel;
    panel.addItems(items, false);
    QWidget window;
    window.resize(900, 600);
    QWidget* control = panel.createControl(&window, Choice::FileListStyle::RECENT);
    control->resize(900, 600);
    window.show();
    QTableView* table = panel.tables().front();
    table->grab(); // the first paint
    const qint64 shown = clock.elapsed();
    auto* model = static_cast<Choice::FileListModel*>(table->model());
    int pending = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->loadedHolder(model->items()[row]))
            ++pending;
    }

    qint64 longest = 0;
    qint64 last = clock.elapsed();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        table->viewport()->update();
    });
    tick.start(5);
    QTimer::singleShot(3000, &application, &QApplication::quit);
    application.exec();

    int loaded = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->loadedHolder(model->items()[row]))
            ++loaded;
    }
    std::printf(
        "rows %d, %d ms per entry\nshown after %lld ms, %d rows pending at the first paint\n"
        "longest event-loop gap %lld ms (5 ms timer)\nrows loaded after 3 s: %d\n",
        rows, millis, static_cast<long long>(shown), pending, static_cast<long long>(longest),
        loaded);
    return 0;
}
