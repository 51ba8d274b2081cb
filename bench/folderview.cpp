// folderview LEFT RIGHT [--screenshot FILE] [--time] [--similar] [--reload]
//
// Shows the comparison of two folders in the folder comparison panel, in a window of its own
// with the panel's tool bar, expands the differences once the comparison has loaded, and
// writes a PNG of the window (or keeps the window open without --screenshot). With --time the
// folders are compared with the default settings, and the time from the start of the process
// until the trees have been painted is printed ("painted after N ms"); then it ends. With
// --similar the names are paired by similarity. With --reload the unchanged rows are hidden,
// the first difference selected and the panel reloaded before the screenshot is taken.
#include <differs/folder/bundle/foldercomparisonpanel.h>
#include <differs/folder/bundle/folderdiffertype.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/diffside.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treecomparenavigator.h>
#include <core/tree/view/treecompareview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <utility>

#include <unistd.h>

using namespace Kelvane;
using namespace Qt::StringLiterals;

namespace {

/// A window with a title line and the panel's tool bar above the panel.
class WindowHost : public Compare::ComparisonHost
{
public:
    WindowHost()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&heading);
        layout->addWidget(&bar);
        layout->addWidget(&content, 1);
        new QVBoxLayout(&content);
        content.layout()->setContentsMargins(0, 0, 0, 0);
    }
    void close() override { window.close(); }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return heading.text(); }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return false; }
    void setDirty(bool) override { }
    void setTitleImage(const QString&) override { }
    void setTitle(const QString& text) override
    {
        heading.setText(text);
        window.setWindowTitle(text);
    }
    void bringToFront() override { window.raise(); }
    void setToolTip(const QString& text) override { heading.setToolTip(text); }

    QWidget window;
    QLabel heading {&window};
    QToolBar bar {&window};
    QWidget content {&window};
};

/// Calls back once, after the first paint of the tree's rows.
class PaintWatch : public QObject
{
public:
    PaintWatch(QTreeWidget* tree, std::function<void()> painted)
        : QObject(tree)
        , m_painted(std::move(painted))
    {
        tree->viewport()->installEventFilter(this);
        tree->viewport()->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted) {
            // After the paint itself has run.
            QTimer::singleShot(0, watched, std::exchange(m_painted, {}));
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

/// How long the process ran before main(): loading the libraries.
qint64 millisecondsBeforeMain()
{
    QFile stat(u"/proc/self/stat"_s);
    QFile uptime(u"/proc/uptime"_s);
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the line is the start time in clock ticks since boot.
    const double started = fields.value(19).toDouble() / double(::sysconf(_SC_CLK_TCK));
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return qint64((now - started) * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    const qint64 beforeMain = millisecondsBeforeMain();
    QApplication application(argc, argv);
    QStringList folders;
    QString screenshot;
    bool timed = false;
    bool similar = false;
    bool reload = false;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--screenshot"_s && i + 1 < arguments.size())
            screenshot = arguments[++i];
        else if (arguments[i] == u"--time"_s)
            timed = true;
        else if (arguments[i] == u"--similar"_s)
            similar = true;
        else if (arguments[i] == u"--reload"_s)
            reload = true;
        else
            folders.append(arguments[i]);
    }
    if (folders.size() != 2) {
        std::fputs(
            "usage: folderview LEFT RIGHT [--screenshot FILE] [--time] [--similar] [--reload]\n",
            stderr);
        return 2;
    }
    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});

    auto settings = std::make_unique<Folder::FolderDifferSettings>();
    if (!timed)
        settings->setContentMode(Folder::ContentMode::SAME_CONTENT);
    if (similar)
        settings->setNameMatching(Folder::NameMatching::SIMILAR);
    const Compare::DifferChoice choice(std::make_shared<const Compare::DifferDescriptor>(
                                           u"kelvane.folder"_s,
                                           std::make_shared<FolderBundle::FolderDifferType>(),
                                           std::nullopt, true),
                                       std::move(settings));
    WindowHost host;
    host.window.resize(900, 560);
    auto* panel = new FolderBundle::FolderComparisonPanel(
        host,
        {Core::FileItem(
             Tree::LocalFileSystemType::localItemPath(QFileInfo(folders[0]).absoluteFilePath())),
         Core::FileItem(
             Tree::LocalFileSystemType::localItemPath(QFileInfo(folders[1]).absoluteFilePath()))},
        choice);
    host.content.layout()->addWidget(panel);
    host.setTitle(QFileInfo(folders[0]).fileName() + u" - "_s + QFileInfo(folders[1]).fileName());
    host.window.show();
    const qint64 beforePanel = beforeMain + sinceStart.elapsed();
    QObject::connect(panel, &Compare::InputComparisonPanel::loadEnded, &application, [&](bool ok) {
        if (timed)
            std::printf("before the panel %lld ms, loaded after %lld ms; ",
                        static_cast<long long>(beforePanel),
                        static_cast<long long>(beforeMain + sinceStart.elapsed()));
        if (!ok || !panel->view()) {
            std::fputs("The folders could not be compared.\n", stderr);
            application.exit(1);
            return;
        }
        panel->activate();
        if (timed) {
            auto* painted = new PaintWatch(panel->view()->tree(Compare::DiffSide::RIGHT), [&] {
                std::printf("painted after %lld ms\n",
                            static_cast<long long>(beforeMain + sinceStart.elapsed()));
                std::fflush(stdout);
                application.exit(0);
            });
            Q_UNUSED(painted);
            return;
        }
        if (reload) {
            reload = false;
            panel->view()->setHideUnchanged(true);
            panel->view()->refresh();
            panel->view()->navigator().selectDiff(panel->view()->navigator().firstDiff());
            panel->deactivate();
            QTimer::singleShot(0, panel, [panel] { panel->reload(); });
            return;
        }
        panel->view()->expandDifferences();
        if (screenshot.isEmpty())
            return;
        QTimer::singleShot(300, &application, [&] {
            const bool saved = host.window.grab().save(screenshot);
            application.exit(saved ? 0 : 1);
        });
    });
    return QApplication::exec();
}
