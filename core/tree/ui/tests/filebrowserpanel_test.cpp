/*
 * Tests the file browser panel as a whole, with its table, folder tree, location bar and history,
 * on two test file systems and the local one. Each test creates its own panel and lets the event
 * loop run until the listing or its failure has come in, because folders are listed
 * asynchronously. Conditions that come true later are polled, while fixed waits serve to show that
 * something does not happen. Where a test needs a real, slow listing it clears the shared resolver
 * first, as remembered contents could answer at once.
 */
#include "testfilesystem.h"

#include <core/tree/ui/filebrowserpanel.h>
#include <core/tree/ui/filetablepanel.h>
#include <core/tree/ui/foldertreepanel.h>
#include <core/tree/ui/locationbar.h>
#include <core/tree/ui/pathcompletionpopup.h>

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/historyactions.h>
#include <core/ui/resources/resourcetools.h>
#include <core/ui/work/fileworker.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Testing::FileSystemsScope;
using Testing::TestFileSystem;

// Takes a path within the test file system: "a/b" becomes the item path "test|a/b".
Core::FileItem testItem(const QString& inner)
{
    return Core::FileItem(Core::ItemPath(u"test|"_s + inner));
}

// Keeps the event loop running while it polls, so queued results can arrive. After ten seconds it
// gives up and returns false, which is why callers assert on the result.
bool settle(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

// Keeps the order of the rows, so comparing with a list checks the sorting too.
QStringList names(const FileTablePanel& table)
{
    QStringList result;
    for (int row = 0; row < table.model()->size(); ++row)
        result.append(table.model()->row(row).name);
    return result;
}

/// Records what a browser announces.
class Recorder : public BrowserListener
{
public:
    void folderChanged(const Core::FileItem& folder) override
    {
        events.append(u"folder "_s + folder.path().text());
    }
    void fileSystemChanged(const QString& id) override { events.append(u"fs "_s + id); }
    // Both kinds of event share one list, so that a test can check their order and not just that
    // they came.
    QStringList events;
};

// GoogleTest makes a new fixture for each test, so folders, delays and failures set on these file
// systems do not carry over to the next test.
class FileBrowserTest : public testing::Test
{
protected:
    FileBrowserTest()
        : m_test(std::make_shared<TestFileSystem>())
        , m_other(std::make_shared<TestFileSystem>(u"other"_s))
        , m_local(std::make_shared<LocalFileSystemType>())
        , m_scope({m_local, m_test, m_other})
        , m_loader(&m_host, Ui::FileWorker::create(&m_host))
    {
        for (const QString& folder : {u"a"_s, u"a/b"_s, u"a/b/c"_s, u"a/d"_s, u"e"_s})
            m_test->putFolder(folder);
        // The two sizes lie on either side of the step between units: 999 bytes show as "999 b",
        // 1000 bytes as "1.0 KB".
        m_test->putFile(u"a/x.txt"_s, QByteArray(999, 'x'));
        m_test->putFile(u"a/y.txt"_s, QByteArray(1000, 'y'));
        m_other->putFolder(u"z"_s);
    }

    // The panel is a child of m_host but owned by the returned pointer. It goes at the end of the
    // test body, before the fixture's host, and a deleted child leaves its parent, so it is not
    // deleted twice.
    std::unique_ptr<FileBrowserPanel>
    browser(const Core::FileItem& start,
            Core::ChooserItemKind kind = Core::ChooserItemKind::ANY_KIND,
            Core::ChooserSelection selection = Core::ChooserSelection::MULTIPLE)
    {
        auto panel = std::make_unique<FileBrowserPanel>(&m_host, selection, kind, m_loader, start);
        panel->resize(700, 400);
        return panel;
    }

    // The current folder changes at once but the table is filled later, so both have to match.
    // Comparing the path of the contents keeps the previous folder's listing from passing for the
    // new one; before the first listing there are no contents, hence the null test.
    bool shows(const FileBrowserPanel& panel, const Core::FileItem& folder)
    {
        return settle([&] {
            return panel.currentFolder() == folder && panel.fileTable()->contents()
                && panel.fileTable()->contents()->path() == folder.path();
        });
    }

    std::shared_ptr<TestFileSystem> m_test;
    std::shared_ptr<TestFileSystem> m_other;
    std::shared_ptr<LocalFileSystemType> m_local;
    // Declared after the file systems because it is built from them, in the order local, test,
    // other. The menu tests count on that order: entry 1 is the test file system and entry 2 the
    // other one.
    FileSystemsScope m_scope;
    // Has to stand before m_loader, whose initializer takes its address; in reverse order, the
    // loader is also destroyed first.
    QWidget m_host;
    Core::ItemNotifier m_loader;
};

/// The image an icon shows at the size of the expected image, comparable pixel by pixel.
QImage shown(const QIcon& icon, const QImage& like)
{
    // QImage treats images of different formats as unequal, so this converts to the format that
    // the expected images are converted to as well.
    return icon.pixmap(like.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(FileBrowserTest, TheFileSystemMenuShowsEachFileSystemsImage)
{
    const QImage localDisk
        = QImage(u":/kelvane/core/images/"_s + QLatin1String(FileSystemsScope::LOCAL_ICON))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage testDisk
        = QImage(u":/kelvane/core/images/"_s + QLatin1String(FileSystemsScope::TEST_ICON))
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Two null images compare equal, so without these checks a missing resource could let the
    // comparisons below succeed.
    ASSERT_FALSE(localDisk.isNull()) << "the browser ships the local disk's icon";
    ASSERT_FALSE(testDisk.isNull());

    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    const QList<QAction*> entries = panel->locationBar()->fileSystemMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    for (QAction* entry : entries) {
        SCOPED_TRACE(entry->data().toString().toStdString());
        // An entry carries the id of its file system as data. Both test file systems are expected
        // to show the same image, so every id but the local one maps to the test disk.
        const QImage& expected
            = entry->data().toString() == LocalFileSystemType::ID ? localDisk : testDisk;
        EXPECT_EQ(shown(entry->icon(), expected), expected);
    }
    // The button shows the image of the file system shown.
    EXPECT_EQ(shown(panel->locationBar()->fileSystemButton()->icon(), testDisk), testDisk);
    panel->showFolder(true, Core::FileItem(LocalFileSystemType::localItemPath(QDir::homePath())));
    // Waits for the button's text to change, so that the icon is read after the switch to the
    // local file system.
    ASSERT_TRUE(settle(
        [&] { return panel->locationBar()->fileSystemButton()->text() == m_local->name(); }));
    EXPECT_EQ(shown(panel->locationBar()->fileSystemButton()->icon(), localDisk), localDisk);
}

TEST_F(FileBrowserTest, AStartFolderListsSubFoldersThenFilesWithDetailsFilledLater)
{
    m_test->delayMs = 50;
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    FileTablePanel& table = *panel->fileTable();
    EXPECT_EQ(names(table), (QStringList {u"b"_s, u"d"_s, u"x.txt"_s, u"y.txt"_s}));
    // Row 2 is x.txt, after the folders "b" and "d". The names come with the listing, but a file's
    // size needs its entry, which arrives later; until then the cell shows the placeholder.
    const QModelIndex size = table.model()->index(2, FileTableModel::SIZE);
    ASSERT_TRUE(settle([&] { return table.model()->row(3).entry != nullptr; }));
    ASSERT_TRUE(settle([&] { return size.data().toString() != FileTableModel::PLACEHOLDER; }));
    EXPECT_EQ(size.data().toString(), u"999 b"_s);
    EXPECT_EQ(table.model()->index(3, FileTableModel::SIZE).data().toString(), u"1.0 KB"_s);
    EXPECT_EQ(table.model()->index(0, FileTableModel::SIZE).data().toString(),
              FileTableModel::FOLDER_TEXT);
    // The field leaves out the file system's id and ends a folder with a separator.
    EXPECT_EQ(panel->locationBar()->field()->text(), u"a/"_s);
}

/// What the file table shows of its rows, by the name the user reads.
struct ShownRow
{
    QString size;
    QString toolTip;
};

// Reads the cells as the view would, so the keys are displayed texts. Two rows that read the same
// would collapse into one, and the caller's count would then fall short.
QHash<QString, ShownRow> shownRows(const FileTablePanel& table)
{
    QHash<QString, ShownRow> rows;
    const FileTableModel& model = *table.model();
    for (int row = 0; row < model.size(); ++row) {
        rows.insert(model.index(row, FileTableModel::NAME).data().toString(),
                    {model.index(row, FileTableModel::SIZE).data().toString(),
                     model.index(row, FileTableModel::NAME).data(Qt::ToolTipRole).toString()});
    }
    return rows;
}

// A '%' of a local name once showed as "%25", a name was cut at a backslash and at a line
// feed; special entries showed as empty files without a word.
TEST_F(FileBrowserTest, NamesShowAsTheDiskHasThemAndSpecialEntriesSayWhatTheyAre)
{
    QTemporaryDir dir;
    // mkfifo() and symlink() take bytes, so the folder is kept encoded; the lambda below turns the
    // same bytes back into a string for Qt.
    const QByteArray at = QFile::encodeName(dir.path()) + '/';
    const auto path = [&](const char* name) {
        return QString::fromUtf8(at + name);
    };
    // These names look percent-encoded on purpose. Decoding "100%25.txt" would give "100%.txt",
    // and encoding it would give "100%2525.txt", so a stray step in either direction changes the
    // shown text.
    for (const char* file : {"100%ABC.txt", "100%25.txt", "back\\slash.txt", "new\nline.txt"})
        ASSERT_TRUE(QFile(path(file)).open(QIODevice::WriteOnly)) << file;
    for (const char* folder : {"50%AB", "back\\slash"})
        ASSERT_TRUE(QDir().mkdir(path(folder))) << folder;
    // A pipe, a link to a missing name and two links that point at each other: following them
    // leads to no regular file and no folder. The link targets are relative, so they are looked up
    // inside the temporary folder.
    ASSERT_EQ(::mkfifo(QByteArray(at + "fifo").constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", QByteArray(at + "dangling").constData()), 0);
    ASSERT_EQ(::symlink("loop-b", QByteArray(at + "loop-a").constData()), 0);
    ASSERT_EQ(::symlink("loop-a", QByteArray(at + "loop-b").constData()), 0);
    const Core::FileItem folder(LocalFileSystemType::localItemPath(dir.path()));
    auto panel = browser(folder);
    ASSERT_TRUE(shows(*panel, folder));
    FileTablePanel& table = *panel->fileTable();
    // Sizes and tool tips depend on the entries, which arrive after the names, so every row must
    // have its entry before the table is read.
    ASSERT_TRUE(settle([&] {
        for (int row = 0; row < table.model()->size(); ++row) {
            if (!table.model()->row(row).entry)
                return false;
        }
        return true;
    }));
    const QHash<QString, ShownRow> rows = shownRows(table);
    // The expected texts keep '%' and backslash as they are, while a line feed turns into the
    // visible sign U+21B5 so that the name stays on one line. Broken links share the size text of
    // the pipe but have a tip of their own.
    const struct
    {
        QString name;
        QString size;
        QString toolTip;
    } cases[] = {
        {u"100%ABC.txt"_s, Ui::ResourceTools::formatByteSize(0), QString()},
        {u"100%25.txt"_s, Ui::ResourceTools::formatByteSize(0), QString()},
        {u"back\\slash.txt"_s, Ui::ResourceTools::formatByteSize(0), QString()},
        {u"new\u21B5line.txt"_s, Ui::ResourceTools::formatByteSize(0), QString()},
        {u"50%AB"_s, FileTableModel::FOLDER_TEXT, QString()},
        {u"back\\slash"_s, FileTableModel::FOLDER_TEXT, QString()},
        {u"fifo"_s, FileTableModel::SPECIAL_TEXT, FileTableModel::SPECIAL_TIP},
        {u"dangling"_s, FileTableModel::SPECIAL_TEXT, FileTableModel::SPECIAL_LINK_TIP},
        {u"loop-a"_s, FileTableModel::SPECIAL_TEXT, FileTableModel::SPECIAL_LINK_TIP},
    };
    // The folder holds ten entries and there are nine cases: "loop-b" has none, being the mirror
    // image of "loop-a". An entry that was dropped or shown twice under one name changes the
    // count.
    EXPECT_EQ(rows.size(), std::ssize(cases) + 1) << rows.keys().join(u" ; "_s).toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(rows.contains(c.name)) << rows.keys().join(u" ; "_s).toStdString();
        EXPECT_EQ(rows[c.name].size, c.size);
        EXPECT_EQ(rows[c.name].toolTip, c.toolTip);
    }
    // The folder tree names the folders in the same words.
    QTreeWidget* tree = panel->folderTree()->tree();
    // The temporary folder lies several levels down, so the search is recursive, and it is
    // repeated until the listing has filled that level of the tree.
    ASSERT_TRUE(settle([&] {
        return !tree->findItems(u"50%AB"_s, Qt::MatchExactly | Qt::MatchRecursive).isEmpty()
            && !tree->findItems(u"back\\slash"_s, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }));
}

TEST_F(FileBrowserTest, HistoryGoesBackAndANewStepDropsTheForwardOnes)
{
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    LocationBar& bar = *panel->locationBar();
    EXPECT_FALSE(bar.backAction()->isEnabled());
    // The folder already shown adds nothing.
    panel->showFolder(true, testItem(u"a"_s));
    // The start folder is not a step either: the count is still 0, which is why going back was
    // disabled above.
    EXPECT_EQ(panel->history().commandCount(), 0);

    panel->showFolder(true, testItem(u"a/b"_s));
    panel->showFolder(true, testItem(u"a/b/c"_s));
    panel->showFolder(true, testItem(u"e"_s));
    EXPECT_EQ(panel->history().commandCount(), 3);
    // The current folder changes within the call and only its listing comes later, so these checks
    // need no waiting.
    bar.backAction()->trigger();
    EXPECT_EQ(panel->currentFolder(), testItem(u"a/b/c"_s));
    bar.backAction()->trigger();
    EXPECT_EQ(panel->currentFolder(), testItem(u"a/b"_s));
    EXPECT_TRUE(bar.forwardAction()->isEnabled());
    bar.forwardAction()->trigger();
    EXPECT_EQ(panel->currentFolder(), testItem(u"a/b/c"_s));

    // Two back and one forward leave two steps done and the one to "e" ahead. The new step drops
    // that one and adds itself, so the count is 2 + 1 = 3 again.
    panel->showFolder(true, testItem(u"a/d"_s));
    EXPECT_FALSE(bar.forwardAction()->isEnabled());
    EXPECT_EQ(panel->history().commandCount(), 3);
    // Up leads to the parent and not to the previous folder: from "a/d", going back would show
    // "a/b/c".
    bar.upAction()->trigger();
    EXPECT_EQ(panel->currentFolder(), testItem(u"a"_s));
}

TEST_F(FileBrowserTest, ATypedFilePathShowsItsFolderWithTheFileSelected)
{
    auto panel = browser(testItem(u"e"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"e"_s)));
    QLineEdit* field = panel->locationBar()->field();
    // The text has no file system id, so it is read within the file system shown and names
    // "test|a/y.txt".
    field->setText(u"a/y.txt"_s);
    // With the list out of the way, Enter acts on the text of the field and cannot be taken by a
    // completion row.
    panel->locationBar()->completion()->hide();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    // The file can only be selected once its row exists, so the selection gets a wait of its own
    // after the folder.
    ASSERT_TRUE(settle([&] { return !panel->selectedItems().isEmpty(); }));
    EXPECT_EQ(panel->selectedItems(), QList<Core::FileItem> {testItem(u"a/y.txt"_s)});
}

TEST_F(FileBrowserTest, EnterAfterATypedSeparatorGoesToThatFolder)
{
    auto panel = browser(testItem(u"e"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"e"_s)));
    // Keyboard focus needs a visible, active window; this is the one test that shows the host.
    m_host.resize(700, 400);
    m_host.show();
    QApplication::setActiveWindow(&m_host);
    QLineEdit* field = panel->locationBar()->field();
    field->setFocus();
    ASSERT_TRUE(settle([&] { return field->hasFocus(); }));
    field->clear();
    // Types key by key into an emptied field, as a user would, so that the completion list opens
    // by itself instead of being opened by the test.
    QTest::keyClicks(field, u"a/"_s);
    PathCompletionPopup& list = *panel->locationBar()->completion();
    ASSERT_TRUE(settle([&] { return list.isShowing() && list.rowCount() > 0; }));
    ASSERT_EQ(list.labelOf(list.elementAt(0)), u"b/"_s);
    // Enter takes the folder typed, not a row: no row is highlighted as if it would.
    EXPECT_EQ(list.selectedRow(), -1);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    EXPECT_EQ(field->text(), u"a/"_s);
}

TEST_F(FileBrowserTest, UpFromTheLocalRootFolderShowsTheRootWhereUpIsDisabled)
{
    const Core::FileItem slash(LocalFileSystemType::localItemPath(u"/"_s));
    auto panel = browser(slash);
    ASSERT_TRUE(shows(*panel, slash));
    EXPECT_EQ(panel->locationBar()->field()->text(), u"/"_s);
    EXPECT_TRUE(names(*panel->fileTable()).contains(u"usr"_s));
    QAction* up = panel->locationBar()->upAction();
    ASSERT_TRUE(up->isEnabled());
    up->trigger();
    // The path after "|" is empty here: this is the level above "/", and "/" is its single child.
    // Going up from "/" therefore works once, and then the field is empty and there is no parent
    // left.
    const Core::FileItem root(Core::ItemPath(u"local|"_s));
    ASSERT_TRUE(shows(*panel, root));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(panel->locationBar()->field()->text(), QString());
    EXPECT_EQ(panel->fileTable()->model()->size(), 1);
    EXPECT_EQ(panel->fileTable()->model()->row(0).name, u"/"_s);
    // The tree's top row is "/" too, and the root selects no row.
    ASSERT_TRUE(settle([&] { return panel->folderTree()->tree()->topLevelItemCount() == 1; }));
    EXPECT_EQ(panel->folderTree()->tree()->topLevelItem(0)->text(0), u"/"_s);
    EXPECT_TRUE(panel->folderTree()->tree()->selectedItems().isEmpty());
}

TEST_F(FileBrowserTest, AnotherFileSystemIsAnnouncedBeforeItsFolder)
{
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    Recorder recorder;
    panel->addBrowserListener(&recorder);
    panel->showFolder(true, Core::FileItem(Core::ItemPath(u"other|z"_s)));
    panel->showFolder(true, Core::FileItem(Core::ItemPath(u"other|"_s)));
    // The recorder is declared after the panel and so destroyed before it; left registered, the
    // panel would hold a dangling pointer.
    panel->removeBrowserListener(&recorder);
    // Two moves give three events: the first crosses into another file system, the second stays
    // there and announces just the folder. Nothing is waited for, so the events have to come
    // during the showFolder() calls.
    EXPECT_EQ(recorder.events,
              (QStringList {u"fs other"_s, u"folder other|z"_s, u"folder other|"_s}));
    EXPECT_EQ(panel->locationBar()->fileSystemButton()->text(), u"Test disk other"_s);
}

TEST_F(FileBrowserTest, TheFileSystemMenuShowsARootAndDisablesWhatCannotBeBrowsed)
{
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    const QList<QAction*> entries = panel->locationBar()->fileSystemMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[1]->isChecked());
    panel->locationBar()->enableFileSystems();
    for (QAction* entry : entries)
        EXPECT_TRUE(entry->isEnabled()); // all three can be browsed
    // Choosing a file system goes to its root, here "other|", whose only child is the folder "z".
    entries[2]->trigger();
    ASSERT_TRUE(shows(*panel, Core::FileItem(Core::ItemPath(u"other|"_s))));
    EXPECT_EQ(names(*panel->fileTable()), QStringList {u"z"_s});
}

TEST_F(FileBrowserTest, ANewerFolderCancelsTheOlderListingAndLateEntriesAreIgnored)
{
    // Fifty files make the listing of "e" easy to tell from the four rows of "a", and their
    // entries may still be on the way when the test leaves "e" again.
    for (int i = 0; i < 50; ++i)
        m_test->putFile(u"e/f"_s + QString::number(i));
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    QStringList shown;
    // Connected after the first listing has been shown, so that "a" is not recorded.
    QObject::connect(panel->fileTable(), &FileTablePanel::contentsShown,
                     [&](const std::shared_ptr<const Core::FolderContents>& contents) {
                         shown.append(contents->path()->text());
                     });
    // Remembered contents would come back without the delay, and the two requests below would no
    // longer overlap.
    Core::FileResolver::instance().clear();
    m_test->delayMs = 300;
    panel->showFolder(true, testItem(u"a/b"_s));
    // Follows at once, while the listing of "a/b" is still held up by the 300 ms delay.
    panel->showFolder(true, testItem(u"e"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"e"_s)));
    // Longer than the delay, so a listing of "a/b" that had not been dropped would have shown up
    // by now.
    QTest::qWait(400);
    EXPECT_EQ(shown, QStringList {u"test|e"_s});
    EXPECT_EQ(panel->fileTable()->model()->size(), 50);
    // Rows of the folder now shown never take entries meant for another folder.
    panel->showFolder(true, testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    ASSERT_TRUE(settle([&] { return panel->fileTable()->model()->size() == 4; }));
    QTest::qWait(100);
    const FileTableModel& rows = *panel->fileTable()->model();
    EXPECT_EQ(names(*panel->fileTable()), (QStringList {u"b"_s, u"d"_s, u"x.txt"_s, u"y.txt"_s}));
    for (int row = 0; row < rows.size(); ++row) {
        const auto& entry = rows.row(row).entry;
        // Entries may still be missing at this point, and that is allowed; one that has arrived
        // must belong to the row's own name in "a".
        if (entry && entry->path()) {
            EXPECT_EQ(*entry->path(), testItem(u"a/"_s + rows.row(row).name).path());
        }
    }
}

TEST_F(FileBrowserTest, AFailedListingShowsItsMessageNotAnEmptyFolder)
{
    // Must be set before the panel is created, since creating it already asks for the listing.
    m_test->failListing(u"a/b"_s);
    auto panel = browser(testItem(u"a/b"_s));
    ASSERT_TRUE(settle([&] { return !panel->fileTable()->failure().isEmpty(); }));
    EXPECT_TRUE(panel->fileTable()->failure().contains(u"permission denied"_s));
    EXPECT_EQ(panel->fileTable()->model()->size(), 0);
    // In the tree the row of the folder shows it as its only child.
    QTreeWidgetItem* row = panel->folderTree()->findItem(testItem(u"a/b"_s));
    ASSERT_NE(row, nullptr);
    // The tree may get the failure later than the table does, so it is waited for separately.
    ASSERT_TRUE(settle([&] {
        return row->childCount() == 1 && row->child(0)->text(0).contains(u"permission denied"_s);
    }));
}

TEST_F(FileBrowserTest, WithFoldersAndSingleOnlyTheFirstFolderStaysSelected)
{
    auto panel = browser(testItem(u"a"_s), Core::ChooserItemKind::FOLDER_KIND,
                         Core::ChooserSelection::SINGLE);
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    QTableView* view = panel->fileTable()->table();
    // Selects "b", "d" and both files. The kind rules out the files and the single selection keeps
    // the first of the two folders, so "a/b" is left.
    view->selectAll();
    EXPECT_EQ(panel->selectedItems(), QList<Core::FileItem> {testItem(u"a/b"_s)});
    panel->fileTable()->selectByName(u"x.txt"_s); // a file: not admitted
    EXPECT_EQ(panel->selectedItems(), QList<Core::FileItem> {testItem(u"a/b"_s)});

    // The same gesture with the default multiple selection: the folders are ruled out and both
    // files stay.
    auto files = browser(testItem(u"a"_s), Core::ChooserItemKind::FILE_KIND);
    ASSERT_TRUE(shows(*files, testItem(u"a"_s)));
    files->fileTable()->table()->selectAll();
    EXPECT_EQ(files->selectedItems(),
              (QList<Core::FileItem> {testItem(u"a/x.txt"_s), testItem(u"a/y.txt"_s)}));
}

TEST_F(FileBrowserTest, RefillingTheSameFolderKeepsTheSelectionOfWhatIsStillThere)
{
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    panel->fileTable()->setSelectedItems({testItem(u"a/d"_s), testItem(u"a/y.txt"_s)});
    m_test->removeFolder(u"a/d"_s);
    // Otherwise listing() could return remembered contents that still include "d", and nothing
    // would have changed.
    Core::FileResolver::instance().clear();
    const auto fresh = testItem(u"a"_s).listing();
    panel->fileTable()->setContents(fresh);
    // Of the two selected items "d" is missing from the new listing, so just y.txt stays selected.
    EXPECT_EQ(panel->selectedItems(), QList<Core::FileItem> {testItem(u"a/y.txt"_s)});
}

TEST_F(FileBrowserTest, DoubleClickingAFolderShowsItAndAFileFiresTheDefaultSelection)
{
    auto panel = browser(testItem(u"a"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a"_s)));
    int defaults = 0;
    QObject::connect(panel.get(), &FileBrowserPanel::defaultSelected, [&] { ++defaults; });
    QTableView* view = panel->fileTable()->table();
    // Emitting the view's signal directly stands in for the mouse and needs neither a shown window
    // nor a cell position. Row 2 is x.txt, the first row after the two folders.
    Q_EMIT view->doubleClicked(view->model()->index(2, FileTableModel::NAME));
    EXPECT_EQ(defaults, 1);
    // Row 0 is the folder "b": the panel moves into it at once.
    Q_EMIT view->doubleClicked(view->model()->index(0, FileTableModel::NAME));
    EXPECT_EQ(panel->currentFolder(), testItem(u"a/b"_s));
}

// Adds nothing to the fixture; a suite name of its own lets the tree tests be run as a group.
class FolderTreeTest : public FileBrowserTest
{
};

TEST_F(FolderTreeTest, ADeepFolderExpandsItsAncestorsAndAMergeKeepsWhatStays)
{
    auto panel = browser(testItem(u"a/b/c"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"a/b/c"_s)));
    FolderTreePanel& tree = *panel->folderTree();
    QTreeWidgetItem* a = tree.findItem(testItem(u"a"_s));
    QTreeWidgetItem* b = tree.findItem(testItem(u"a/b"_s));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(b->isExpanded());
    // The siblings off the path, "d" next to "b" and "e" next to "a", may come later than the rows
    // leading to the current folder, so the full counts are waited for.
    ASSERT_TRUE(
        settle([&] { return a->childCount() == 2 && tree.tree()->topLevelItemCount() == 2; }));
    EXPECT_EQ(tree.tree()->currentItem(), tree.findItem(testItem(u"a/b/c"_s)));

    // "d" is renamed "d2" and "a0" comes: the rest keep their rows, children and expansion.
    tree.mergeChildren({testItem(u"a/a0"_s), testItem(u"a/b"_s), testItem(u"a/d2"_s)}, a);
    ASSERT_EQ(a->childCount(), 3);
    EXPECT_EQ(a->child(0)->text(0), u"a0"_s);
    // Compares pointers: the row must be the same object, not an equal new one, because its
    // children and its expanded state hang on it.
    EXPECT_EQ(a->child(1), b);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(a->child(2)->text(0), u"d2"_s);
    // A removed row must also be gone for findItem(), which would otherwise hand out a deleted
    // item.
    EXPECT_EQ(tree.findItem(testItem(u"a/d"_s)), nullptr);
    EXPECT_NE(tree.findItem(testItem(u"a/d2"_s)), nullptr);
}

TEST_F(FolderTreeTest, AListingForARowThatIsGoneChangesNothing)
{
    auto panel = browser(testItem(u"e"_s));
    ASSERT_TRUE(shows(*panel, testItem(u"e"_s)));
    FolderTreePanel& tree = *panel->folderTree();
    ASSERT_TRUE(settle([&] { return tree.tree()->topLevelItemCount() == 2; }));
    // Set once both top rows are there. Together with the cleared resolver it makes the next
    // listing slow enough to outlast its row.
    m_test->delayMs = 200;
    Core::FileResolver::instance().clear();
    QTreeWidgetItem* a = tree.findItem(testItem(u"a"_s));
    tree.loadChildren(testItem(u"a"_s), a);
    // A null parent means the top level. Only "e" is in the list, so the row of "a" is deleted
    // while its listing is under way, and the pointer must not be used from here on.
    tree.mergeChildren({testItem(u"e"_s)}, nullptr); // the row of "a" goes
    EXPECT_EQ(tree.findItem(testItem(u"a"_s)), nullptr);
    // Twice the delay, so the late listing has come back and could have added rows if it were
    // still heeded.
    QTest::qWait(400);
    EXPECT_EQ(tree.tree()->topLevelItemCount(), 1);
}

TEST_F(FolderTreeTest, AFileSystemWithoutFoldersShowsAnEmptyTree)
{
    auto panel = browser(Core::FileItem(Core::ItemPath(u"other|z"_s)));
    ASSERT_TRUE(shows(*panel, Core::FileItem(Core::ItemPath(u"other|z"_s))));
    ASSERT_TRUE(settle([&] { return panel->folderTree()->tree()->topLevelItemCount() == 1; }));
    // The item "other|z" has the root "other|" as its parent, so value() finds one. The top rows
    // are the root's children and the root has no row of its own, so showing it must leave nothing
    // selected.
    panel->showFolder(true, Core::FileItem(Core::ItemPath(u"other|z"_s)).parent().value());
    EXPECT_TRUE(panel->folderTree()->tree()->selectedItems().isEmpty());
}

} // namespace
} // namespace Kelvane::Tree
