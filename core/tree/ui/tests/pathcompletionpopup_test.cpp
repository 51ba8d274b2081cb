/*
 * Checks the completion list under a path field by typing text and reading back the rows the popup
 * offers. The text splits into a folder to list and a remainder that filters it; a folder's
 * listing arrives through the event loop, so tests wait for the labels, while filtering a listed
 * folder is immediate. Counters on the popup show how many listings and prefetches were asked for.
 */
#include "testfilesystem.h"

#include <core/tree/ui/pathcompletionpopup.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/work/fileworker.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Testing::FileSystemsScope;
using Testing::TestFileSystem;

// Owns a shown window with the field and the popup on it. The window is declared before the loader
// and the field because both are built with its address.
class PathCompletionTest : public testing::Test
{
protected:
    PathCompletionTest()
        : m_test(std::make_shared<TestFileSystem>())
        , m_local(std::make_shared<LocalFileSystemType>())
        , m_scope({m_local, m_test})
        , m_loader(&m_window, Ui::FileWorker::create(&m_window))
        , m_field(new QLineEdit(&m_window))
        , m_popup(new PathCompletionPopup(m_field, m_loader, Core::ChooserItemKind::ANY_KIND))
    {
        // The root of the test file system ends up with two folders, "data" and "docs", and the
        // file "dat.bin". All three start with "d", so the typed text "d" keeps them all.
        for (const QString& folder : {u"docs"_s, u"docs/old"_s, u"data"_s})
            m_test->putFolder(folder);
        m_test->putFile(u"docs/a.txt"_s);
        m_test->putFile(u"dat.bin"_s);
        m_window.resize(400, 60);
        m_window.show();
        // A widget gets the keyboard focus only in the active window, and the popup follows the
        // text only while its field has it.
        QApplication::setActiveWindow(&m_window);
        m_field->setFocus();
    }

    // The rows as the user would read them, in the popup's order, so that a comparison also checks
    // the sorting.
    QStringList labels()
    {
        QStringList result;
        for (int row = 0; row < m_popup->rowCount(); ++row)
            result.append(m_popup->labelOf(m_popup->elementAt(row)));
        return result;
    }

    // The popup follows the text while the field has the focus.
    void type(const QString& text)
    {
        m_field->setFocus();
        EXPECT_TRUE(m_field->hasFocus());
        m_field->setText(text);
    }

    bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    std::shared_ptr<TestFileSystem> m_test;
    std::shared_ptr<LocalFileSystemType> m_local;
    FileSystemsScope m_scope;
    QWidget m_window;
    Core::ItemNotifier m_loader;
    QLineEdit* m_field;
    PathCompletionPopup* m_popup;
};

TEST_F(PathCompletionTest, AnEmptyFieldOffersTheFileSystemsAndAChoiceStaysOpen)
{
    // The field starts out empty, and setting the same text again emits no change. Typing a letter
    // first makes the empty text a real change.
    type(u"t"_s);
    type(QString());
    EXPECT_EQ(labels(), (QStringList {u"local|"_s, u"test|"_s}));
    const QVariant test = m_popup->elementAt(1);
    EXPECT_EQ(m_popup->acceptedText(QString(), test), u"test|"_s);
    // A file system is only the start of a path, so the popup stays open for its folders.
    EXPECT_TRUE(m_popup->keepOpenAfter(test));
}

TEST_F(PathCompletionTest, AFolderListsOnceAndTheRestOfTheTextFilters)
{
    type(u"test|d"_s);
    ASSERT_TRUE(settle([&] { return labels().size() == 3; }));
    // Folders come before files, each group by name, which is why "dat.bin" is last.
    EXPECT_EQ(labels(), (QStringList {u"data/"_s, u"docs/"_s, u"dat.bin"_s}));
    const int listings = m_popup->listingsRequested();
    type(u"test|do"_s);
    // Both texts list the root of "test", so going from "d" to "do" only narrows the rows already
    // there and asks for no new listing.
    EXPECT_EQ(m_popup->listingsRequested(), listings);
    EXPECT_EQ(labels(), QStringList {u"docs/"_s});
    // A folder leads on to its children; a file ends the completion.
    const QVariant docs = m_popup->elementAt(0);
    // The accepted text replaces the typed remainder: "do" becomes "docs/", with the slash that
    // leads into the folder.
    EXPECT_EQ(m_popup->acceptedText(u"test|do"_s, docs), u"test|docs/"_s);
    EXPECT_TRUE(m_popup->keepOpenAfter(docs));
    type(u"test|docs/"_s);
    ASSERT_TRUE(settle([&] { return labels() == QStringList({u"old/"_s, u"a.txt"_s}); }));
    EXPECT_FALSE(m_popup->keepOpenAfter(m_popup->elementAt(1)));
    EXPECT_EQ(m_popup->acceptedText(u"test|docs/"_s, m_popup->elementAt(1)), u"test|docs/a.txt"_s);
}

// The typed path has no "local|" in front, and the accepted text must not gain one: "/tmp/x/us"
// becomes "/tmp/x/usable/".
TEST_F(PathCompletionTest, APlainLocalPathCompletesInItsOwnForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"usable/inner"_s));
    const QString folder = dir.path() + u'/';
    type(folder + u"us"_s);
    ASSERT_TRUE(settle([&] { return labels() == QStringList {u"usable/"_s}; }))
        << labels().join(u',').toStdString();
    EXPECT_EQ(m_popup->acceptedText(folder + u"us"_s, m_popup->elementAt(0)),
              folder + u"usable/"_s);
}

TEST_F(PathCompletionTest, SubFoldersAreListedAheadOnlyOnTheLocalDisk)
{
    type(u"test|"_s);
    ASSERT_TRUE(settle([&] { return labels().size() == 3; }));
    // The listing holds two folders, so a prefetch would have been counted by now if this file
    // system were listed ahead.
    EXPECT_EQ(m_popup->prefetchesRequested(), 0);

    QTemporaryDir folder;
    QDir(folder.path()).mkpath(u"one"_s);
    QDir(folder.path()).mkpath(u"two"_s);
    type(u"local|"_s + folder.path() + u"/"_s);
    ASSERT_TRUE(settle([&] { return labels() == QStringList({u"one/"_s, u"two/"_s}); }));
    // One prefetch for each of the two folders just listed.
    EXPECT_EQ(m_popup->prefetchesRequested(), 2);
}

TEST_F(PathCompletionTest, InALocationBarTheTextIsAPathWithinTheFileSystem)
{
    // From here on the text is taken as a path inside "local": "/us" lists "local|/" and filters
    // it by "us", and the accepted text again has no prefix.
    m_popup->setFileSystem(u"local"_s);
    type(u"/us"_s);
    // Looks for "usr/" among the labels rather than comparing the whole list, since the root of
    // the machine may hold other matching names.
    ASSERT_TRUE(settle([&] { return labels().contains(u"usr/"_s); }));
    EXPECT_EQ(m_popup->listedFolder(), u"local|/"_s);
    const int row = static_cast<int>(labels().indexOf(u"usr/"_s));
    EXPECT_EQ(m_popup->acceptedText(u"/us"_s, m_popup->elementAt(row)), u"/usr/"_s);
    // The empty text lists the root of the file system: "/" alone.
    type(QString());
    ASSERT_TRUE(settle([&] { return labels() == QStringList {u"/"_s}; }));
}

TEST_F(PathCompletionTest, AnAngleBracketAfterABarListsTheHandlerTypes)
{
    type(u"test|dat.bin|<z"_s);
    // The bracket moves to the front of the listed folder's name, which keeps this listing apart
    // from one of "test|dat.bin" itself; the "z" after it is not part of the folder.
    EXPECT_EQ(m_popup->listedFolder(), u"<test|dat.bin"_s);
}

TEST_F(PathCompletionTest, AFailedListingIsKeptAndAFilesOnlyPopupRefused)
{
    // Set before typing, since the text is what sets off the listing.
    m_test->failListing(u"docs"_s);
    type(u"test|docs/"_s);
    ASSERT_TRUE(settle([&] { return !m_popup->listingFailure().isEmpty(); }));
    EXPECT_TRUE(labels().isEmpty());
    // Completion has to pass through folders to reach a file, so a popup limited to files is
    // refused on construction.
    EXPECT_THROW(PathCompletionPopup(m_field, m_loader, Core::ChooserItemKind::FILE_KIND),
                 Core::UncheckedFailure);
}

} // namespace
} // namespace Kelvane::Tree
