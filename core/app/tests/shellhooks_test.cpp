/*
 * Tests what AppWorkbenchAdvisor::installBrowserHooks connects, and the path field of the file
 * list view. The browser hooks, the save chooser and the compare chooser are shared by the whole
 * process, so the first two tests clear what they depend on before installing and put empty hooks
 * back at their end. The dialogs do not block: the tests drive them directly and wait in the event
 * loop for the callback or hook to deliver the result.
 */
#include <core/app/appadvisors.h>
#include <core/app/filelists.h>
#include <core/app/filelistview.h>

#include <core/compare/choice/savetargetchooser.h>
#include <core/link/menunames.h>
#include <core/link/ui/filemenuprovider.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/ui/browserhooks.h>
#include <core/tree/ui/filebrowserpanel.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/tree/ui/pathinputfield.h>

#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace Kelvane;

// Builds the item from its text form, so "/tmp/x/mine.txt" becomes "local|/tmp/x/mine.txt". The
// file need not exist.
Core::FileItem local(const QString& path)
{
    return Core::FileItem(Core::ItemPath(QStringLiteral("local|") + path));
}

TEST(ShellHooksTest, TheShellInstallsTheBrowsersHooksAndTheSaveAsDialogAsSaveChooser)
{
    // Emptied first, so that the checks below see what installBrowserHooks sets and not something
    // left by an earlier test.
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
    // Starts with a value, so that an empty answer at the end can only come from the callback.
    std::optional<Core::FileItem> answer = start;
    Choice::SaveTargetChooser::choose(&window, start, start,
                                      [&](const std::optional<Core::FileItem>& target) {
                                          ++answers;
                                          answer = target;
                                      });
    // The dialog is a child of the window passed to choose, and choose returns while it is still
    // open.
    const auto dialogs = window.findChildren<Tree::FileChooserDialogVariant*>();
    ASSERT_EQ(dialogs.size(), 1);
    const QPointer<Tree::FileChooserDialogVariant> dialog = dialogs.front();
    EXPECT_EQ(dialog->mode(), Tree::ChooserMode::SAVE);
    ASSERT_NE(dialog->chooserPanel(), nullptr);
    // Closing without a choice must still answer, once and with no target.
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 3000));
    EXPECT_FALSE(answer.has_value());
    // The QPointer turns null when the dialog is destroyed, which shows that it deletes itself
    // while its parent window still lives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 3000));
    Tree::BrowserHooks::install({});
    Choice::SaveTargetChooser::install({});
}

TEST(ShellHooksTest, TheFileMenusOfferCompareWithAndItsChooserOpensThePair)
{
    Testing::LocalFileSystemScope scope;
    // Cleared so that the "compare with" entry found below must come from installBrowserHooks.
    LinkUi::FileMenuProvider::setCompareChooser({});
    App::AppWorkbenchAdvisor::installBrowserHooks();
    QList<QList<Core::FileItem>> opened;
    // Only openComparison is replaced in a copy of the installed hooks; the others stay as the
    // shell set them. The replacement refers to the local list, so it has to be removed before
    // this test returns.
    Tree::BrowserHooks hooks = Tree::BrowserHooks::current();
    hooks.openComparison = [&](const QList<Core::FileItem>& items) {
        opened.append(items);
    };
    Tree::BrowserHooks::install(hooks);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing is enough to create the empty file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const Core::FileItem a
        = Testing::LocalFileSystemScope::item(dir.filePath(QStringLiteral("a.txt")));
    const Core::FileItem b
        = Testing::LocalFileSystemScope::item(dir.filePath(QStringLiteral("b.txt")));
    LinkUi::FileMenuProvider provider(nullptr);
    QStringList texts;
    for (const auto& model : provider.fileMenus(Choice::MenuContext::BROWSER, {a}))
        texts.append(Link::MenuNames::toQString(model->text()));
    EXPECT_TRUE(texts.contains(LinkUi::FileMenuProvider::COMPARE_WITH_TEXT))
        << texts.join(u'|').toStdString();

    QWidget window;
    const QPointer<Tree::FileChooserDialog> dialog
        = Tree::FileChooserDialog::openCompareChooser(a, &window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mode(), Tree::ChooserMode::OPEN);
    ASSERT_NE(dialog->panel(), nullptr);
    // The chooser starts at the item, shown selected in its folder.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog->panel()->selectedItems() == QList<Core::FileItem> {a}; }, 5000));
    // Selected only after the first item has shown up, so the chooser's own start selection cannot
    // arrive later and replace it.
    dialog->panel()->selectItem(b);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog->panel()->selectedItems() == QList<Core::FileItem> {b}; }, 5000));
    dialog->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 5000));
    ASSERT_EQ(opened.size(), 1);
    // The order counts: the item the chooser was opened for comes first, the chosen one second.
    EXPECT_EQ(opened.front(), (QList<Core::FileItem> {a, b}));
    Tree::BrowserHooks::install({});
    Choice::SaveTargetChooser::install({});
    LinkUi::FileMenuProvider::setCompareChooser({});
}

TEST(ShellHooksTest, TheFileListViewHasThePathFieldAboveTheTallylist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    App::FileListStore store(dir.filePath(App::FileListStore::FILE_NAME));
    // The view keeps to the store by reference, so the store is declared first and destroyed last.
    App::FileListView view(store);
    QWidget parent;
    // The field exists only once createPartControl has built the controls.
    EXPECT_EQ(view.pathField(), nullptr);
    view.createPartControl(&parent);
    ASSERT_NE(view.pathField(), nullptr);
    EXPECT_TRUE(view.pathField()->browseAction()->isEnabled());
    auto* layout = qobject_cast<QVBoxLayout*>(parent.layout());
    ASSERT_NE(layout, nullptr);
    const int field = layout->indexOf(view.pathField());
    // Covers two cases: -1 when the field is not in the layout, and 0 when nothing stands above it
    // to be its label.
    ASSERT_GT(field, 0);
    auto* label = qobject_cast<QLabel*>(layout->itemAt(field - 1)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().isEmpty());
    // A typed absolute path names a local item.
    view.pathField()->field()->setText(QDir::homePath());
    EXPECT_EQ(view.pathField()->typedItem(), local(QDir::homePath()));
}

} // namespace
