/*
 * Tests dropping files on file lists, first as plain index arithmetic and then through the adapter
 * attached to a real table. In a drop, the row under the cursor and the place within it become an
 * index, and reordered() builds the new list from that index. Most tests write a list as a string
 * with one letter for each item, which list() and letters() convert back and forth. Table tests
 * depend on static state, the panel hooks and the panel a drag started from, which the fixture
 * sets up and clears.
 */
#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/itemtransfer.h>

#include <core/services/vfs/fileentry.h>
#include <core/ui/actions/dragsupport.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

namespace Kelvane::Choice {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

// Nothing exists at these paths; the tests need only items that differ in their last name.
Core::FileItem named(QChar letter)
{
    return LocalFileSystemScope::item(u"/list/"_s + letter);
}

QList<Core::FileItem> list(const QString& letters)
{
    QList<Core::FileItem> items;
    for (const QChar letter : letters)
        items.append(named(letter));
    return items;
}

// Undoes list(): "be" becomes /list/b and /list/e, and their names read "be" again.
QString letters(const QList<Core::FileItem>& items)
{
    QString text;
    for (const Core::FileItem& item : items)
        text += item.path().name();
    return text;
}

struct MoveCase
{
    const char* label;
    QString list;
    QString dragged;
    std::optional<int> row; // the list row under the cursor
    DropPlace place;
    QString expected;
};

// GoogleTest prints a failing parameter through this operator; without it the raw bytes of the
// struct would appear.
std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << c.label;
}

class FileDropMoves : public testing::TestWithParam<MoveCase>
{
};

TEST_P(FileDropMoves, NoRowIsLostAndTheDraggedKeepTheirOrder)
{
    const MoveCase& c = GetParam();
    const QList<Core::FileItem> before = list(c.list);
    const QList<Core::FileItem> dragged = list(c.dragged);
    const int index = FileDragAndDrop::dropIndex(before, dragged, c.row, c.place);
    // -1 means that there is no place for the drop, so the index must be checked before
    // reordered() gets it.
    ASSERT_GE(index, 0);
    const QList<Core::FileItem> after = FileDragAndDrop::reordered(before, dragged, index);
    EXPECT_EQ(letters(after), c.expected);
    EXPECT_EQ(after.size(), before.size());
}

// Rows count from 0. Dropping on a row goes before it when the dragged rows come from below, and
// after it when they come from above: "cd" on row 1 of "abcde" gives "acdbe", while "ab" on row 3
// gives "cdabe". If the target is itself dragged, the first later row that stays is used: "bd"
// before row 3 (d) goes before e and gives "acbde". The dragged rows land in the order of the
// drag, so "db" stays "db".
INSTANTIATE_TEST_SUITE_P(
    Table, FileDropMoves,
    testing::Values(
        MoveCase {"TwoRowsOntoTheRowAbove", u"abcde"_s, u"cd"_s, 1, DropPlace::ON, u"acdbe"_s},
        MoveCase {"TwoRowsOntoARowBelow", u"abcde"_s, u"ab"_s, 3, DropPlace::ON, u"cdabe"_s},
        MoveCase {"BelowTheLastRow", u"abcde"_s, u"bc"_s, std::nullopt, DropPlace::ON, u"adebc"_s},
        // The anchor of the Part's walk would be a dragged row: b lands before c, c then
        // has no place. The first row after it that stays is the anchor.
        MoveCase {"BeforeADraggedRowThatIsNotTheFirst", u"abcde"_s, u"bd"_s, 3, DropPlace::BEFORE,
                  u"acbde"_s},
        MoveCase {"OntoADraggedRow", u"abcde"_s, u"bcd"_s, 2, DropPlace::ON, u"abcde"_s},
        MoveCase {"EveryRowDragged", u"abc"_s, u"abc"_s, 0, DropPlace::BEFORE, u"abc"_s},
        MoveCase {"AfterTheLastRow", u"abcd"_s, u"a"_s, 3, DropPlace::AFTER, u"bcda"_s},
        MoveCase {"DraggedOrderKeptNotListOrder", u"abcde"_s, u"db"_s, 0, DropPlace::BEFORE,
                  u"dbace"_s}),
    [](const testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.label); });

TEST(FileDropTest, ARowWhoseItemIsNotInTheListIsNoPlace)
{
    // Row 5 is beyond a list of two, which gives -1; an empty list without a row under the cursor
    // gives 0, the first place.
    EXPECT_EQ(FileDragAndDrop::dropIndex(list(u"ab"_s), list(u"a"_s), 5, DropPlace::ON), -1);
    EXPECT_EQ(FileDragAndDrop::dropIndex({}, list(u"a"_s), std::nullopt, DropPlace::ON), 0);
}

TEST(FileDropTest, PlacesInARow)
{
    // The arguments are the height within the row and the row's full height, so these are the top
    // edge, the middle and the last pixel of a row 20 high.
    EXPECT_EQ(FileDragAndDrop::placeInRow(0, 20), DropPlace::BEFORE);
    EXPECT_EQ(FileDragAndDrop::placeInRow(10, 20), DropPlace::ON);
    EXPECT_EQ(FileDragAndDrop::placeInRow(19, 20), DropPlace::AFTER);
}

class FileDropTable : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks must be in place before a panel creates its control, as they are what gives
        // its table drop and drag support.
        FileDragAndDrop::fillHooks(m_hooks);
        FileListPanel::setHooks(m_hooks);
    }
    void TearDown() override
    {
        FileListPanel::setHooks({});
        // The source is kept as a pointer to a panel that lives inside a test, so it must not
        // outlast that test.
        FileDragAndDrop::setDragSourcePanel(nullptr);
    }

    // Gives null for a table that takes no drops.
    static FileDropAdapter* adapterOf(QTableView* table)
    {
        return table->findChild<FileDropAdapter*>();
    }

    LocalFileSystemScope m_local;
    FileListPanel::Hooks m_hooks;
};

TEST_F(FileDropTable, ADropBeforeASelectedRowReordersTheListWithoutLoss)
{
    QWidget window;
    FileListPanel panel(list(u"abcdef"_s));
    auto* control = panel.createControl(&window, FileListStyle::TALLYLIST);
    // Without a size the table has no laid-out rows, and the drop position below is taken from a
    // row's rectangle.
    window.resize(400, 300);
    control->resize(400, 300);
    QTableView* table = panel.tables().front();
    FileDropAdapter* adapter = adapterOf(table);
    ASSERT_NE(adapter, nullptr);
    window.show();

    // Naming the same panel as source makes the drop a move within the list and not an addition.
    FileDragAndDrop::setDragSourcePanel(&panel);
    const auto data = ItemTransfer::itemData(list(u"be"_s), false);
    // The top edge of row 4 ("e", itself dragged): the drop goes before it.
    const QRect row = table->visualRect(table->model()->index(4, 0));
    ASSERT_TRUE(row.isValid());
    // One pixel below the row's top edge counts as before it. Row 4 is e, which is dragged, so b
    // and e go before f, the next row that stays: "acdbef".
    EXPECT_TRUE(adapter->perform(*data, row.topLeft() + QPoint(2, 1)));
    EXPECT_EQ(letters(panel.items()), u"acdbef"_s);
    EXPECT_EQ(letters(panel.selectedItems()), u"be"_s);
}

TEST_F(FileDropTable, ItemsFromAnotherListAreAddedAndSelected)
{
    QWidget window;
    FileListPanel recent(list(u"ab"_s));
    FileListPanel tally(list(u"x"_s));
    recent.createControl(&window, FileListStyle::EDITABLE);
    tally.createControl(&window, FileListStyle::TALLYLIST);
    FileDragAndDrop::setDragSourcePanel(&recent);
    const auto data = ItemTransfer::itemData(list(u"ab"_s), false);
    // The point (-1, -1) lies on no row, so the items are added at the end: "x" becomes "xab". The
    // source list keeps its own rows, as items from another list are copied.
    EXPECT_TRUE(adapterOf(tally.tables().front())->perform(*data, QPoint(-1, -1)));
    EXPECT_EQ(letters(tally.items()), u"xab"_s);
    EXPECT_EQ(letters(tally.selectedItems()), u"ab"_s);
    EXPECT_EQ(letters(recent.items()), u"ab"_s);
}

TEST_F(FileDropTable, AFileManagerDropOfANameWithABarAddsThatLocalFile)
{
    QTemporaryDir folder;
    // The bar normally separates the file system from the path, as in "s3|bucket/k.txt", so a
    // local name that contains one must not be split there.
    const QString path = folder.filePath(u"a|b.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget window;
    FileListPanel tally;
    tally.createControl(&window, FileListStyle::TALLYLIST);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    FileDragAndDrop::setDragSourcePanel(&tally); // a file drop does not look at it
    EXPECT_TRUE(adapterOf(tally.tables().front())->perform(data, QPoint(-1, -1)));
    ASSERT_EQ(tally.items().size(), 1);
    const Core::FileItem added = tally.items().front();
    EXPECT_TRUE(added.path().isTopLevel());
    // The whole local path is a single segment, while name() still gives just the file name.
    EXPECT_EQ(added.path().segmentAt(0), path);
    EXPECT_EQ(added.path().name(), u"a|b.txt"_s);
    EXPECT_TRUE(added.entry()->exists());
}

TEST_F(FileDropTable, TheRecentListTakesNoDropsButDrags)
{
    QWidget window;
    RecentFileList recent(list(u"ab"_s));
    recent.createControl(&window, FileListStyle::RECENT);
    QTableView* table = recent.tables().front();
    EXPECT_EQ(adapterOf(table), nullptr);
    EXPECT_FALSE(table->viewport()->acceptDrops());
    // Refusing drops does not take away dragging: the listener that starts a drag is attached even
    // though the drop adapter is not.
    EXPECT_NE(table->findChild<FileDragListener*>(), nullptr);
}

TEST(ItemTransferTest, RoundTripsItemsAndOffersLocalOnesAsFiles)
{
    LocalFileSystemScope local;
    // One local item and one from another file system, so that the two can be told apart in the
    // data.
    const QList<Core::FileItem> items {named(u'a'), Core::FileItem(u"s3|bucket/k.txt"_s)};
    const auto withFiles = ItemTransfer::itemData(items, true);
    EXPECT_EQ(ItemTransfer::items(*withFiles), items);
    // Both items survive the round trip, but only the local one can be offered to other programs
    // as a file.
    EXPECT_EQ(Ui::DragSupport::localFiles(*withFiles), QStringList {u"/list/a"_s});
    // With the flag off the data carries no URLs at all, not even for the local item.
    const auto inside = ItemTransfer::itemData(items, false);
    EXPECT_FALSE(inside->hasUrls());
}

} // namespace
} // namespace Kelvane::Choice
