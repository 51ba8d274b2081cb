/*
 * Exercises the file lists of the comparison chooser, first as plain containers and then through
 * the tables they create. A panel holds the items, and createControl adds one more table over the
 * same items, so a change to the panel has to show in every table it made. The rows' sizes arrive
 * later than the rows themselves, so tests that read them run the event loop with qWaitFor first.
 * Tests that need real files share a fixture with a temporary folder; the others use made-up
 * paths. The menu provider is global state, which the last test sets and clears again.
 */
#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/filemenusource.h>
#include <core/compare/choice/inputlistpanel.h>
#include <core/ui/actions/menumodelrenderer.h>

#include <core/services/failures/failures.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/localfiles.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/ui/resources/descriptorimages.h>
#include <core/ui/resources/resourcetools.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace Kelvane::Choice {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

// Builds count items with consecutive numbers, so numbered(100, 5) gives file100 to file104. Two
// calls with the same numbers give equal items, which lets the tests compare whole lists by value.
QList<Core::FileItem> numbered(int from, int count)
{
    QList<Core::FileItem> items;
    // A count of zero leaves the list empty.
    for (int i = from; i < from + count; ++i)
        items.append(LocalFileSystemScope::item(u"/nowhere/file"_s + QString::number(i)));
    return items;
}

TEST(FileListPanelTest, RecentListKeepsTheNewestFirstWithinItsLimit)
{
    LocalFileSystemScope local;
    RecentFileList recent;
    // These hundred items fill the list exactly to its limit, so the next addition has to push
    // something out.
    recent.addItems(numbered(0, 100), false);
    // The five new items go to the front in their own order, which makes 105. The last five,
    // file95 to file99, drop off, so file0 sits at index 5 and file94 is the last.
    recent.addItems(numbered(100, 5), false);
    const QList<Core::FileItem> items = recent.items();
    ASSERT_EQ(items.size(), 100);
    EXPECT_EQ(items.mid(0, 5), numbered(100, 5));
    EXPECT_EQ(items[5], numbered(0, 1)[0]);
    EXPECT_EQ(items.back(), numbered(94, 1)[0]);

    // An item already there moves to the front.
    recent.addItems(numbered(50, 1), false);
    EXPECT_EQ(recent.items().front(), numbered(50, 1)[0]);
    // Still 100: file50 left its old place when it moved, so nothing was pushed out for it.
    EXPECT_EQ(recent.items().size(), 100);

    // A plain list neither duplicates nor moves it.
    FileListPanel plain(numbered(0, 3));
    // Adds file1, file2 and file3 to a list of file0 to file2. Two are already there and keep
    // their places, so just file3 is appended.
    plain.addItems(numbered(1, 3), false);
    EXPECT_EQ(plain.items(), numbered(0, 4));
}

TEST(FileListPanelTest, AReadOnlyListRefusesEveryChange)
{
    // Each change throws instead of being ignored, even the removal of file0, which the list does
    // hold. The final size shows that none of the three calls took effect halfway.
    ReadOnlyFileList list(numbered(0, 2));
    EXPECT_THROW(list.addItems(numbered(5, 1), false), Core::IllegalArgument);
    EXPECT_THROW(list.clear(), Core::IllegalArgument);
    EXPECT_THROW(list.removeItems(numbered(0, 1)), Core::IllegalArgument);
    EXPECT_EQ(list.items().size(), 2);
}

TEST(FileListPanelTest, StylesSwitchTheirFeatures)
{
    // The features are looked up from the style alone, with no panel or widget built.
    EXPECT_EQ(FileListFeatures::of(FileListStyle::RECENT).menuContext, MenuContext::FILE_LIST);
    EXPECT_FALSE(FileListFeatures::of(FileListStyle::RECENT).acceptsDrops);
    EXPECT_FALSE(FileListFeatures::of(FileListStyle::TALLYLIST).clearsOnMouseExit);
    EXPECT_FALSE(FileListFeatures::of(FileListStyle::PICKER).handlesKeys);
    EXPECT_EQ(FileListFeatures::of(FileListStyle::INPUTS).menuContext, MenuContext::COMPARISON);
    // The menu context is optional: a style without a menu has no value here rather than a special
    // context.
    EXPECT_FALSE(FileListFeatures::of(FileListStyle::PLAIN).menuContext);
    // Adding or removing a style changes this count, so the number has to be updated together with
    // the enum.
    EXPECT_EQ(Core::enumValues<FileListStyle>().size(), 7u);
    EXPECT_EQ(Core::enumFromName<MenuContext>("EXPLORER"), MenuContext::EXPLORER);
}

TEST(FileListPanelTest, AnElidedPathKeepsItsLastSegment)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = u"/home/someone/projects/kelvane/a/very/deep/folder/report-final.txt"_s;
    // The width is taken from a sample text instead of a fixed number of pixels, so the test holds
    // for whatever font the application runs with. It leaves room for the last segment and a short
    // piece of the beginning.
    const int width = metrics.horizontalAdvance(u"/home/some.../report-final.txt"_s);
    // The path comes back in two parts: a head that is an unchanged prefix of it, and a tail made
    // of the dots and the last segment. Drawn one after the other, they must fit in the width.
    const auto [head, tail] = PathDelegate::elide(path, metrics, width);
    EXPECT_EQ(tail, u".../report-final.txt"_s);
    EXPECT_TRUE(path.startsWith(head));
    EXPECT_LT(metrics.horizontalAdvance(head) + metrics.horizontalAdvance(tail), width);
    // A path that fits is not cut: the whole of it comes back as the head.
    EXPECT_EQ(PathDelegate::elide(u"/a/b"_s, metrics, 1000).first, u"/a/b"_s);
}

// Gives a test real files in a temporary folder that is deleted with the fixture.
class FileListTableTest : public testing::Test
{
protected:
    // Creates or overwrites a file in the temporary folder and returns its full path. A failed
    // open marks the test as failed but does not stop it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when this object goes out of scope, so the bytes are on disk before
        // the caller uses the path.
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Declared before the folder, so it is constructed first and still there while the folder is
    // being removed.
    LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
};

TEST_F(FileListTableTest, RowsShowPendingThenTheirEntries)
{
    // One row for each outcome: a file of five bytes, an existing folder, and a path at which
    // nothing was created.
    const auto items
        = QList<Core::FileItem> {LocalFileSystemScope::item(write(u"a.txt"_s, "12345")),
                                 LocalFileSystemScope::item(m_folder.path()),
                                 LocalFileSystemScope::item(m_folder.filePath(u"gone"_s))};
    FileListPanel panel(items);
    QWidget window;
    panel.createControl(&window, FileListStyle::RECENT);
    auto* model = static_cast<FileListModel*>(panel.tables().front()->model());
    // Read before the event loop has run, so the entry of row 0 cannot have reached the table yet.
    EXPECT_EQ(model->index(0, FileListModel::SIZE).data().toString(), FileListModel::pendingText());
    // What a row shows while its entry is on its way: one ellipsis, not its UTF-8 bytes.
    EXPECT_EQ(FileListModel::pendingText(), QString(QChar(0x2026)));
    // Waits for all three rows, because the checks below read each of them and the order in which
    // they finish is not fixed. qWaitFor keeps processing events meanwhile, which lets the results
    // in.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return model->index(2, FileListModel::SIZE).data().toString()
            != FileListModel::pendingText()
            && model->index(0, FileListModel::SIZE).data().toString()
            != FileListModel::pendingText()
            && model->index(1, FileListModel::SIZE).data().toString()
            != FileListModel::pendingText();
    }));
    EXPECT_EQ(model->index(1, FileListModel::SIZE).data().toString(), FileListModel::folderText());
    EXPECT_EQ(model->index(2, FileListModel::SIZE).data().toString(),
              FileListModel::notAvailableText());
    EXPECT_EQ(model->index(0, FileListModel::PATH).data().toString(), items[0].path().innerText());
    EXPECT_TRUE(panel.entryFor(items[1])->isFolder());
    // A missing file still has an entry, one that says it does not exist. An item that is not in
    // the panel throws instead, as the next check shows.
    EXPECT_FALSE(panel.entryFor(items[2])->exists());
    EXPECT_THROW(panel.entryFor(numbered(0, 1)[0]), Core::IllegalArgument);

    // The images the user sees: the file system's own, and the file's type as the browser
    // shows it.
    const auto image = [model](int row, int column) {
        // QIcon has no comparison of its own, so icons are compared as images rendered at one
        // common size.
        return model->index(row, column)
            .data(Qt::DecorationRole)
            .value<QIcon>()
            .pixmap(16, 16)
            .toImage();
    };
    const auto same = [](const QIcon& icon) {
        return icon.pixmap(16, 16).toImage();
    };
    Ui::ResourceTools types;
    const auto local = Core::FileSystemDescriptor::find(items[0].path().typeAt(0));
    EXPECT_FALSE(image(0, FileListModel::FILE_SYSTEM).isNull());
    EXPECT_EQ(image(0, FileListModel::FILE_SYSTEM), same(Ui::DescriptorImages::icon(*local)));
    EXPECT_EQ(image(0, FileListModel::STATE), same(types.iconFor(false, u"a.txt"_s)));
    // The folder's real name differs from the one asked for here: for a folder the name makes no
    // difference to the icon.
    EXPECT_EQ(image(1, FileListModel::STATE), same(types.iconFor(true, u"any"_s)));
}

TEST_F(FileListTableTest, SizesReadAsEverywhereAndTheUsersVersionNamesNoFileSystem)
{
    // The user's unsaved version lives in a temporary file of the program's own, on no
    // file system; sizes are written as in every other list of the program.
    const Core::ResolvedFileItem snapshot(FileListModel::SNAPSHOT_TYPE + u"|a.txt"_s);
    // Two sizes far apart, 5 and 1000000 bytes, and the snapshot, which has no file behind it in
    // this test.
    const QList<Core::FileItem> items {
        LocalFileSystemScope::item(write(u"a.txt"_s, "12345")),
        LocalFileSystemScope::item(write(u"b.bin"_s, QByteArray(1000000, 'x'))), snapshot};
    FileListPanel panel(items);
    QWidget window;
    panel.createControl(&window, FileListStyle::PLAIN);
    auto* model = static_cast<FileListModel*>(panel.tables().front()->model());
    const auto shown = [model](int row, int column) {
        return model->index(row, column).data().toString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shown(0, FileListModel::SIZE) != FileListModel::pendingText()
            && shown(1, FileListModel::SIZE) != FileListModel::pendingText()
            && shown(2, FileListModel::SIZE) != FileListModel::pendingText();
    }));
    // The expected texts come from the shared formatter, so the test checks that the table uses it
    // and does not depend on how a size is worded.
    EXPECT_EQ(shown(0, FileListModel::SIZE), Ui::ResourceTools::formatByteSize(5));
    EXPECT_EQ(shown(1, FileListModel::SIZE), Ui::ResourceTools::formatByteSize(1000000));
    // The snapshot has to end up as a size of zero and not stay pending or read as unavailable.
    EXPECT_EQ(shown(2, FileListModel::SIZE), Ui::ResourceTools::formatByteSize(0));
    EXPECT_EQ(shown(2, FileListModel::FILE_SYSTEM), FileListModel::YOUR_VERSION_TEXT);
    EXPECT_EQ(shown(0, FileListModel::FILE_SYSTEM),
              shown(1, FileListModel::FILE_SYSTEM)); // the local file system's name
    EXPECT_NE(shown(0, FileListModel::FILE_SYSTEM), FileListModel::YOUR_VERSION_TEXT);
}

TEST_F(FileListTableTest, AnArchiveEntryNamesTheArchivesFileSystem)
{
    // Two bytes are enough, as the test never unpacks the file. The entry's path is the archive's
    // path text followed by a bar and the path inside it.
    const Core::FileItem archive = LocalFileSystemScope::item(write(u"share.zip"_s, "PK"));
    const Core::ResolvedFileItem entry(archive.path().text() + u"|doc/a.txt"_s);
    FileListPanel panel({archive, entry});
    QWidget window;
    panel.createControl(&window, FileListStyle::PLAIN);
    auto* model = static_cast<FileListModel*>(panel.tables().front()->model());
    const auto shown = [model](int row, int column) {
        return model->index(row, column).data().toString();
    };
    const auto local = Core::FileSystemDescriptor::find(archive.path().typeAt(0));
    // There is no wait before these checks: the file system's name has to be there at once, unlike
    // the sizes.
    EXPECT_EQ(shown(0, FileListModel::FILE_SYSTEM), local->name());
    EXPECT_EQ(shown(1, FileListModel::FILE_SYSTEM),
              Core::FileHandlerDescriptor::find(u"zip"_s)->name());
}

// A '%' of a local name showed doubled ("100%2525ABC.txt"), a name was cut at a backslash,
// and a line feed broke the row.
TEST_F(FileListTableTest, OddNamesShowAsTheDiskHasThemInTheRecentAndTheInputLists)
{
    // Pairs the raw bytes of a name on disk with the text a row must show. A percent sign, a bar
    // and a backslash stay as they are. A line feed becomes a visible arrow so the row keeps to
    // one line, and the lone byte E9, which is not valid UTF-8, becomes the replacement character.
    const struct
    {
        const char* onDisk;
        QString shown;
    } cases[] = {
        {"100%ABC.txt", u"100%ABC.txt"_s},
        {"100%25.txt", u"100%25.txt"_s},
        {"a|b.txt", u"a|b.txt"_s},
        {"back\\slash.txt", u"back\\slash.txt"_s},
        {"new\nline.txt", u"new\u21B5line.txt"_s},
        {"caf\xe9.txt", u"caf\uFFFD.txt"_s},
    };
    // Kept as bytes, because the names are appended to it before any decoding; going through
    // QString would lose the name that is not UTF-8.
    const QByteArray folder = QFile::encodeName(m_folder.path()) + '/';
    QList<Core::FileItem> items;
    for (const auto& c : cases) {
        // The bytes as they are: a name that is no UTF-8 too.
        const int made = ::creat(QByteArray(folder + c.onDisk).constData(), 0600);
        // Stops before a failed descriptor is passed to close.
        ASSERT_GE(made, 0) << c.onDisk;
        ::close(made);
        items.append(LocalFileSystemScope::item(Core::LocalFiles::decodeName(folder + c.onDisk)));
    }
    // The recent list as it is stored and read again: the stored texts are the paths' own.
    RecentFileList stored;
    stored.addItems(items, false);
    const QString path = m_folder.filePath(u"lists.txt"_s);
    {
        Core::StructuredWriter writer(path);
        stored.writeList(writer, u"recent"_s);
        // Closed before the reader opens the same path, so that it finds the complete list.
        writer.close();
    }
    RecentFileList recent;
    Core::StructuredReader reader(path);
    recent.readList(reader, u"recent"_s);
    reader.close();
    // Equal sizes show that no odd name was lost on the way or merged with another one.
    ASSERT_EQ(recent.items().size(), items.size());
    QWidget window;
    recent.createControl(&window, FileListStyle::RECENT);
    auto* recentModel = static_cast<FileListModel*>(recent.tables().front()->model());
    // The supplier of input records returns none.
    InputListPanel inputs(items, [] { return QList<Compare::InputRecord>(); });
    QTableView* inputTable = inputs.createTable(&window, FileListStyle::INPUTS);
    const QString shownFolder = QString::fromUtf8(folder);
    for (int i = 0; i < std::ssize(cases); ++i) {
        SCOPED_TRACE(cases[i].onDisk);
        // The row is looked up by item, not taken from the index, so the test does not depend on
        // the order of the stored list. A name changed by storing would not be found, and the
        // check below catches the -1 before it is used as a row.
        const int row = static_cast<int>(recent.items().indexOf(items[i]));
        ASSERT_GE(row, 0);
        EXPECT_EQ(recentModel->index(row, FileListModel::PATH).data().toString(),
                  shownFolder + cases[i].shown);
        EXPECT_EQ(recentModel->index(row, FileListModel::PATH).data(Qt::ToolTipRole).toString(),
                  shownFolder + cases[i].shown);
        // The inputs table keeps the order in which the items were given, so the index serves as
        // the row. Its text carries a prefix in front of the path.
        EXPECT_EQ(inputTable->model()->index(i, FileListModel::PATH).data().toString(),
                  InputListPanel::CLEAN_PREFIX + shownFolder + cases[i].shown);
    }
}

TEST_F(FileListTableTest, DeleteRemovesTheSelectionFromEveryTableAndCtrlASelectsAll)
{
    FileListPanel panel(numbered(0, 4));
    QWidget window;
    // Two tables over one panel, which tables() returns in the order they were created.
    panel.createControl(&window, FileListStyle::EDITABLE);
    panel.createControl(&window, FileListStyle::PICKER);
    QTableView* editable = panel.tables()[0];
    QTableView* picker = panel.tables()[1];

    // The picker handles no keys.
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(picker->selectionModel()->selectedRows().isEmpty());

    QTest::keyClick(editable, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editable->selectionModel()->selectedRows().size(), 4);
    // This replaces the selection in the editable table too: of the four rows just selected, file1
    // and file2 remain, and those are what Delete removes below.
    panel.selectItems(numbered(1, 2));
    // selectedItems reads the newest table, the picker.
    EXPECT_EQ(panel.selectedItems(), numbered(1, 2));
    QTest::keyClick(editable, Qt::Key_Delete);
    const QList<Core::FileItem> left = {numbered(0, 1)[0], numbered(3, 1)[0]};
    EXPECT_EQ(panel.items(), left);
    // The key went to the editable table, but the picker shows the same items and must lose the
    // rows as well.
    EXPECT_EQ(picker->model()->rowCount(), 2);
    EXPECT_EQ(editable->model()->rowCount(), 2);
    // A key without a function leaves the items alone.
    QTest::keyClick(editable, Qt::Key_X);
    EXPECT_EQ(panel.items(), left);
}

TEST_F(FileListTableTest, ItemsAddedFromAnotherThreadReachTheTables)
{
    FileListPanel panel;
    QWidget window;
    panel.createControl(&window, FileListStyle::TALLYLIST);
    std::thread link([&] { panel.addItems(numbered(0, 3), false); });
    // The join blocks the UI thread, so addItems must return without waiting for it; otherwise the
    // test would hang here. The wait below then runs the event loop until the rows are in the
    // table.
    link.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.tables().front()->model()->rowCount() == 3; }));
}

TEST_F(FileListTableTest, AFileListTableOffersTheProvidersMenuForItsSelection)
{
    QList<MenuContext> contexts;
    QList<QList<Core::FileItem>> asked;
    // Records what it is asked and offers no menus, since the test is about the question and not
    // the answer.
    FileMenuSource::setProvider({[&](MenuContext context, const QList<Core::FileItem>& items) {
                                     contexts.append(context);
                                     asked.append(items);
                                     std::vector<std::unique_ptr<Link::MenuModel>> models;
                                     return models;
                                 },
                                 {}});
    FileListPanel panel(numbered(0, 3));
    QWidget window;
    panel.createControl(&window, FileListStyle::RECENT);
    panel.createControl(&window, FileListStyle::PICKER); // no menu
    panel.selectItems(numbered(1, 1));
    auto* renderer = panel.tables()[0]->findChild<Ui::MenuModelRenderer*>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(panel.tables()[1]->findChild<Ui::MenuModelRenderer*>(), nullptr);
    // Builds the menu without showing it. The provider is asked during this call, so it can be
    // taken out right after.
    renderer->rebuildMenu();
    // The provider refers to the two local lists, so it is removed before one of the checks below
    // can leave the test.
    FileMenuSource::setProvider({});
    // Exactly one question, with the context of the RECENT style and just the selected item of the
    // three.
    ASSERT_EQ(contexts, QList<MenuContext> {MenuContext::FILE_LIST});
    EXPECT_EQ(asked.front(), numbered(1, 1));
}

} // namespace
} // namespace Kelvane::Choice
