/*
 * Drives a path input field with key events, texts and drops, against a temporary folder on disk
 * and a file system held in memory, and checks which item a text names, what the completion list
 * offers, what the file menu is asked for and where the browse windows open. The fixtures build on
 * one another: the base one registers the file systems and shows the field in a window, and the
 * typing one adds local files, keyboard focus and a menu provider that records its requests.
 * Lookups and listings answer later than the key that starts them, so most checks wait for a
 * condition with a time limit. The registered file systems and the menu provider are shared by the
 * whole process, so they are put in place for each test and cleared after it. A last test covers
 * the buttons of a side header bar.
 */
#include "testfilesystem.h"

#include <core/tree/ui/filechooserdialog.h>
#include <core/tree/ui/filetablepanel.h>
#include <core/tree/ui/pathcompletionpopup.h>
#include <core/tree/ui/pathinputfield.h>
#include <core/tree/ui/sideheaderbar.h>

#include <core/compare/choice/filedraganddrop.h>
#include <core/compare/choice/filemenusource.h>
#include <core/compare/choice/itemtransfer.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/actions/menumodelrenderer.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <zip.h>

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Testing::FileSystemsScope;
using Testing::TestFileSystem;

// One row of the table below: the text in the field and the item it must name.
struct PathCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* label;
    QString text;
    QString item; // empty: none
};

// GoogleTest prints a failing parameter through this operator and finds it by the argument's type,
// so it has to stay in PathCase's namespace.
std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << c.label;
}

class PathTexts : public testing::TestWithParam<PathCase>
{
protected:
    // Both file systems are registered because the table holds item paths of each, "local|..." and
    // "test|...".
    PathTexts()
        : m_scope({std::make_shared<LocalFileSystemType>(), std::make_shared<TestFileSystem>()})
    { }
    FileSystemsScope m_scope;
};

TEST_P(PathTexts, NameTheirItems)
{
    const PathCase& c = GetParam();
    const auto item = PathInputField::itemOf(c.text);
    // An empty item in the table stands for a text that must be refused, which is different from
    // an item with an empty path.
    if (c.item.isEmpty()) {
        EXPECT_FALSE(item.has_value());
    } else {
        // Ends the test here when there is no item, since the next line dereferences it.
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->path(), Core::ItemPath(c.item));
    }
}

// The rows that matter most are the two local paths with a bar. In "/tmp/a|b.txt" the bar belongs
// to the name and is written "%7C", while in "/tmp/m.zip|d/x.txt" it stays a bar and leads into
// the archive. Relative texts name nothing, even "a|b.txt", whose "a" is not the id of a
// registered file system.
INSTANTIATE_TEST_SUITE_P(
    Table, PathTexts,
    testing::Values(PathCase {"AbsoluteLocal", u"/tmp/x.txt"_s, u"local|/tmp/x.txt"_s},
                    PathCase {"LocalNameWithABar", u"/tmp/a|b.txt"_s, u"local|/tmp/a%7Cb.txt"_s},
                    PathCase {"LocalPathIntoAnArchive", u"/tmp/m.zip|d/x.txt"_s,
                              u"local|/tmp/m.zip|d/x.txt"_s},
                    PathCase {"ItemPathOfTheLocalDisk", u"local|/tmp/x"_s, u"local|/tmp/x"_s},
                    PathCase {"ItemPathOfAnotherFileSystem", u"test|a/b"_s, u"test|a/b"_s},
                    PathCase {"RelativeLocal", u"docs/x.txt"_s, QString()},
                    PathCase {"RelativeWithABar", u"a|b.txt"_s, QString()},
                    PathCase {"Empty", QString(), QString()},
                    PathCase {"UnclosedType", u"test|m.zip|<zip"_s, QString()}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.label); });

// The field in a shown window, with the local disk and the test file system registered. The order
// of the members matters: m_test is handed to m_scope, and as members go in reverse order, the
// window deletes the field while the file systems are still registered.
class PathInputFieldTest : public testing::Test
{
protected:
    PathInputFieldTest()
        : m_test(std::make_shared<TestFileSystem>())
        , m_scope({std::make_shared<LocalFileSystemType>(), m_test})
        , m_field(new PathInputField(&m_window))
    {
        // The folder behind "test|a", the item that the tests use as one that can be found.
        m_test->putFolder(u"a"_s);
        m_window.resize(500, 40);
        m_window.show();
    }

    // Runs the event loop until the condition holds, at most ten seconds, and returns false when
    // the time is up. Lookups and listings need the loop to deliver their answers, so a plain
    // sleep would not do.
    bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    // Shared with the registry, so a test can add files, delay listings or make them fail while
    // the field uses the file system.
    std::shared_ptr<TestFileSystem> m_test;
    FileSystemsScope m_scope;
    QWidget m_window;
    // Owned by m_window. A test that deletes the field itself sets this to null; Qt takes a
    // deleted child out of its parent, so it is not deleted twice.
    PathInputField* m_field;
};

TEST_F(PathInputFieldTest, OnlyAnItemPathThatIsFoundEnablesTheMenuButton)
{
    QAction* menu = m_field->menuAction();
    EXPECT_FALSE(menu->isEnabled());
    m_field->field()->setText(u"tmp"_s);
    // "tmp" is relative and names no item. The short wait gives a lookup started by mistake time
    // to enable the button.
    QTest::qWait(50);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(m_field->isResolving());

    // Each text cancels the check of the one before; the last one's result counts.
    for (const QString& text : {u"test|"_s, u"test|a"_s, u"local|/tmp"_s, u"test|a"_s})
        m_field->field()->setText(text);
    ASSERT_TRUE(settle([&] { return menu->isEnabled(); }));
    m_field->field()->setText(u"tmp"_s);
    // Checked without waiting: a text that names no item must disable the button at once, not
    // after the next lookup.
    EXPECT_FALSE(menu->isEnabled());
}

/// The path field as the user types into it: a local folder with one sub-folder, and the
/// items the file menu was asked for.
class PathFieldTyping : public PathInputFieldTest
{
protected:
    PathFieldTyping()
    {
        QDir(m_local.path()).mkdir(u"alpha"_s);
        // A name listed after a longer one that starts with it.
        QDir(m_local.path()).mkpath(u"names/alphabet"_s);
        // The temporary QFile closes at the end of the statement and leaves an empty file. With
        // the folder "alphabet" beside it, "names" holds a name that is the start of another.
        QFile(m_local.path() + u"/names/alpha"_s).open(QIODevice::WriteOnly);
        // The provider notes the items and returns no menu entries, which is enough to see what
        // Enter asked for. It captures this, so it must not outlive the fixture.
        Choice::FileMenuSource::setProvider(
            {[this](Choice::MenuContext, const QList<Core::FileItem>& items) {
                 m_menuAsked.append(items);
                 return std::vector<std::unique_ptr<Link::MenuModel>>();
             },
             {}});
        QApplication::setActiveWindow(&m_window);
        m_field->field()->setFocus();
        QCoreApplication::processEvents(); // the focus's selecting of the empty text
    }
    ~PathFieldTyping() override
    {
        // Taken away before the members go, because the provider writes to m_menuAsked.
        Choice::FileMenuSource::setProvider({});
        closeMenus();
    }

    // The rest starts with its own "/", since the temporary folder's path ends without one.
    QString local(const QString& rest) const { return m_local.path() + rest; }
    // Gives the field the keyboard again after a browser window was opened, and lets the selecting
    // that follows the focus run before keys are sent.
    void focusField()
    {
        QApplication::setActiveWindow(&m_window);
        m_field->field()->setFocus();
        QCoreApplication::processEvents();
    }
    // Menus are top-level windows of their own, so they are looked up in the application and not
    // among the field's children. One left open could take the keys meant for the field.
    static void closeMenus()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top))
                top->close();
    }
    // Writes a zip file with one member per name, whose content is the name itself. The assertions
    // leave just this helper, so a caller goes on after a failure here.
    static void writeArchive(const QString& path, const std::vector<const char*>& names)
    {
        int code = 0;
        zip_t* archive
            = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        for (const char* name : names) {
            // The last argument 0 tells libzip not to free the buffer. It reads the bytes when the
            // archive is closed, so the names must live until then; the callers pass string
            // literals.
            zip_source_t* source = zip_source_buffer(archive, name, std::strlen(name), 0);
            ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8), 0);
        }
        // The file is written here, not by the calls above.
        ASSERT_EQ(zip_close(archive), 0);
    }
    PathCompletionPopup& popup() const { return *m_field->completion(); }
    // Whether the highlighted row, the one Enter would take, has this label. A shown list without
    // a highlight has row -1, which is ruled out before the element is fetched.
    bool offers(const QString& label) const
    {
        return popup().isShowing() && popup().selectedRow() >= 0
            && popup().labelOf(popup().elementAt(popup().selectedRow())) == label;
    }
    /// Whether the list shows the label, highlighted or not.
    bool lists(const QString& label) const
    {
        if (!popup().isShowing())
            return false;
        for (int row = 0; row < popup().rowCount(); ++row) {
            if (popup().labelOf(popup().elementAt(row)) == label)
                return true;
        }
        return false;
    }

    QTemporaryDir m_local;
    // One entry per request to the menu provider, in order. A test that presses Enter several
    // times clears it in between, so that front() belongs to the latest press.
    QList<QList<Core::FileItem>> m_menuAsked;
};

TEST_F(PathFieldTyping, APlainLocalPathCompletesInTheFormItWasTyped)
{
    QTest::keyClicks(m_field->field(), local(u"/al"_s));
    ASSERT_TRUE(settle([&] { return offers(u"alpha/"_s); }));
    // The row is taken into the text as typed: the result starts with the plain path and does not
    // turn into "local|...".
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), local(u"/alpha/"_s));
}

TEST_F(PathFieldTyping, AListWithNothingToOfferStaysClosed)
{
    QTest::keyClicks(m_field->field(), local(u"/"_s));
    ASSERT_TRUE(settle([&] { return lists(u"alpha/"_s); }));
    QTest::keyClicks(m_field->field(), u"zz"_s);
    // No wait is needed: the folder's listing is there already, so the key alone narrows the list
    // from "alpha/" to nothing.
    EXPECT_EQ(popup().rowCount(), 0);
    EXPECT_FALSE(popup().isShowing()) << "no candidate matches";

    // A folder whose listing is on its way has nothing to offer yet.
    m_test->putFile(u"a/b.txt"_s);
    // Long enough for the check after typing to run before the listing answers.
    m_test->delayMs = 300;
    m_field->field()->clear();
    QTest::keyClicks(m_field->field(), u"test|a/"_s);
    EXPECT_FALSE(popup().isShowing()) << "the listing is on its way";
    ASSERT_TRUE(settle([&] { return lists(u"b.txt"_s); }));
}

TEST_F(PathFieldTyping, EscapeClosesTheListAndKeepsTheMenuButton)
{
    QTest::keyClicks(m_field->field(), local(u"/alpha"_s));
    ASSERT_TRUE(settle([&] { return offers(u"alpha/"_s); }));
    ASSERT_TRUE(settle([&] { return m_field->menuAction()->isEnabled(); }))
        << "a plain local path is looked up as an item path is";
    QTest::keyClick(m_field->field(), Qt::Key_Escape);
    EXPECT_FALSE(popup().isShowing());
    EXPECT_TRUE(m_field->menuAction()->isEnabled());
    EXPECT_EQ(m_field->field()->text(), local(u"/alpha"_s));
}

// Enter must use the text when it already names an item, whatever state the completion list is in.
TEST_F(PathFieldTyping, EnterOffersTheFileMenuWhetherOrNotTheListHasCome)
{
    const struct
    {
        const char* name;
        // Zero also makes the loop wait for the list before Enter; any other value has Enter
        // pressed while the listing is pending.
        int listingDelayMs;
        QString typed;
        // The item leaves out a typed trailing separator: ".../alpha/" asks for the item
        // ".../alpha", while the field keeps the separator.
        QString item;
        QString completed; // the field's text after Enter
    } cases[] = {
        {"the listing on its way", 2000, u"test|a"_s, u"test|a"_s, u"test|a"_s},
        {"a folder typed with its separator, its entries listed", 0, local(u"/alpha/"_s),
         LocalFileSystemType::localItemPath(local(u"/alpha"_s)).text(), local(u"/alpha/"_s)},
        {"the list shows a longer name first", 0, local(u"/names/alpha"_s),
         LocalFileSystemType::localItemPath(local(u"/names/alpha"_s)).text(),
         local(u"/names/alpha"_s)},
    };
    // Without an entry in "alpha" the list would have nothing to offer and stay closed, and the
    // wait for it in the second case would time out.
    QFile(local(u"/alpha/inside.txt"_s)).open(QIODevice::WriteOnly);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Set before any key is typed, because a listing reads the delay when it starts.
        m_test->delayMs = test.listingDelayMs;
        m_menuAsked.clear();
        m_field->field()->clear();
        QTest::keyClicks(m_field->field(), test.typed);
        if (test.listingDelayMs == 0) {
            ASSERT_TRUE(settle([&] { return popup().isShowing(); }));
        }
        QTest::keyClick(m_field->field(), Qt::Key_Return);
        ASSERT_TRUE(settle([&] { return !m_menuAsked.isEmpty(); }));
        EXPECT_EQ(m_menuAsked.front(),
                  QList<Core::FileItem> {Core::FileItem(Core::ItemPath(test.item))});
        EXPECT_EQ(m_field->field()->text(), test.completed);
        EXPECT_FALSE(popup().isShowing());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top))
                top->close();
    }
}

// After a separator there is no beginning of a name to match, so the list shows everything and
// highlights nothing, and Enter means the typed text itself.
TEST_F(PathFieldTyping, EnterWithNothingTypedAfterASeparatorTakesTheTextAsTyped)
{
    writeArchive(local(u"/m.zip"_s), {"docs/readme.txt", "top.txt"});
    const struct
    {
        const char* name;
        QString typed;
        QString first; // a row of the list, which highlights none
        // The two cases differ at the end: a folder's item drops the "/", but an archive's keeps
        // the bar, since "m.zip|" is the root inside the archive and "m.zip" the file on the disk.
        QString item;
    } cases[] = {
        {"a folder", local(u"/names/"_s), u"alphabet/"_s,
         LocalFileSystemType::localItemPath(local(u"/names"_s)).text()},
        {"an archive", local(u"/m.zip|"_s), u"docs/"_s,
         LocalFileSystemType::localItemPath(local(u"/m.zip"_s)).text() + u"|"_s},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_menuAsked.clear();
        m_field->field()->clear();
        QTest::keyClicks(m_field->field(), test.typed);
        ASSERT_TRUE(settle([&] { return lists(test.first); }));
        EXPECT_EQ(popup().selectedRow(), -1) << "Enter takes no row here: none is highlighted";
        QTest::keyClick(m_field->field(), Qt::Key_Return);
        ASSERT_TRUE(settle([&] { return !m_menuAsked.isEmpty(); }));
        EXPECT_EQ(m_menuAsked.front(),
                  QList<Core::FileItem> {Core::FileItem(Core::ItemPath(test.item))});
        EXPECT_EQ(m_field->field()->text(), test.typed);
        EXPECT_FALSE(popup().isShowing());
        closeMenus();
    }
    // A candidate chosen with the arrow keys is taken.
    m_menuAsked.clear();
    m_field->field()->clear();
    QTest::keyClicks(m_field->field(), local(u"/names/"_s));
    ASSERT_TRUE(settle([&] { return lists(u"alphabet/"_s); }));
    // The rows are "alphabet/" and then "alpha". The first Down goes from no row to row 0, the
    // second to row 1, so Enter completes to ".../names/alpha".
    QTest::keyClick(m_field->field(), Qt::Key_Down);
    EXPECT_TRUE(offers(u"alphabet/"_s)) << "Down highlights the first row";
    QTest::keyClick(m_field->field(), Qt::Key_Down);
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), local(u"/names/alpha"_s));
}

TEST_F(PathFieldTyping, ThePlainPathFormGoesOnIntoArchives)
{
    writeArchive(local(u"/m.zip"_s), {"docs/readme.txt", "top.txt"});
    // The "t" after the bar is matched against the archive's root, where "top.txt" fits and
    // "docs/" does not.
    QTest::keyClicks(m_field->field(), local(u"/m.zip|t"_s));
    ASSERT_TRUE(settle([&] { return offers(u"top.txt"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), local(u"/m.zip|top.txt"_s));
    ASSERT_TRUE(settle([&] { return !m_menuAsked.isEmpty(); }));
    // The bar is appended after the conversion because localItemPath takes its argument as a name
    // on the disk and would write a bar in it as "%7C".
    const Core::ItemPath member(LocalFileSystemType::localItemPath(local(u"/m.zip"_s)).text()
                                + u"|top.txt"_s);
    EXPECT_EQ(m_menuAsked.front(), QList<Core::FileItem> {Core::FileItem(member)});
    ASSERT_TRUE(settle([&] { return m_field->menuAction()->isEnabled(); }));
}

// A folder row is a step on the way, so Enter completes it and lists its entries; a file row, as
// in the archive test above, completes and asks for the menu at once.
TEST_F(PathFieldTyping, EnterOnAFolderOfTheListGoesOnToItsEntriesAsAClickDoes)
{
    QTest::keyClicks(m_field->field(), local(u"/nam"_s));
    ASSERT_TRUE(settle([&] { return offers(u"names/"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), local(u"/names/"_s));
    ASSERT_TRUE(settle([&] { return lists(u"alphabet/"_s); }));
    EXPECT_TRUE(m_menuAsked.isEmpty());
}

TEST_F(PathFieldTyping, TheListComesBackOnlyWhenTheUserTypes)
{
    // Enter before the listing has come: the file menu, and the list stays away when the
    // listing comes, when the focus comes back from the menu, or from another page.
    m_test->putFile(u"a/b.txt"_s);
    m_test->delayMs = 300;
    QTest::keyClicks(m_field->field(), u"test|a/"_s);
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return !m_menuAsked.isEmpty(); }));
    // The rows have arrived although the list is hidden. Waiting for them makes the next check
    // mean "kept closed" and not "not listed yet".
    ASSERT_TRUE(settle([&] { return popup().rowCount() > 0; }));
    EXPECT_FALSE(popup().isShowing());
    closeMenus();
    // Stands in for another place that takes the focus. It is a child of the window but lives on
    // the stack, so it goes first and leaves its parent in order.
    QLineEdit elsewhere(&m_window);
    elsewhere.show();
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    m_field->field()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup().isShowing());
    m_field->field()->end(false); // coming back selected the whole text
    // Completes the text to "test|a/b", which matches "b.txt"; the key is what brings the list
    // back.
    QTest::keyClick(m_field->field(), Qt::Key_B);
    ASSERT_TRUE(settle([&] { return offers(u"b.txt"_s); }));
}

TEST_F(PathFieldTyping, SpecialEntriesAndNamesWithPercentSignsAreOfferedAsTheyAre)
{
    const QString names = local(u"/names/"_s);
    // A named pipe is neither a file nor a folder, and opening one can block until the other end
    // is opened, so listing it must not read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(names + u"fifo"_s).constData(), 0600), 0);
    // The first argument is the target and the second the link. "nowhere" does not exist, and the
    // next two links point at each other, so following them ends in an error.
    ASSERT_TRUE(QFile::link(names + u"nowhere"_s, names + u"dangling"_s));
    ASSERT_TRUE(QFile::link(names + u"loop-a"_s, names + u"loop-b"_s));
    ASSERT_TRUE(QFile::link(names + u"loop-b"_s, names + u"loop-a"_s));
    // The name holds the characters "%7C" themselves. Decoding them as an item path does would
    // turn it into "100|ABC.txt", a different name.
    QFile(names + u"100%7CABC.txt"_s).open(QIODevice::WriteOnly);
    // On the disk "100%ABC.txt", whose "%AB" the local path text writes "%25AB".
    QFile(QString::fromUtf8(QByteArray(QFile::encodeName(names) + "100%ABC.txt")))
        .open(QIODevice::WriteOnly);
    QTest::keyClicks(m_field->field(), names);
    ASSERT_TRUE(settle([&] { return lists(u"alphabet/"_s); }));
    QStringList labels;
    for (int row = 0; row < popup().rowCount(); ++row)
        labels.append(popup().labelOf(popup().elementAt(row)));
    // The folder comes first. The pipe and the links that lead nowhere follow among the files,
    // without a trailing "/".
    EXPECT_EQ(labels,
              (QStringList {u"alphabet/"_s, u"100%ABC.txt"_s, u"100%7CABC.txt"_s, u"alpha"_s,
                            u"dangling"_s, u"fifo"_s, u"loop-a"_s, u"loop-b"_s}));
    QTest::keyClicks(m_field->field(), u"100%7"_s);
    ASSERT_TRUE(settle([&] { return offers(u"100%7CABC.txt"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), names + u"100%7CABC.txt"_s);
    ASSERT_TRUE(settle([&] { return !m_menuAsked.isEmpty(); }));
    // Goes through localItemPath so that the expected item has the percent sign written as an item
    // path needs it.
    EXPECT_EQ(m_menuAsked.front(),
              QList<Core::FileItem> {
                  Core::FileItem(LocalFileSystemType::localItemPath(names + u"100%7CABC.txt"_s))});
}

// Browsing from a path into an archive once freed the folder tree's row of the archive while
// the tree still went down through it: the archive's folder, listed already, holds it as a
// file.
TEST_F(PathFieldTyping, BrowsingFromAPathIntoAnArchiveShowsItsRoot)
{
    writeArchive(local(u"/m.zip"_s), {"docs/readme.txt", "top.txt"});
    QTest::keyClicks(m_field->field(), local(u"/m.zip|"_s));
    ASSERT_TRUE(settle([&] { return lists(u"docs/"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Escape);
    m_field->browseAction()->trigger();
    // The browser window is a child of the field's window, which is how the tests reach one opened
    // by the action.
    const auto dialogs = m_window.findChildren<FileChooserDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    // Becomes null when the dialog is deleted, so the test can see that closing it also destroys
    // it.
    QPointer<FileChooserDialog> browser(dialogs.front());
    const Core::FileItem root(
        Core::ItemPath(LocalFileSystemType::localItemPath(local(u"/m.zip"_s)).text() + u"|"_s));
    // Waits for the folder and its contents, as the folder can be current before its listing has
    // come.
    ASSERT_TRUE(settle([&] {
        return browser->panel()->currentFolder() == root
            && browser->panel()->fileTable()->contents() != nullptr;
    }));
    // The root's two entries: the folder "docs", known just from the path of its member, and
    // "top.txt".
    EXPECT_EQ(browser->panel()->fileTable()->model()->size(), 2);
    browser->close();
    ASSERT_TRUE(settle([&] { return browser.isNull(); }));
}

// Views are destroyed in several ways while their listings run: a browser closed, a browser
// deleted outright, and at last the field itself. An answer that still touched one of them would
// use freed memory.
TEST_F(PathFieldTyping, RepliesThatComeAfterTheirViewsHaveGoneReachNothing)
{
    // The road of a slow listing (a large archive): typed into, Escape, the browse button,
    // and the views closed while every listing is still on its way; the replies come late.
    for (int i = 0; i < 40; ++i)
        m_test->putFile(u"a/f%1.txt"_s.arg(i));
    m_test->putFolder(u"a/sub"_s);
    // Every listing now takes 200 ms, which leaves time to close the views before it answers.
    m_test->delayMs = 200;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        focusField();
        m_field->field()->clear();
        QTest::keyClicks(m_field->field(), u"test|a/"_s);
        QTest::keyClick(m_field->field(), Qt::Key_Escape);
        // Taken before the browser opens, so that a higher count shows that a listing has begun
        // and the close falls while it runs.
        const int before = m_test->listings;
        m_field->browseAction()->trigger();
        auto dialogs = m_window.findChildren<FileChooserDialog*>();
        ASSERT_EQ(dialogs.size(), 1);
        QPointer<FileChooserDialog> browser(dialogs.front());
        ASSERT_TRUE(settle([&] { return m_test->listings > before; }));
        browser->close();
        ASSERT_TRUE(settle([&] { return browser.isNull(); }));
        // The field's own listing is still on its way; a second browser takes it up, and
        // the field lists again.
        m_field->browseAction()->trigger();
        focusField();
        QTest::keyClicks(m_field->field(), u"s"_s);
        // Deleted directly and not closed, so the destructor runs at once, without a pass through
        // the event loop. This also leaves no dialog for the next round's count of one.
        for (FileChooserDialog* left : m_window.findChildren<FileChooserDialog*>())
            delete left;
    }
    // The field goes as well, with its listing on its way.
    const int before = m_test->listings;
    focusField();
    m_field->field()->clear();
    QTest::keyClicks(m_field->field(), u"test|a/sub/"_s);
    ASSERT_TRUE(settle([&] { return m_test->listings > before; }));
    delete m_field;
    // The window no longer owns the field, and nothing later in the test may reach it through this
    // pointer.
    m_field = nullptr;
    // Every late reply has come and found nothing.
    const int asked = m_test->listings;
    // Three delays, 600 ms, let a listing begun just before the delete answer while the event loop
    // runs, so that a late reply would be delivered here.
    QTest::qWait(3 * m_test->delayMs);
    EXPECT_GE(m_test->listings, asked);
}

// A backslash cut a local name in the list ("slash.txt", offered under "sl"), and a line
// feed broke its row.
TEST_F(PathFieldTyping, ABackslashOrALineFeedStaysPartOfTheNameOffered)
{
    const QByteArray names = QFile::encodeName(local(u"/names/"_s));
    for (const char* name : {"back\\slash.txt", "new\nline.txt"})
        ASSERT_TRUE(QFile(QString::fromUtf8(names + name)).open(QIODevice::WriteOnly)) << name;
    QTest::keyClicks(m_field->field(), local(u"/names/"_s));
    ASSERT_TRUE(settle([&] { return lists(u"back\\slash.txt"_s); }));
    QTest::keyClicks(m_field->field(), u"sl"_s);
    // "back\slash.txt" must be matched from its start. If the backslash counted as a separator,
    // "sl" would find "slash.txt".
    EXPECT_EQ(popup().rowCount(), 0) << "no name starts with \"sl\"";
    EXPECT_FALSE(popup().isShowing());
    // Two keys take back "sl"; below, three take back "new". The folder part of the text stays, so
    // each name is tried in the same listing.
    QTest::keyClick(m_field->field(), Qt::Key_Backspace);
    QTest::keyClick(m_field->field(), Qt::Key_Backspace);
    QTest::keyClicks(m_field->field(), u"new"_s);
    // The label shows the line feed as the sign U+21B5, which keeps the row on one line. The name
    // on the disk keeps its line feed.
    ASSERT_TRUE(settle([&] { return offers(u"new\u21B5line.txt"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Backspace);
    QTest::keyClick(m_field->field(), Qt::Key_Backspace);
    QTest::keyClick(m_field->field(), Qt::Key_Backspace);
    QTest::keyClicks(m_field->field(), u"back\\"_s);
    ASSERT_TRUE(settle([&] { return offers(u"back\\slash.txt"_s); }));
    QTest::keyClick(m_field->field(), Qt::Key_Return);
    EXPECT_EQ(m_field->field()->text(), local(u"/names/back\\slash.txt"_s));
}

TEST_F(PathInputFieldTest, AnItemThatCannotBeLookedUpSaysWhyInItsOwnWords)
{
    const QString why = u"The download of https://127.0.0.1/a.txt failed (the server's certificate "
                        u"is not trusted)"_s;
    // The test file system throws this text as an inner error wrapped in a CoreFailure, the form
    // in which a failed transfer arrives.
    m_test->failStat(u"a/untrusted.txt"_s, why);
    m_field->field()->setText(u"test|a/untrusted.txt"_s);
    ASSERT_TRUE(settle([&] { return m_field->reason()->isVisible(); }));
    // Not the wrapping failure's text, which leads with the type names of both failures.
    EXPECT_EQ(m_field->reason()->text(), why);
    EXPECT_FALSE(m_field->menuAction()->isEnabled());
}

// Looking up every prefix would ask a slow file system for items the user never meant, so the
// lookup must wait for a pause in the typing.
TEST_F(PathInputFieldTest, TheTypedItemIsLookedUpOnceTypingPauses)
{
    // A file of its own per case: an item the resolver holds already is not asked again.
    m_test->putFile(u"a/b.txt"_s, "b");
    m_test->putFile(u"a/c.txt"_s, "c");
    const struct
    {
        const char* name;
        // The field's text before the keys. In the second case it is an item that can be found, so
        // the typing has to replace a finished lookup.
        QString before;
        QString typed;
        QString item;
    } cases[] = {
        {"typed into an empty field", QString(), u"test|a/b.txt"_s, u"a/b.txt"_s},
        {"typed after a found item", u"test|a"_s, u"/c.txt"_s, u"a/c.txt"_s},
    };
    QApplication::setActiveWindow(&m_window);
    m_field->field()->setFocus();
    ASSERT_TRUE(settle([&] { return m_field->field()->hasFocus(); }));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_field->field()->setText(test.before);
        // Lets the lookup of the text before finish, so that its requests are not counted among
        // those of the typing.
        ASSERT_TRUE(settle([&] { return !m_field->isResolving(); }));
        // The record of requests grows through the whole test; what lies past this position
        // belongs to this case.
        const qsizetype before = m_test->statted().size();
        // Moves the cursor to the end and drops the selection that came with the focus; otherwise
        // the first key would replace "test|a".
        m_field->field()->end(false);
        // Key by key, each handled before the next, but without pausing in between: how
        // long the machine takes to handle a key is not the user's pause.
        for (const QChar c : test.typed) {
            QTest::keyClick(m_field->field(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(m_field->field()->text(), test.before + test.typed);
        ASSERT_TRUE(settle([&] { return m_field->menuAction()->isEnabled(); }));
        // Only the whole name was asked for; the names on the way never were (the
        // completion's listing of the folder asks for the folder's own entry).
        const QString stem = test.item.left(3);
        QStringList asked;
        for (const QString& text : m_test->statted().mid(before))
            if (text.startsWith(stem))
                asked.append(text);
        EXPECT_EQ(asked, QStringList({test.item}));
    }
}

TEST_F(PathInputFieldTest, KeysTypedRightAfterFocusingAreKept)
{
    m_field->field()->setText(u"test|a"_s);
    QApplication::setActiveWindow(&m_window);
    ASSERT_TRUE(settle([&] { return QApplication::activeWindow() == &m_window; }));
    m_field->field()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(m_field->field()->hasFocus());
    // A busy machine hands over the first key before the focus's own selecting has run.
    m_field->field()->end(false);
    QTest::keyClick(m_field->field(), '/');
    // Runs the selecting that the focus had put off. If it still selected the text, now "test|a/",
    // the next key would replace it and leave just "b.txt".
    QCoreApplication::processEvents();
    QTest::keyClicks(m_field->field(), u"b.txt"_s);
    EXPECT_EQ(m_field->field()->text(), u"test|a/b.txt"_s);
}

TEST_F(PathInputFieldTest, TheMenuOffersTheTypedItemAlsoForALocalPath)
{
    QList<QList<Core::FileItem>> asked;
    QList<Choice::MenuContext> contexts;
    // The provider refers to the two local lists, so it is taken away again as soon as the menu
    // has been built.
    Choice::FileMenuSource::setProvider(
        {[&](Choice::MenuContext context, const QList<Core::FileItem>& items) {
             contexts.append(context);
             asked.append(items);
             return std::vector<std::unique_ptr<Link::MenuModel>>();
         },
         {}});
    m_field->field()->setText(u"/tmp/a|b.txt"_s);
    // Called directly, without waiting for a lookup: the item offered comes from the text, whether
    // or not such a file exists.
    m_field->menuRenderer()->rebuildMenu();
    Choice::FileMenuSource::setProvider({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(contexts.front(), Choice::MenuContext::BROWSER);
    EXPECT_EQ(asked.front(),
              QList<Core::FileItem> {
                  Core::FileItem(LocalFileSystemType::localItemPath(u"/tmp/a|b.txt"_s))});
}

TEST_F(PathInputFieldTest, TwoDroppedFilesOrItemsGiveTheFirst)
{
    QMimeData files;
    // The first name holds a space and a bar, so the dropped file has to survive being written
    // into the field as text.
    files.setUrls({QUrl::fromLocalFile(u"/tmp/one a|b.txt"_s), QUrl::fromLocalFile(u"/tmp/two"_s)});
    EXPECT_TRUE(m_field->takeDrop(files));
    // Compares the item and not the text, so the test does not depend on how the field writes a
    // local file.
    EXPECT_EQ(PathInputField::itemOf(m_field->field()->text())->path(),
              LocalFileSystemType::localItemPath(u"/tmp/one a|b.txt"_s));

    const auto items = Choice::ItemTransfer::itemData(
        {Core::FileItem(Core::ItemPath(u"test|a"_s)), Core::FileItem(Core::ItemPath(u"test|b"_s))},
        false);
    EXPECT_TRUE(m_field->takeDrop(*items));
    EXPECT_EQ(m_field->field()->text(), u"test|a"_s);
    QMimeData nothing;
    nothing.setText(u"plain"_s);
    // A drop with neither files nor items is refused and must leave the earlier text in place.
    EXPECT_FALSE(m_field->takeDrop(nothing));
    EXPECT_EQ(m_field->field()->text(), u"test|a"_s);
}

TEST_F(PathInputFieldTest, FocusSelectsTheWholeText)
{
    m_field->field()->setText(u"/tmp/somewhere"_s);
    // Makes sure the selection seen below comes from the focus and not from setting the text.
    m_field->field()->deselect();
    QApplication::setActiveWindow(&m_window);
    m_field->field()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(settle([&] { return m_field->field()->selectedText() == u"/tmp/somewhere"_s; }));
}

TEST_F(PathInputFieldTest, BrowseOpensABrowserWindowAtTheItemOrAtHome)
{
    FileChooserDialog* atHome = m_field->browse();
    // Watches the first window after it is closed; the last line of the test waits for it to be
    // destroyed.
    QPointer<FileChooserDialog> homeAlive(atHome);
    EXPECT_EQ(atHome->mode(), ChooserMode::BROWSE);
    EXPECT_FALSE(atHome->isModal());
    ASSERT_TRUE(settle([&] { return atHome->panel()->currentFolder().has_value(); }));
    // The field is empty here, so the browser falls back to its default start folder.
    EXPECT_EQ(atHome->panel()->currentFolder(), FileChooserDialog::defaultStart());
    atHome->close();

    m_field->field()->setText(u"test|a"_s);
    FileChooserDialog* atItem = m_field->browse();
    ASSERT_TRUE(settle([&] { return atItem->panel()->currentFolder().has_value(); }));
    EXPECT_EQ(atItem->panel()->currentFolder(), Core::FileItem(Core::ItemPath(u"test|a"_s)));
    atItem->close();
    ASSERT_TRUE(settle([&] { return homeAlive.isNull(); }));
}

TEST(SideHeaderBarTest, HasAButtonWithTwoEntriesPerFileSystem)
{
    // Declared before the window, so the file systems are still registered when the bar is
    // destroyed.
    FileSystemsScope scope(
        {std::make_shared<LocalFileSystemType>(), std::make_shared<TestFileSystem>()});
    QWidget window;
    SideHeaderBar bar(&window);
    // One button for each registered file system, in the order of the list: the local disk at 0,
    // the test disk at 1.
    ASSERT_EQ(bar.buttons().size(), 2);
    EXPECT_EQ(bar.buttons()[1]->toolTip(), u"test: Test disk"_s);
    for (QToolButton* button : bar.buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
    const QList<QMenu*> menus = bar.buttons()[0]->findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    ASSERT_EQ(menus.front()->actions().size(), 2);
    // The second entry opens the dialog about the file system, which is then found as a child of
    // the window.
    menus.front()->actions()[1]->trigger();
    auto* info = window.findChild<FileSystemDialog*>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTitle(), u"About Local disk"_s);
    EXPECT_EQ(info->getInitialSize(), QSize(600, 400));
    info->close();
}

} // namespace
} // namespace Kelvane::Tree
