#include <core/app/appadvisors.h>
#include <core/app/filelists.h>
#include <core/app/filelistview.h>

#include <core/compare/choice/savetargetchooser.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/ui/browserhooks.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/tree/ui/pathinputfield.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace Kelvane;

Core::FileItem local(const QString& path)
{
    return Core::FileItem(Core::ItemPath(QStringLiteral("local|") + path));
}

TEST(ShellHooksTest, TheShellInstallsTheBrowsersHooksAndTheSaveAsDialogAsSaveChooser)
{
    Tree::BrowserHooks::install({});
    Choice::SaveTargetChooser::install({});
    App::AppWorkbenchAdvisor::installBrowserHooks();
    EXPECT_TRUE(bool(Tree::BrowserHooks::current().openComparison));
    ASSERT_TRUE(Choice::SaveTargetChooser::isInstalled());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWidget window;
    const Core::FileItem start = local(dir.filePath(QStringLiteral("mine.txt")));
    int answers = 0;
    std::optional<Core::FileItem> answer = start;
    Choice::SaveTargetChooser::choose(&window, start, start,
                                      [&](const std::optional<Core::FileItem>& target) {
                                          ++answers;
                                          answer = target;
                                      });
    const auto dialogs = window.findChildren<Tree::FileChooserDialogVariant*>();
    ASSERT_EQ(dialogs.size(), 1);
    const QPointer<Tree::FileChooserDialogVariant> dialog = dialogs.front();
    EXPECT_EQ(dialog->mode(), Tree::ChooserMode::SAVE);
    ASSERT_NE(dialog->chooserPanel(), nullptr);
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 3000));
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 3000));
    Tree::BrowserHooks::install({});
    Choice::SaveTargetChooser::install({});
}

TEST(ShellHooksTest, TheFileListViewHasThePathFieldAboveTheTallylist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    App::FileListStore store(dir.filePath(App::FileListStore::FILE_NAME));
    App::FileListView view(store);
    QWidget parent;
    EXPECT_EQ(view.pathField(), nullptr);
    view.createPartControl(&parent);
    ASSERT_NE(view.pathField(), nullptr);
    EXPECT_TRUE(view.pathField()->browseAction()->isEnabled());
    auto* layout = qobject_cast<QVBoxLayout*>(parent.layout());
    ASSERT_NE(layout, nullptr);
    const int field = layout->indexOf(view.pathField());
    ASSERT_GT(field, 0);
    auto* label = qobject_cast<QLabel*>(layout->itemAt(field - 1)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().isEmpty());
    // A typed absolute path names a local item.
    view.pathField()->field()->setText(QDir::homePath());
    EXPECT_EQ(view.pathField()->typedItem(), local(QDir::homePath()));
}

} // namespace
