// folderview LEFT RIGHT [--screenshot FILE]
//
// Shows the comparison of two folders in the folder comparison panel, in a window of its own
// with the panel's tool bar, expands the differences once the comparison has loaded, and
// writes a PNG of the window (or keeps the window open without --screenshot).
#include <differs/folder/bundle/foldercomparisonpanel.h>
#include <differs/folder/bundle/folderdiffertype.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/view/treecompareview.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList folders;
    QString screenshot;
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--screenshot"_s && i + 1 < arguments.size())
            screenshot = arguments[++i];
        else
            folders.append(arguments[i]);
    }
    if (folders.size() != 2) {
        std::fputs("usage: folderview LEFT RIGHT [--screenshot FILE]\n", stderr);
        return 2;
    }
    const auto local = std::make_shared<Tree::LocalFileSystemType>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});

    auto settings = std::make_unique<Folder::FolderDifferSettings>();
    settings->setContentMode(Folder::ContentMode::SAME_CONTENT);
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
    QObject::connect(panel, &Compare::InputComparisonPanel::loadEnded, &application, [&](bool ok) {
        if (!ok || !panel->view()) {
            std::fputs("The folders could not be compared.\n", stderr);
            application.exit(1);
            return;
        }
        panel->activate();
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
