// Opening items as a comparison reads their entries on a worker, with a progress window that
// can cancel and a message that names the item; a check fails any question that the UI
// thread puts to a file system other than the local disk.

#include <core/app/applicationentry.h>
#include <core/compare/choice/itemopening.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/uithreadcheck.h>

#include <tests/support/countingfilesystem.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace Kelvane::App {
namespace {

using Choice::ItemOpening;

using Testing::CountingFileSystem;
using Testing::RemoteScope;

// Returns the first visible message box, or null when there is none. The tests poll it while the
// event loop runs, because the box appears only some time after the opening was started.
QMessageBox* shownMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

class ItemOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_scope.remote().putFile(QStringLiteral("a.txt"), "remote\n");
        QFile file(m_folder.filePath(QStringLiteral("b.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("local\n");
    }
    void TearDown() override
    {
        // A deleted box leaves the list of top-level widgets, so the loop ends when no visible one
        // remains. A box left over from a failed test would otherwise be found by the next one.
        while (QMessageBox* box = shownMessageBox())
            delete box;
    }

    // Pairs a remote item of the given name with the local b.txt, in that order. Only the first
    // can be slow, fail or trip the UI thread check, so a test chooses its case by the remote
    // name.
    Compare::FileItems items(const QString& remoteName)
    {
        return {CountingFileSystem::item(remoteName),
                Core::FileItem(Tree::LocalFileSystemType::localItemPath(
                    m_folder.filePath(QStringLiteral("b.txt"))))};
    }

    // Members are destroyed in reverse order, so the remote scope outlasts the window and the
    // folder.
    RemoteScope m_scope;
    QTemporaryDir m_folder;
    QWidget m_window;
};

TEST_F(ItemOpeningTest, TheEntriesAreReadOnAWorkerAndHandedOnWithTheirPaths)
{
    std::optional<Compare::FileEntries> opened;
    bool onUiThread = true;
    const Compare::FileItems inputs = items(QStringLiteral("a.txt"));
    // The callback is expected to run off the UI thread, so the test reads what it stored only
    // after the ended signal has been seen. The flag starts as true, so a callback that never ran
    // cannot pass the check.
    ItemOpening* opening
        = ItemOpening::start(inputs, &m_window, [&](const Compare::FileEntries& entries) {
              onUiThread = QThread::currentThread() == qApp->thread();
              opened = entries;
          });
    bool ended = false;
    QObject::connect(opening, &ItemOpening::ended, [&](bool done) { ended = done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->size(), 2);
    // "remote\n" is 7 bytes and "local\n" is 6, so this size also shows that the remote entry
    // comes first.
    EXPECT_EQ(opened->at(0)->size(), 7);
    EXPECT_EQ(*opened->at(0)->path(), inputs[0].path());
    EXPECT_EQ(*opened->at(1)->path(), inputs[1].path());
    EXPECT_FALSE(onUiThread);
    EXPECT_EQ(m_scope.remote().uiThreadCalls, 0);
    // Zero UI thread calls alone would also hold if the remote had never been asked; this count
    // rules that out.
    EXPECT_GT(m_scope.remote().workerCalls, 0);
}

TEST_F(ItemOpeningTest, ASlowReadingShowsItsProgressNamingTheItemAndCancelOpensNothing)
{
    // The delay exceeds all the waits below taken together, so the opening can end in time only
    // through the cancel button.
    m_scope.remote().delayMs = 20000;
    bool opened = false;
    ItemOpening* opening = ItemOpening::start(items(QStringLiteral("a.txt")), &m_window,
                                              [&](const Compare::FileEntries&) { opened = true; });
    // Empty means not ended yet, which keeps that state apart from an ending that reports false.
    std::optional<bool> ended;
    QObject::connect(opening, &ItemOpening::ended, [&](bool done) { ended = done; });
    QTest::qWait(ItemOpening::PROGRESS_DELAY_MS / 2);
    EXPECT_EQ(opening->progressDialog(), nullptr); // a quick reading shows nothing
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return opening->progressDialog() && opening->progressDialog()->isVisible(); }, 5000));
    EXPECT_TRUE(opening->progressDialog()->labelText().contains(QLatin1String("remote|a.txt")))
        << opening->progressDialog()->labelText().toStdString();
    // The window answers meanwhile: this test's own event loop runs.
    QElapsedTimer cancelled;
    cancelled.start();
    opening->progressDialog()->findChild<QPushButton*>()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 5000));
    // The limit is a tenth of the reading's delay, so cancelling must not wait for the reading to
    // finish.
    EXPECT_LT(cancelled.elapsed(), 2000);
    EXPECT_FALSE(*ended);
    // A late callback or message box gets a moment of the event loop to appear before the test
    // checks that there is none.
    QTest::qWait(50);
    EXPECT_FALSE(opened);
    EXPECT_EQ(shownMessageBox(), nullptr);
}

TEST_F(ItemOpeningTest, AFailureNamesTheItemInSentencesAndOpensNothing)
{
    // The two causes differ in their final full stop: the message adds one after "(status 404)"
    // but does not double the one in "gone.".
    const struct
    {
        const char* name;
        QString cause;
        QString message;
    } cases[] = {
        {"a cause without a full stop", QStringLiteral("S3 refused it: NoSuchKey (status 404)"),
         QStringLiteral("The item \"remote|bad.txt\" could not be read: S3 refused it: NoSuchKey "
                        "(status 404). Nothing was opened.")},
        {"a cause with one", QStringLiteral("The server is gone."),
         QStringLiteral("The item \"remote|bad.txt\" could not be read: The server is gone. "
                        "Nothing was opened.")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Both rounds ask for the same name with different causes, so each starts with the
        // resolver cleared.
        Core::FileResolver::instance().clear();
        m_scope.remote().failWith(QStringLiteral("bad.txt"), test.cause);
        bool opened = false;
        ItemOpening::start(items(QStringLiteral("bad.txt")), &m_window,
                           [&](const Compare::FileEntries&) { opened = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownMessageBox() != nullptr; }, 5000));
        EXPECT_EQ(shownMessageBox()->text(), test.message);
        EXPECT_EQ(shownMessageBox()->windowTitle(), ItemOpening::FAILURE_TITLE);
        EXPECT_FALSE(opened);
        // Without this the next round's wait would end at once on the old box and compare the
        // wrong message.
        delete shownMessageBox();
    }
    EXPECT_EQ(m_scope.remote().uiThreadCalls, 0);
}

TEST_F(ItemOpeningTest, TheApplicationsOpeningNeverAsksOnTheUiThread)
{
    // Without a workbench the opening fails after the reading, naming no item.
    ApplicationEntry::openComparisonForItems(items(QStringLiteral("a.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownMessageBox() != nullptr; }, 5000));
    // Only the ending is compared, since the cause in front of it is not what this test is about.
    // The counters below show that the remote item was read on a worker.
    EXPECT_TRUE(shownMessageBox()->text().endsWith(ItemOpening::NOTHING_OPENED))
        << shownMessageBox()->text().toStdString();
    EXPECT_EQ(m_scope.remote().uiThreadCalls, 0);
    EXPECT_GT(m_scope.remote().workerCalls, 0);
}

TEST_F(ItemOpeningTest, TheCheckFailsAQuestionOfTheUiThreadToAnotherFileSystem)
{
    // The count below stays at zero, so the check throws before the question reaches the remote
    // file system.
    EXPECT_THROW(CountingFileSystem::item(QStringLiteral("a.txt")).entry(), Core::UncheckedFailure);
    EXPECT_EQ(m_scope.remote().uiThreadCalls, 0);
    // Item 1 is the local b.txt, which the UI thread may ask about even while the check is on.
    EXPECT_NO_THROW(items(QStringLiteral("a.txt")).at(1).entry());
    // This comes last because the expectations above need the check switched on. The same remote
    // question then goes through.
    Core::UiThreadCheck::disable();
    EXPECT_NO_THROW(CountingFileSystem::item(QStringLiteral("a.txt")).entry());
}

} // namespace
} // namespace Kelvane::App
