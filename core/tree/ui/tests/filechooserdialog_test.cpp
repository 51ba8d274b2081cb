/*
 * Drives the file chooser dialogs through their public calls and checks what they leave behind:
 * the result, the visibility, the message and the bytes in the file system. A test builds a dialog
 * on a start item, sets a name or a selection, accepts, and then reads those four. Folder listings
 * and backup copies end through the event loop, so assertions on them wait for a condition first,
 * while checks made straight after accept() pin down what happens at once. The browser hooks and
 * the save target chooser are set up through static calls, so a test that installs one has to put
 * it back before its captured locals go away.
 */
#include "testfilesystem.h"

#include <core/compare/choice/savetargetchooser.h>
#include <core/tree/ui/browserhooks.h>
#include <core/tree/ui/filechooserdialog.h>
#include <core/tree/ui/filetablepanel.h>
#include <core/tree/ui/foldertreepanel.h>
#include <core/tree/ui/locationbar.h>

#include <core/services/failures/failures.h>
#include <core/services/streams/streamutil.h>
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/local/localfilesystemtype.h>

#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <atomic>
#include <optional>

namespace Kelvane::Tree {
namespace {

using namespace Qt::StringLiterals;
using Testing::FileSystemsScope;
using Testing::TestFileSystem;

// A file that can't be opened gives the marker "<missing>", so an absent file is told apart from
// an empty one. Without it, comparing with an empty QByteArray would pass for a file that was not
// created.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so existing content is replaced. The bytes are on disk once this returns,
// because the QFile closes as it goes out of scope. ASSERT_TRUE leaves only this function: the
// calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the event loop until the condition holds, for at most ten seconds, and returns false on a
// timeout. Results queued for the UI thread arrive only while that loop runs, so a plain sleep
// would not do.
bool settleChooser(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

// Gives each test both file systems and a fresh local folder that holds just "sub" and "old.txt".
// Tests count on those two names: one as an existing folder, the other as an existing file with
// known bytes.
class FileChooserTest : public testing::Test
{
protected:
    FileChooserTest()
        : m_local(std::make_shared<LocalFileSystemType>())
        , m_test(std::make_shared<TestFileSystem>())
        , m_scope({m_local, m_test})
    {
        QDir(m_dir.path()).mkpath(u"sub"_s);
        writeFile(m_dir.filePath(u"old.txt"_s), "old bytes\n");
    }

    // The path need not exist: tests also use this for the item they expect a dialog to create.
    Core::FileItem local(const QString& name) const
    {
        return Core::FileItem(LocalFileSystemType::localItemPath(m_dir.filePath(name)));
    }
    Core::FileItem folder() const
    {
        return Core::FileItem(LocalFileSystemType::localItemPath(m_dir.path()));
    }

    /// A built dialog whose browser shows its folder.
    template<typename Dialog, typename... Args>
    std::unique_ptr<Dialog> built(Args&&... args)
    {
        auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
        dialog->buildShellDialog();
        // EXPECT_TRUE, since the ASSERT macros return without a value and can't be used in a
        // function that returns one. The panel is tested before its table because the condition
        // may run before there is a panel.
        EXPECT_TRUE(settleChooser([&] {
            return dialog->panel() && dialog->panel()->fileTable()->contents() != nullptr;
        }));
        return dialog;
    }

    // Sorted by name, so that two snapshots of an unchanged folder compare equal.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::shared_ptr<LocalFileSystemType> m_local;
    std::shared_ptr<TestFileSystem> m_test;
    // Built from the two pointers above, so it has to stay declared after them: members are
    // initialised in the order of their declaration.
    FileSystemsScope m_scope;
    // Declared last and so destroyed first: the folder is deleted while the file systems are still
    // registered.
    QTemporaryDir m_dir;
};

// The bar in the name also separates the file system from the path in an item path such as
// "test|docs". Here it has to stay part of the plain file name, both in the result and on disk.
TEST_F(FileChooserTest, SavingUnderANewNameCreatesAnEmptyFileAndChoosesIt)
{
    auto dialog
        = built<FileChooserDialog>(nullptr, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::FILE_KIND, folder(), u"Save"_s);
    dialog->setInitialName(u"new a|b.txt"_s);
    dialog->accept();
    // Read without waiting: on the local disk the file is created and the result set before
    // accept() returns.
    EXPECT_EQ(dialog->result(), QList<Core::FileItem> {local(u"new a|b.txt"_s)});
    EXPECT_TRUE(QFile::exists(m_dir.filePath(u"new a|b.txt"_s)));
    EXPECT_EQ(readFile(m_dir.filePath(u"new a|b.txt"_s)), QByteArray());
    EXPECT_FALSE(dialog->isVisible());
}

// Each refused name stands for a different way out: "a/b" reaches into another folder, ".." and
// "." name folders by themselves, and "sub" is an existing folder where a file is wanted.
TEST_F(FileChooserTest, NamesThatLeaveTheFolderOrNameTheOtherKindAreRefused)
{
    auto dialog
        = built<FileChooserDialog>(nullptr, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::FILE_KIND, folder(), u"Save"_s);
    FileChooserPanel* chooser = dialog->chooserPanel();
    // Taken before the loop, so the comparison after it shows that none of the four refusals
    // created anything.
    const QStringList before = entries();
    for (const QString& name : {u"a/b"_s, u".."_s, u"."_s, u"sub"_s}) {
        SCOPED_TRACE(name.toStdString());
        chooser->setName(name);
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->result().isEmpty());
        // The message has to quote the refused name, so a message left over from the previous
        // round doesn't pass for most of these names.
        EXPECT_TRUE(chooser->message().contains(name));
    }
    EXPECT_EQ(entries(), before);

    // A folder chooser refuses a file's name and makes a new folder.
    auto folders
        = built<FileChooserDialog>(nullptr, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::FOLDER_KIND, folder(), u"Folder"_s);
    folders->chooserPanel()->setName(u"old.txt"_s);
    // The panel reports the wrong kind by throwing, while accept() on the next line has to turn
    // the same case into an empty result: an exception leaving it would fail the test.
    EXPECT_THROW(folders->chooserPanel()->existingMatch(), Core::IllegalArgument);
    folders->accept();
    EXPECT_TRUE(folders->result().isEmpty());
    // The same dialog is used again, which shows that a refusal leaves it ready for another name.
    folders->chooserPanel()->setName(u"made"_s);
    folders->accept();
    EXPECT_EQ(folders->result(), QList<Core::FileItem> {local(u"made"_s)});
    EXPECT_TRUE(QFileInfo(m_dir.filePath(u"made"_s)).isDir());
}

// Unlike a refused name, which keeps the dialog open with a message, an empty name closes it with
// an empty result.
TEST_F(FileChooserTest, AnEmptyNameChoosesNothing)
{
    auto dialog
        = built<FileChooserDialog>(nullptr, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::FILE_KIND, folder(), u"Save"_s);
    dialog->accept();
    EXPECT_TRUE(dialog->result().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

// The three answers run against the same target in this order. Its bytes are compared after each
// one, because the chooser only settles the question and makes the backup; writing the new content
// is left to its caller.
TEST_F(FileChooserTest, ASaveAsOntoAnExistingFileAsksAndActsOnTheAnswer)
{
    const Core::FileItem source = local(u"old.txt"_s);
    writeFile(m_dir.filePath(u"target.txt"_s), "the old content\n");
    // Takes the first backup name, so the backup made in the last round has to move on to
    // "target.txt.backup2".
    writeFile(m_dir.filePath(u"target.txt.backup"_s), "an older backup\n");
    struct Case
    {
        OverwriteChoice answer;
        bool closes;
    };
    for (const Case c :
         {Case {OverwriteChoice::CANCEL, false}, Case {OverwriteChoice::REPLACE, true},
          Case {OverwriteChoice::BACKUP_AND_REPLACE, true}}) {
        SCOPED_TRACE(std::string(Core::enumName(c.answer)));
        auto dialog = built<FileChooserDialogVariant>(nullptr, folder(), source);
        int asked = 0;
        dialog->setOverwriteQuestion([&](FileChooserDialogVariant&, const Core::FileItem& target) {
            ++asked;
            EXPECT_EQ(target, local(u"target.txt"_s));
            return c.answer;
        });
        dialog->chooserPanel()->setName(u"target.txt"_s);
        dialog->accept();
        // Exactly one question for each accept(), whatever the answer.
        EXPECT_EQ(asked, 1);
        // The backup copies the whole file: on a worker, even on the local disk.
        EXPECT_EQ(dialog->chooserPanel()->isBusy(),
                  c.answer == OverwriteChoice::BACKUP_AND_REPLACE);
        // Only the backup round really waits here. For the other two the panel is already idle and
        // the condition holds on the first check.
        ASSERT_TRUE(settleChooser([&] { return !dialog->chooserPanel()->isBusy(); }));
        // CANCEL leaves the dialog open with no result, so another name can be tried; the other
        // two answers close it with the one target.
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(dialog->result().size(), c.closes ? 1 : 0);
        EXPECT_EQ(readFile(m_dir.filePath(u"target.txt"_s)), "the old content\n");
    }
    // The backup took the next free name and holds the old bytes; the older one is kept.
    EXPECT_EQ(readFile(m_dir.filePath(u"target.txt.backup2"_s)), "the old content\n");
    EXPECT_EQ(readFile(m_dir.filePath(u"target.txt.backup"_s)), "an older backup\n");
    // The caller then writes the new bytes over the target.
    const auto content = local(u"old.txt"_s).content();
    Core::StreamUtil::copyContent(*content, local(u"target.txt"_s));
    EXPECT_EQ(readFile(m_dir.filePath(u"target.txt"_s)), "old bytes\n");
}

TEST_F(FileChooserTest, AFailedBackupKeepsTheChooserOpenAndTheTargetWhole)
{
    m_test->putFolder(u"docs"_s);
    m_test->putFile(u"docs/t.txt"_s, "precious");
    // "precious" is eight bytes long, so a limit of 3 is reached partway through the copy, after
    // the backup file has been started.
    m_test->writeLimit = 3; // the disk fills up during the copy
    const Core::FileItem docs(Core::ItemPath(u"test|docs"_s));
    // The start folder is on the test file system, so the typed name "t.txt" resolves to
    // "test|docs/t.txt" and meets the file put there.
    auto dialog = built<FileChooserDialogVariant>(nullptr, docs, docs);
    dialog->setOverwriteQuestion([](FileChooserDialogVariant&, const Core::FileItem&) {
        return OverwriteChoice::BACKUP_AND_REPLACE;
    });
    dialog->chooserPanel()->setName(u"t.txt"_s);
    dialog->accept();
    // Not the local disk: the backup runs on a worker.
    EXPECT_TRUE(dialog->chooserPanel()->isBusy());
    ASSERT_TRUE(settleChooser([&] { return !dialog->chooserPanel()->isBusy(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->result().isEmpty());
    // The worker's failure has to reach the user through the panel's message, as accept() has long
    // returned by then.
    EXPECT_TRUE(dialog->chooserPanel()->message().contains(u"No space left"_s));
    EXPECT_EQ(m_test->bytes(u"docs/t.txt"_s), "precious");
    // The backup that was cut short has to be removed, or it would look like a usable copy and
    // take up the name.
    EXPECT_FALSE(m_test->hasFile(u"docs/t.txt.backup"_s));
}

TEST_F(FileChooserTest, ACancelledBackupIsRemovedAndNothingIsReplaced)
{
    // Several megabytes, none of them holes, on a disk that slows down mid-copy.
    QByteArray precious;
    // Appends "0", "1", "2" and so on, a line each, until the content reaches 4194304 bytes. The
    // lines differ, so a shifted or partly copied file would not compare equal to it.
    for (int i = 0; precious.size() < 4 * 1024 * 1024; ++i)
        precious.append(QByteArray::number(i)).append('\n');
    m_test->putFolder(u"docs"_s);
    m_test->putFile(u"docs/quarterly report, final.txt"_s, precious);
    // 65536 bytes, far below the four megabytes to copy, so the copy is certain to be unfinished
    // when Cancel is pressed.
    m_test->holdWritesAt = 64 * 1024;
    // However the test ends, the held copy is let go and has ended before the file system.
    struct LetGo
    {
        TestFileSystem& fs;
        // Runs on an early return from an ASSERT too. The flag has to be set before the wait,
        // since waitForDone() would otherwise block on a copy that is still held. The object is
        // declared before the dialog and so destroyed after it.
        ~LetGo()
        {
            fs.releaseWrites = true;
            QThreadPool::globalInstance()->waitForDone();
        }
    } const letGo {*m_test};
    const Core::FileItem docs(Core::ItemPath(u"test|docs"_s));
    auto dialog = built<FileChooserDialogVariant>(nullptr, docs, docs);
    dialog->setOverwriteQuestion([](FileChooserDialogVariant&, const Core::FileItem&) {
        return OverwriteChoice::BACKUP_AND_REPLACE;
    });
    dialog->show();
    dialog->chooserPanel()->setName(u"quarterly report, final.txt"_s);
    dialog->accept();
    FileChooserPanel* panel = dialog->chooserPanel();
    // Both conditions matter: the copy has to be stuck midway, and the progress window, which
    // appears only after a delay, has to be there to be clicked.
    ASSERT_TRUE(settleChooser([&] {
        return m_test->writesHeld && panel->workProgress() && panel->workProgress()->isVisible();
    }));
    QProgressDialog* progress = panel->workProgress();
    // The whole title shows: the window has room for it as the window manager writes it,
    // with the program's name, beside the frame's buttons.
    EXPECT_GE(progress->width(),
              progress->fontMetrics().horizontalAdvance(progress->windowTitle() + u" — "_s
                                                        + QGuiApplication::applicationDisplayName())
                  + 120);
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr) << "the progress window has no Cancel";
    ASSERT_TRUE(cancel->isVisible());
    // Cancel is pressed while the copy is still held and the writes are released afterwards. The
    // other way round, the copy might finish before the click.
    cancel->click();
    m_test->releaseWrites = true;
    ASSERT_TRUE(settleChooser([&] { return !panel->isBusy(); }));
    EXPECT_TRUE(dialog->isVisible()) << "the chooser stays for another choice";
    EXPECT_TRUE(dialog->result().isEmpty());
    EXPECT_TRUE(panel->message().contains(u"cancelled"_s)) << panel->message().toStdString();
    EXPECT_FALSE(m_test->hasFile(u"docs/quarterly report, final.txt.backup"_s))
        << "the partial backup is gone";
    // The original is compared in full, since a cancelled backup must leave the file it was
    // copying as it was.
    EXPECT_EQ(m_test->bytes(u"docs/quarterly report, final.txt"_s), precious);
    // Either outcome is accepted: the window may have been deleted or merely hidden.
    EXPECT_TRUE(!panel->workProgress() || !panel->workProgress()->isVisible());
}

TEST_F(FileChooserTest, ALongFileWorkShowsItsProgressAfterTheDelayAndEndsIt)
{
    auto dialog = built<FileChooserDialogVariant>(nullptr, folder(), local(u"old.txt"_s));
    FileChooserPanel* panel = dialog->chooserPanel();
    std::atomic<bool> release = false;
    // Starts as true so that the check at the end also fails if the work did not run at all. Both
    // flags are atomic because the worker and the test thread share them.
    std::atomic<bool> onUiThread = true;
    // Holds three states: empty while the work runs, a null exception pointer after success, and a
    // set one after a failure.
    std::optional<std::exception_ptr> ended;
    // The first function is the work and runs on a worker thread; the second is told how it ended.
    // Both capture locals of this test by reference, so they must not outlive it.
    panel->runFileWork(
        local(u"old.txt"_s),
        [&] {
            onUiThread = QThread::currentThread() == qApp->thread();
            // Keeps the work going until the test has seen the progress window, however long the
            // delay before it is.
            while (!release)
                QThread::msleep(5);
        },
        [&](std::exception_ptr failure) { ended = failure; }, u"Backing up old.txt"_s);
    EXPECT_TRUE(panel->isBusy());
    EXPECT_EQ(panel->workProgress(), nullptr); // nothing shows at once
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->workProgress() && panel->workProgress()->isVisible(); }, 10000));
    // Checked before the release, while the window is still sure to be up.
    EXPECT_TRUE(panel->workProgress()->labelText().contains(u"Backing up old.txt"_s));
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 10000));
    EXPECT_FALSE(onUiThread);
    EXPECT_EQ(*ended, nullptr);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(!panel->workProgress() || !panel->workProgress()->isVisible());
}

// The first backup name has no number and the next one ends in 2. With "old.txt.backup" and
// "old.txt.backup2" both taken, the answer is "old.txt.backup3".
TEST_F(FileChooserTest, UniqueNameTriesTheNumberedNamesInTurn)
{
    writeFile(m_dir.filePath(u"old.txt.backup"_s), "1");
    writeFile(m_dir.filePath(u"old.txt.backup2"_s), "2");
    EXPECT_EQ(FileChooserDialogVariant::uniqueName(local(u"old.txt"_s)),
              local(u"old.txt.backup3"_s));
}

TEST_F(FileChooserTest, ANameIsGivenOnlyToASaveDialog)
{
    FileChooserDialog open(nullptr, ChooserMode::OPEN, Core::ChooserSelection::SINGLE,
                           Core::ChooserItemKind::FILE_KIND, folder(), u"Open"_s);
    // The mode alone decides this: the dialog has not been built or shown yet.
    EXPECT_THROW(open.setInitialName(u"x"_s), Core::CoreFailure);
    // A save may have to create the named item, and ANY_KIND doesn't tell whether that would be a
    // file or a folder, so the constructor refuses it.
    EXPECT_THROW(FileChooserDialog(nullptr, ChooserMode::SAVE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::ANY_KIND, folder(), u"Save"_s),
                 Core::UncheckedFailure);
    // This constructor refuses BROWSE as well; the tests below get their browsers from
    // openBrowserWindow().
    EXPECT_THROW(FileChooserDialog(nullptr, ChooserMode::BROWSE, Core::ChooserSelection::SINGLE,
                                   Core::ChooserItemKind::ANY_KIND, folder(), u"Browse"_s),
                 Core::UncheckedFailure);
}

TEST_F(FileChooserTest, ADoubleClickedFileAcceptsAnOpenDialogAndOpensAComparisonFromABrowser)
{
    auto open = built<FileChooserDialog>(nullptr, ChooserMode::OPEN, Core::ChooserSelection::SINGLE,
                                         Core::ChooserItemKind::FILE_KIND, local(u"old.txt"_s),
                                         u"Open"_s);
    // The start file becomes the selected row only once its folder is listed. Emitting the signal
    // earlier would find nothing selected.
    ASSERT_TRUE(settleChooser([&] { return !open->panel()->selectedItems().isEmpty(); }));
    // Stands in for the double click by emitting the panel's signal directly.
    Q_EMIT open->panel()->defaultSelected();
    EXPECT_EQ(open->result(), QList<Core::FileItem> {local(u"old.txt"_s)});

    QList<Core::FileItem> opened;
    // The hook captures a local by reference, so the empty install after the double click has to
    // come before this test returns.
    BrowserHooks::install({[&](const QList<Core::FileItem>& items) { opened = items; }, nullptr});
    FileChooserDialog* browser = FileChooserDialog::openBrowserWindow(local(u"old.txt"_s), nullptr);
    // The test doesn't own this window. The pointer turns null when the window has been deleted,
    // which is awaited after close().
    QPointer<FileChooserDialog> alive(browser);
    ASSERT_TRUE(settleChooser([&] { return !browser->panel()->selectedItems().isEmpty(); }));
    Q_EMIT browser->panel()->defaultSelected();
    BrowserHooks::install({});
    EXPECT_EQ(opened, QList<Core::FileItem> {local(u"old.txt"_s)});
    // A browser stays open after it has handed over a comparison, so that more can be opened from
    // it.
    EXPECT_TRUE(browser->isVisible());
    browser->close();
    ASSERT_TRUE(settleChooser([&] { return alive.isNull(); }));
}

TEST_F(FileChooserTest, OkWithNoRowChosenComparesWithTheFolderTheUserWentInto)
{
    QDir(m_dir.path()).mkpath(u"other"_s);
    writeFile(m_dir.filePath(u"other/inside.txt"_s), "inside\n");
    QList<Core::FileItem> opened;
    BrowserHooks::install({[&](const QList<Core::FileItem>& items) { opened = items; }, nullptr});
    // The start item is one side of the comparison and the choice in the dialog is the other.
    FileChooserDialog* dialog = FileChooserDialog::openCompareChooser(local(u"sub"_s), nullptr);
    QPointer<FileChooserDialog> alive(dialog);
    ASSERT_TRUE(settleChooser([&] { return dialog->panel()->fileTable()->contents() != nullptr; }));
    // The location bar and Enter, as a user goes into a folder.
    QLineEdit* field = dialog->panel()->locationBar()->field();
    field->setFocus();
    // Selects the path already in the field, so the typed one replaces it rather than being added
    // to it.
    field->selectAll();
    QTest::keyClicks(field, m_dir.filePath(u"other"_s));
    QTest::keyClick(field, Qt::Key_Return);
    // Waits for the new folder and for its listing, since OK has to act on the folder gone into
    // and not on the one shown before.
    ASSERT_TRUE(settleChooser([&] {
        return dialog->panel()->currentFolder() == local(u"other"_s)
            && dialog->panel()->fileTable()->contents() != nullptr;
    }));
    // The precondition of the case: with a row selected, that row and not the shown folder would
    // be the choice.
    ASSERT_TRUE(dialog->panel()->selectedItems().isEmpty());
    dialog->getButton(0)->click();
    EXPECT_TRUE(settleChooser([&] { return !opened.isEmpty(); }));
    BrowserHooks::install({});
    // The order counts: the start item comes first, then the folder the user went into.
    EXPECT_EQ(opened, (QList<Core::FileItem> {local(u"sub"_s), local(u"other"_s)}));
    EXPECT_TRUE(settleChooser([&] { return alive.isNull(); }));
}

TEST_F(FileChooserTest, OkWithNoFileChosenSaysWhatToChooseAndStaysOpen)
{
    auto open = built<FileChooserDialog>(nullptr, ChooserMode::OPEN, Core::ChooserSelection::SINGLE,
                                         Core::ChooserItemKind::FILE_KIND, folder(), u"Open"_s);
    open->show();
    ASSERT_TRUE(open->panel()->selectedItems().isEmpty());
    open->getButton(0)->click();
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(open->result().isEmpty());
    // The hint is shown as a tool tip. QToolTip::text() is empty while no tip is visible, so this
    // also proves that it is showing.
    EXPECT_EQ(QToolTip::text(), FileChooserDialog::CHOOSE_A_FILE);
    open->close();
}

TEST_F(FileChooserTest, AComparisonABrowserCannotOpenIsShownWithoutWaitingForTheBox)
{
    // The hook throws, as it would if no comparison could be made of the items. The browser has to
    // catch this and show it, since the exception would otherwise leave the signal.
    BrowserHooks::install(
        {[](const QList<Core::FileItem>&) { throw Core::CoreFailure(u"no differ"_s); }, nullptr});
    FileChooserDialog* browser = FileChooserDialog::openBrowserWindow(local(u"old.txt"_s), nullptr);
    QPointer<FileChooserDialog> alive(browser);
    ASSERT_TRUE(settleChooser([&] { return !browser->panel()->selectedItems().isEmpty(); }));
    // A loop run inside the double click would run this timer before it returns.
    Kelvane::Testing::NestedLoopProbe probe([&] {
        // If the box did run its own loop, closing it here lets the double click return, so the
        // test fails instead of hanging.
        for (auto* box : browser->findChildren<QMessageBox*>())
            box->close();
    });
    Q_EMIT browser->panel()->defaultSelected();
    // Has to follow the signal directly: it marks the point that separates a callback run inside
    // the call from one run after it.
    probe.callReturned();
    BrowserHooks::install({});
    EXPECT_FALSE(probe.ranNested());
    // The box is looked up as a child of the browser and must still be open, because nothing has
    // waited for it.
    const QList<QMessageBox*> boxes = browser->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_TRUE(boxes.front()->text().startsWith(u"The comparison could not be opened."_s));
    EXPECT_TRUE(boxes.front()->text().contains(u"no differ"_s));
    boxes.front()->close();
    browser->close();
    ASSERT_TRUE(settleChooser([&] { return alive.isNull(); }));
}

TEST_F(FileChooserTest, TheSaveChooserOfTheChangeDialogsSavesACopyOfAVersion)
{
    FileChooserDialogVariant::installAsSaveTargetChooser();
    writeFile(m_dir.filePath(u"mine.txt"_s), "the user's version\n");
    QWidget owner;
    // The outer optional tells whether the callback has run, the inner one whether the user chose
    // a target. A cancelled save therefore ends as a set outer value with an empty inner one.
    std::optional<std::optional<Core::FileItem>> copied;
    // "old.txt" only supplies the start folder and the suggested name; the bytes come from
    // "mine.txt". The check of "kept.txt" below shows that the two are not mixed up.
    Choice::SaveTargetChooser::saveCopy(
        &owner, local(u"old.txt"_s), local(u"mine.txt"_s),
        [&](const std::optional<Core::FileItem>& copy) { copied = copy; },
        [](std::exception_ptr) { ADD_FAILURE() << "the copy failed"; });
    // saveCopy() returns while its dialog is open and doesn't hand it out, so the test finds it
    // among the owner's children.
    auto* dialog = owner.findChild<FileChooserDialogVariant*>();
    ASSERT_NE(dialog, nullptr);
    // The suggested name is filled in with a delay. Setting another name before that could have it
    // overwritten.
    ASSERT_TRUE(settleChooser([&] { return dialog->chooserPanel()->name() == u"old.txt"_s; }));
    dialog->chooserPanel()->setName(u"kept.txt"_s);
    dialog->accept();
    ASSERT_TRUE(settleChooser([&] { return copied.has_value(); }));
    EXPECT_EQ(*copied, local(u"kept.txt"_s));
    EXPECT_EQ(readFile(m_dir.filePath(u"kept.txt"_s)), "the user's version\n");

    // Cancelled: nothing chosen, nothing written.
    copied.reset();
    Choice::SaveTargetChooser::saveCopy(
        &owner, local(u"old.txt"_s), local(u"mine.txt"_s),
        [&](const std::optional<Core::FileItem>& copy) { copied = copy; },
        [](std::exception_ptr) { ADD_FAILURE() << "the copy failed"; });
    // The first dialog may still be a child of the owner, so the last one in the list is used.
    QList<FileChooserDialogVariant*> dialogs = owner.findChildren<FileChooserDialogVariant*>();
    ASSERT_FALSE(dialogs.isEmpty());
    dialogs.back()->chooserPanel()->cancelButton()->click();
    ASSERT_TRUE(settleChooser([&] { return copied.has_value(); }));
    EXPECT_FALSE(copied->has_value());
    // The chooser was installed for the whole process, so it is taken out again for the tests that
    // follow.
    Choice::SaveTargetChooser::install(nullptr);
}

TEST_F(FileChooserTest, ASaveAsStartsWithTheStartFilesName)
{
    // A file the comparison has read already has its entry cached: the browser then shows
    // its folder at once, while the dialog is still being built.
    struct Case
    {
        const char* name;
        bool alreadyRead;
    };
    for (const Case& test : {Case {"unread.txt", false}, Case {"read.txt", true}}) {
        SCOPED_TRACE(test.name);
        const QString name = QString::fromUtf8(test.name);
        writeFile(m_dir.filePath(name), "bytes\n");
        const Core::FileItem start = local(name);
        if (test.alreadyRead) {
            // entry() fetches the entry and leaves it cached, which the next line confirms.
            // Without that, the second case would run the same way as the first.
            ASSERT_NE(start.entry(), nullptr);
            ASSERT_NE(start.cachedEntry(), nullptr);
        }
        auto dialog = built<FileChooserDialogVariant>(nullptr, start, local(u"old.txt"_s));
        EXPECT_TRUE(settleChooser([&] { return dialog->chooserPanel()->name() == name; }))
            << dialog->chooserPanel()->name().toStdString();
    }
}

TEST_F(FileChooserTest, TheBrowsersTreeShowsTheStartFoldersNameWholeAtTheFirstSize)
{
    // A folder of a usual name some levels down, as a user's projects are.
    const QString name = u"quarterly-reports-2026-q4"_s;
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"projects/clients/"_s + name));
    const Core::FileItem start(
        LocalFileSystemType::localItemPath(m_dir.filePath(u"projects/clients/"_s + name)));
    FileChooserDialog* browser = FileChooserDialog::openBrowserWindow(start, nullptr);
    QPointer<FileChooserDialog> alive(browser);
    QTreeWidget* tree = browser->panel()->folderTree()->tree();
    // The tree fills in step by step: the start folder's row has to exist, be the current one and
    // be visible before its position means anything.
    ASSERT_TRUE(settleChooser([&] {
        return tree->currentItem() && tree->currentItem()->text(0) == name && tree->isVisible();
    }));
    QTest::qWait(50);

    const QTreeWidgetItem* row = tree->currentItem();
    const QRect cell = tree->visualItemRect(row);
    // An unset icon size is invalid, and the view then draws icons in the style's small size.
    const int icon = tree->iconSize().isValid()
        ? tree->iconSize().width()
        : tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    // The indentation, the icon and the text side by side: a row starting at 80 with an icon of 16
    // and a name of 180 pixels needs 276.
    const int needed = cell.left() + icon + tree->fontMetrics().horizontalAdvance(name);
    const int browserWidth = browser->panel()->width();
    // Under a deep temporary folder the name may need more than the half the tree may take.
    const bool atItsLimit = browser->panel()->folderTree()->width() >= browserWidth / 2 - 2;
    EXPECT_TRUE(tree->viewport()->width() >= needed || atItsLimit)
        << "the start folder's name is cut: " << tree->viewport()->width() << " < " << needed;
    // The file list keeps at least half of the window.
    EXPECT_LE(browser->panel()->folderTree()->width(), browserWidth / 2);
    // Ten pixels are left for the sash between the two sides: of 800, the table has to get at
    // least 390.
    EXPECT_GE(browser->panel()->fileTable()->width(), browserWidth / 2 - 10);

    // From then on the sash is the user's: a larger window grows both sides by their weights.
    const int treeBefore = browser->panel()->folderTree()->width();
    browser->resize(browser->width() + 300, browser->height());
    ASSERT_TRUE(settleChooser([&] { return browser->panel()->width() >= browserWidth + 300; }));
    QTest::qWait(50);
    // The tree has to gain some of the 300 new pixels but not all of them, which shows that both
    // sides grow.
    EXPECT_GT(browser->panel()->folderTree()->width(), treeBefore);
    EXPECT_LT(browser->panel()->folderTree()->width(), treeBefore + 300);
    browser->close();
    ASSERT_TRUE(settleChooser([&] { return alive.isNull(); }));
}

TEST_F(FileChooserTest, WithoutAStartItemTheDialogStartsAtHome)
{
    EXPECT_EQ(FileChooserDialog::defaultStart(),
              Core::FileItem(LocalFileSystemType::localItemPath(QDir::homePath())));
}

} // namespace
} // namespace Kelvane::Tree
