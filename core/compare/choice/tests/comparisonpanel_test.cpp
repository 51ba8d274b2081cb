/*
 * Drives comparison panels through their actions and dialogs and checks loading, status, saving
 * and the handling of inputs that change on disk. A typical test writes files, builds a panel on a
 * TestHost, waits for the load, edits the panel or the files, triggers an action and then looks at
 * the records, the host's flags and the disk. Loads and scans run on workers and report through
 * the event loop, so results need waits. The static switches of TestContentPanel act on panels
 * built while they are set and must be put back. The remote tests also count file system calls on
 * the UI thread.
 */
#include "testpanels.h"

#include <core/compare/choice/changedialogs.h>
#include <core/compare/choice/comparisonhost.h>
#include <core/compare/choice/contentcomparisonpanel.h>
#include <core/compare/choice/equalitypanels.h>
#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/optionsdialog.h>
#include <core/compare/choice/savetargetchooser.h>
#include <core/compare/choice/splitcomparisonpanel.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/work/progresspanel.h>
#include <core/ui/work/taskstatuspanel.h>

#include <core/compare/differregistry.h>
#include <core/compare/tests/testdiffers.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/tasks/taskstatus.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/streamentry.h>

#include <platform/contribution.h>
#include <tests/support/countingfilesystem.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

using TestPanels::TestContentPanel;
using TestPanels::TestHost;
using TestPanels::TestSplitPanel;

// Gives each test a fresh temporary folder, so tests can reuse names such as a.txt, and the
// helpers to write, load and inspect.
class ComparisonPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Creates missing parent folders, so a name like "a/x.txt" works, and replaces the content of
    // an existing file. The file closes on return, so the bytes are on disk before a panel opens
    // the path. A failed open is recorded but does not end the test, as the function has to return
    // a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Gives empty bytes for a file that can't be opened as well as for an empty one.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits for the end of a load, not for its success: Reload becomes enabled after a failed load
    // too. Gives up after five seconds.
    static bool waitLoaded(InputComparisonPanel& panel)
    {
        return QTest::qWaitFor([&] { return panel.reloadAction()->isEnabled(); }, 5000);
    }
    DifferChoice choice(bool embedded = false)
    {
        DifferChoice made(
            TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
            nullptr);
        made.setEmbedded(embedded);
        return made;
    }
    // Turns the tool bar into a list of texts with "|" for a separator, so that one comparison
    // covers both order and grouping.
    static QStringList toolBarTexts(TestHost& host)
    {
        QStringList texts;
        for (QAction* action : host.bar.actions())
            texts.append(action->isSeparator() ? u"|"_s : action->text());
        return texts;
    }
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Ten seconds ahead, so the time differs from the recorded one even where the file system
        // keeps coarse times or the test runs within one tick.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                     QFileDevice::FileModificationTime));
    }
    /// Ctrl+Shift+S: the review opens once its scan has ended.
    static ChangesReviewDialog* openReview(ContentComparisonPanel& panel)
    {
        // The scan runs off the UI thread, so the dialog exists only after the event loop has run.
        // The result is null if no dialog opens within five seconds or if it is of another type.
        panel.reviewAction()->trigger();
        (void)QTest::qWaitFor([&] { return panel.changeDialog() != nullptr; }, 5000);
        return dynamic_cast<ChangesReviewDialog*>(panel.changeDialog());
    }
    // The panel does not hand out its question box, so it is looked for among the visible
    // top-level widgets. Null means that no box is open.
    static QMessageBox* openBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Declared before the folder and so destroyed after it. Hosts and panels are locals of the
    // test bodies and go before both.
    LocalFileSystemScope local;
    QTemporaryDir dir;
};

TEST_F(ComparisonPanelTest, ActivationShowsTheActionsInOrderWithKeysScopedToTheHost)
{
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded);
        TestHost host;
        auto* panel = new TestContentPanel(host,
                                           {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                            LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                           choice(embedded));
        ASSERT_TRUE(waitLoaded(*panel));
        panel->activate();
        // An embedded comparison leaves out Save, the review and the separator after them; the
        // rest keeps its order.
        const QStringList expected = embedded
            ? QStringList {u"Own"_s, u"|"_s, u"Reload"_s, u"Options"_s}
            : QStringList {u"Save"_s, u"Review changes"_s, u"|"_s,      u"Own"_s,
                           u"|"_s,    u"Reload"_s,         u"Options"_s};
        EXPECT_EQ(toolBarTexts(host), expected);
        EXPECT_TRUE(host.window.actions().contains(panel->reloadAction()));
        // With this context the keys work only while the focus is in the host's window or below
        // it, so two comparisons don't compete for the same shortcut.
        EXPECT_EQ(panel->reloadAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        // Activation is a strict pair: a second activate() without a deactivate() between throws,
        // and so does a second deactivate().
        EXPECT_THROW(panel->activate(), Core::IllegalArgument);

        panel->deactivate();
        // Deactivating takes the actions from both the tool bar and the window; activating again
        // must give the same list, with nothing doubled.
        EXPECT_TRUE(host.bar.actions().isEmpty());
        EXPECT_FALSE(host.window.actions().contains(panel->reloadAction()));
        EXPECT_THROW(panel->deactivate(), Core::IllegalArgument);
        panel->activate();
        EXPECT_EQ(toolBarTexts(host), expected);
        // A list with a null entry is refused before anything changes, so the tool bar still shows
        // the old contributions.
        EXPECT_THROW(panel->setContributions({nullptr}), Core::IllegalArgument);
        EXPECT_EQ(toolBarTexts(host), expected);
    }
}

TEST_F(ComparisonPanelTest, TitleNamesTheFirstTwoInputsAndTheToolTipAllPaths)
{
    const QString a = write(u"a/x.txt"_s, "1");
    const QString b = write(u"b/x.txt"_s, "2");
    const QString c = write(u"c/y.txt"_s, "3");
    struct Case
    {
        QStringList paths;
        QString title;
    };
    // Equal names fold into one, so a/x.txt and b/x.txt give "x.txt". Two different names are
    // joined by a bare slash. With three inputs the first two are named and an ellipsis stands for
    // the rest, with spaces around the slashes.
    const QList<Case> cases {{{a}, u"x.txt"_s},
                             {{a, b}, u"x.txt"_s},
                             {{a, c}, u"x.txt/y.txt"_s},
                             {{c, a, b}, u"y.txt / x.txt / …"_s}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title.toStdString());
        TestHost host;
        FileItems items;
        for (const QString& path : test.paths)
            items.append(LocalFileSystemScope::item(path));
        auto* panel = new TestContentPanel(host, items, choice());
        // Checked before the event loop runs: the title, image and tool tip are there from
        // construction and don't wait for the load.
        EXPECT_EQ(host.shownTitle, test.title);
        EXPECT_EQ(host.image, u"comparison.svg"_s);
        // The paths as the user knows them.
        for (const Core::FileItem& item : items)
            EXPECT_TRUE(host.toolTip.contains(item.path().innerText()));
        // The full path text starts with the file system's prefix "local|"; only the inner path is
        // meant for the user.
        EXPECT_FALSE(host.toolTip.contains(u"local|"_s)) << host.toolTip.toStdString();
        ASSERT_TRUE(waitLoaded(*panel));
    }
}

TEST_F(ComparisonPanelTest, LoadReadsEveryInputAndBuildsTheContent)
{
    TestHost host;
    const QString a = write(u"a.txt"_s, "alpha");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "be"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->text(0), "alpha");
    EXPECT_EQ(panel->text(1), "be");
    EXPECT_NE(panel->contentArea()->findChild<QLabel*>(), nullptr);
    // The record holds what the input was like when it was loaded, here the 5 bytes of "alpha" and
    // the file's time in milliseconds. Later change scans compare the disk with it.
    EXPECT_EQ(panel->records()[0].size, 5);
    EXPECT_EQ(panel->records()[0].time, QFileInfo(a).lastModified().toMSecsSinceEpoch());
    EXPECT_FALSE(panel->statusPanel()->isVisible());
}

TEST_F(ComparisonPanelTest, AReloadReplacesEveryWidgetOfTheContent)
{
    // Content of several widgets, as the byte comparison of three inputs builds it.
    TestContentPanel::contentWidgets = 4;
    // Puts the static back when the test ends, even if an ASSERT returns early. A shared_ptr built
    // from nullptr with a deleter still runs that deleter.
    const std::shared_ptr<void> reset(nullptr, [](void*) { TestContentPanel::contentWidgets = 1; });
    TestHost host;
    auto* panel = new TestContentPanel(host,
                                       {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                        LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                       choice());
    ASSERT_TRUE(waitLoaded(*panel));
    // QPointers, because the labels are expected to be deleted by the reload and a plain pointer
    // could not tell that without touching freed memory.
    const QList<QPointer<QLabel>> first = [&] {
        QList<QPointer<QLabel>> labels;
        for (QLabel* label : panel->contentArea()->findChildren<QLabel*>())
            labels.append(label);
        return labels;
    }();
    ASSERT_EQ(first.size(), 4);

    panel->reloadAction()->trigger();
    ASSERT_TRUE(waitLoaded(*panel));
    // Widgets released with deleteLater() go only when their deferred delete event is delivered;
    // this delivers it before the labels are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QLabel>& label : first)
        EXPECT_TRUE(label.isNull());
    EXPECT_EQ(panel->contentArea()->findChildren<QLabel*>().size(), 4);
    // The reload must swap the content area, not stack a second one beside the first.
    EXPECT_EQ(panel->findChildren<QWidget*>(u"contentArea"_s).size(), 1);
}

TEST_F(ComparisonPanelTest, AFailedLoadShowsItsMessageAfterTheStatusDelay)
{
    TestHost host;
    host.window.show();
    auto* panel = new TestContentPanel(host,
                                       {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                        LocalFileSystemScope::item(dir.filePath(u"gone.txt"_s))},
                                       choice());
    // The load stops at the missing second input, which counts as ended: no content is built, and
    // the message is still held back by the status delay.
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->contentArea()->findChild<QLabel*>(), nullptr);
    EXPECT_FALSE(panel->statusPanel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->statusPanel()->isVisible(); }, 3000));
    EXPECT_TRUE(panel->statusLabel()->text().contains(u"gone.txt"_s));
}

TEST_F(ComparisonPanelTest, TheStatusShowsOnlyOnceTheDelayHasPassedOnThePanelsClock)
{
    struct Case
    {
        bool tooLarge;
        int loaderDelayMs;
        bool shows;
    };
    // A failure, a load still running at the delay, and a load that ended before it.
    for (const Case& test :
         {Case {true, 0, true}, Case {false, 1500, true}, Case {false, 0, false}}) {
        SCOPED_TRACE(test.tooLarge ? "too large" : test.loaderDelayMs ? "slow" : "quick");
        TestHost host;
        host.window.show();
        // The switches are set only around the constructor, so this panel's loader picks them up
        // and the next turn starts from the defaults.
        TestContentPanel::loaderTooLarge = test.tooLarge;
        TestContentPanel::loaderDelayMs = test.loaderDelayMs;
        auto* panel = new TestContentPanel(
            host, {LocalFileSystemScope::item(write(u"a.txt"_s, "a"))}, choice());
        TestContentPanel::loaderTooLarge = false;
        TestContentPanel::loaderDelayMs = 0;
        qint64 now = 500'000;
        // The delay now counts from the fake time 500'000. At 500'999 the status must still be
        // hidden, and at 501'000, a full 1000 ms later, it may show.
        panel->setClock([&now] { return now; });
        // The quick and failed cases wait longer than the delay in real time, to show that real
        // time does not count. The slow case waits 200 ms here and 300 ms below, 500 in all, so
        // its load of at least 1500 ms is still running when the status is checked.
        QTest::qWait(test.loaderDelayMs ? 200 : 1200); // real time passes, the panel's clock not
        EXPECT_FALSE(panel->statusPanel()->isVisible());
        now += 999;
        QTest::qWait(150);
        EXPECT_FALSE(panel->statusPanel()->isVisible());
        now += 1;
        QTest::qWait(150);
        EXPECT_EQ(panel->statusPanel()->isVisible(), test.shows);
        if (test.tooLarge) {
            EXPECT_TRUE(panel->statusLabel()->isVisible());
            EXPECT_EQ(panel->statusLabel()->text(),
                      ComparisonTooLarge(2'000'000, 3, u"lines"_s).message());
            // A failure shows its message without progress; a load still running shows progress,
            // and the status hides again when that load ends.
            EXPECT_EQ(panel->statusPanel()->progressPanel(), nullptr);
        } else if (test.shows) {
            ASSERT_NE(panel->statusPanel()->progressPanel(), nullptr);
            ASSERT_TRUE(waitLoaded(*panel));
            EXPECT_FALSE(panel->statusPanel()->isVisible());
        }
        ASSERT_TRUE(waitLoaded(*panel));
    }
}

TEST_F(ComparisonPanelTest, AnInputMissingAtOpenIsReportedOnlyWhenItAppears)
{
    TestHost host;
    const QString gone = dir.filePath(u"gone.txt"_s);
    const QString b = write(u"b.txt"_s, "b");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(gone), LocalFileSystemScope::item(b)}, choice());
    ASSERT_TRUE(waitLoaded(*panel));
    // A time and size of -1 record that the input was not there, so that its absence is a known
    // state and not a change.
    EXPECT_EQ(panel->records()[0].time, -1);
    EXPECT_EQ(panel->records()[0].size, -1);
    // The list shows no size or time for it.
    for (const int column : {Choice::FileListModel::SIZE, Choice::FileListModel::TIME})
        EXPECT_EQ(panel->inputTable()->model()->index(0, column).data().toString(), QString());
    // Rows are numbered from one for the user: index 1 reads "2".
    EXPECT_EQ(panel->inputTable()->model()->headerData(1, Qt::Vertical).toString(), u"2"_s);
    EXPECT_EQ(panel->records()[1].size, 1); // recorded although the load stopped before it
    // The first input is still missing as recorded, so there is nothing to report.
    EXPECT_FALSE(panel->scanInputs().anyChange());

    write(u"gone.txt"_s, "now here");
    const InputChangeScan scan = panel->scanInputs();
    // An input that was recorded as absent and now exists counts as changed, not as missing.
    EXPECT_EQ(scan.changed, (QList<bool> {true, false}));
    EXPECT_FALSE(scan.anyMissing());

    QFile::remove(b);
    // Missing is told only of an input that was there when it was recorded; the second one was,
    // with a size of 1.
    EXPECT_EQ(panel->scanInputs().missing, (QList<bool> {false, true}));
}

TEST_F(ComparisonPanelTest, APanelClosedDuringItsLoadLeavesTheStepsNothingDangling)
{
    // Long enough that the load is still under way when the panel is deleted.
    TestContentPanel::loaderDelayMs = 300;
    {
        TestHost host;
        auto* panel = new TestContentPanel(
            host, {LocalFileSystemScope::item(write(u"a.txt"_s, "a"))}, choice());
        EXPECT_TRUE(panel->isLoading());
        delete panel;
    }
    // Put back before the second panel is built, which would otherwise load slowly as well.
    TestContentPanel::loaderDelayMs = 0;
    QTest::qWait(500); // the steps end and their posted completion finds no panel
    // A later panel must still load, which shows that the abandoned load did not block the
    // workers.
    TestHost host;
    auto* panel = new TestContentPanel(host, {LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                       choice());
    EXPECT_TRUE(waitLoaded(*panel));
}

TEST_F(ComparisonPanelTest, TheDiscardQuestionWaitsForItsAnswerWithoutANestedEventLoop)
{
    enum class Answer { YES, NO, PANEL_CLOSED };
    for (const Answer answer : {Answer::YES, Answer::NO, Answer::PANEL_CLOSED}) {
        SCOPED_TRACE(static_cast<int>(answer));
        TestHost host;
        // A QPointer, as one of the three cases deletes the panel while its question is open.
        QPointer<TestContentPanel> panel
            = new TestContentPanel(host,
                                   {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                    LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                   choice());
        ASSERT_TRUE(waitLoaded(*panel));
        panel->edit(0, "edited");

        // A nested loop would run this timer before trigger() returns.
        Kelvane::Testing::NestedLoopProbe probe([&] {
            if (QMessageBox* box = openBox())
                box->reject();
        });
        panel->reloadAction()->trigger();
        // Marks the point where trigger() came back; the probe can then tell a timer that ran
        // inside the call from one that runs later.
        probe.callReturned();
        ASSERT_FALSE(probe.ranNested());
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), u"The comparison has unsaved changes. Discard them?"_s);

        switch (answer) {
        case Answer::YES:
            box->button(QMessageBox::Yes)->click();
            // Yes discards the edit by loading the file again, so the text goes from "edited" back
            // to "a".
            EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text(0) == "a"; }, 5000));
            break;
        case Answer::NO:
            box->button(QMessageBox::No)->click();
            // Gives a wrongly started reload time to replace the text before it is checked.
            QTest::qWait(50);
            EXPECT_EQ(panel->text(0), "edited");
            break;
        case Answer::PANEL_CLOSED:
            // The question must go with its panel; the check after the switch finds no box left
            // open.
            delete panel.data();
            QTest::qWait(50);
            break;
        }
        EXPECT_EQ(openBox(), nullptr);
    }
}

TEST_F(ComparisonPanelTest, SaveWritesTheEditedInputAndClearsDirty)
{
    TestHost host;
    const QString a = write(u"a.txt"_s, "old");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_FALSE(panel->saveAction()->isEnabled());
    // Reads the text as the input table shows it, so the checks cover the list's refresh and not
    // just the records behind it.
    const auto shown = [panel](int row, int column) {
        return panel->inputTable()->model()->index(row, column).data().toString();
    };
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), a);
    EXPECT_EQ(shown(0, Choice::FileListModel::SIZE), u"3 b"_s);
    panel->edit(0, "new text");
    EXPECT_TRUE(host.dirty);
    EXPECT_TRUE(panel->saveAction()->isEnabled());
    // Only the edited row gets the star; the other input is untouched by the edit.
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), u"* "_s + a);
    EXPECT_EQ(shown(1, Choice::FileListModel::PATH), dir.filePath(u"b.txt"_s));
    // The checks follow without running the event loop, so the save has written the file and
    // refreshed the list by the time trigger() returns.
    panel->saveAction()->trigger();
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), a);
    EXPECT_EQ(shown(0, Choice::FileListModel::SIZE), u"8 b"_s);
    EXPECT_EQ(read(a), "new text");
    EXPECT_FALSE(host.dirty);
    EXPECT_FALSE(panel->saveAction()->isEnabled());
    // The save records the input anew, "new text" being 8 bytes; otherwise the panel's own write
    // would look like a change on disk.
    EXPECT_EQ(panel->records()[0].size, 8);
    // Just the two inputs are in the folder: no temporary file of the save is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ComparisonPanelTest, SaveNeverOverwritesAnInputChangedOnDisk)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "loaded");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "mine");
    // "theirs" is as long as "loaded", 6 bytes each, so the size can't give the change away. The
    // time set below does.
    write(u"a.txt"_s, "theirs");
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                 QFileDevice::FileModificationTime));
    file.close();
    // Taken after the outside change: the save has to leave exactly these bytes.
    const QByteArray before = QCryptographicHash::hash(read(a), QCryptographicHash::Sha256);

    // The save looks at the disk before it writes. As the file no longer matches its record, the
    // review opens and the edit stays unsaved.
    panel->save(Core::NoProgress::instance());
    EXPECT_EQ(QCryptographicHash::hash(read(a), QCryptographicHash::Sha256), before);
    EXPECT_TRUE(host.dirty);
    auto* review = dynamic_cast<ChangesReviewDialog*>(panel->changeDialog());
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(review->rowText(0).contains(u"changed on disk"_s));
    // The changed and edited first input can be settled in two ways; the second input is as it was
    // loaded and offers none.
    EXPECT_EQ(review->rowActions(0).size(), 2);
    EXPECT_TRUE(review->rowActions(1).isEmpty());
    ASSERT_NE(review->preview(), nullptr);
    EXPECT_EQ(review->preview()->currentIndex(), 0);
    // The dialog may delete itself once closed, so it is watched and not used directly afterwards.
    const QPointer<ChangesReviewDialog> watched = review;
    review->close(); // Apply with nothing marked: nothing changes
    QTest::qWait(20);
    // A closed dialog may be gone already.
    EXPECT_TRUE(!watched || !watched->isVisible());
    // Closing without a decision must keep the edit as unsaved and the outside version on disk.
    EXPECT_TRUE(panel->records()[0].dirty);
    EXPECT_FALSE(panel->records()[1].dirty);
    EXPECT_EQ(read(a), "theirs");
}

TEST_F(ComparisonPanelTest, TheReviewShowsEveryColumnAndALongSettledMessageLeavesTheInputRoom)
{
    TestHost host;
    host.window.resize(600, 400);
    host.window.show();
    const QString a = write(u"a.txt"_s, "loaded");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "mine");
    auto* review = openReview(*panel);
    ASSERT_NE(review, nullptr);
    QTableWidget* rows = review->rows();
    QHeaderView* header = rows->horizontalHeader();
    // QTableView makes sizeHintForColumn() protected while its base has it public, so it is called
    // through a base reference.
    const QAbstractItemView& view = *rows;
    // The last column holds the means to settle a row. It must be at least as wide as its content
    // and end inside the viewport, so that no scrolling is needed to reach it.
    const auto settleColumnShows = [&] {
        EXPECT_GE(header->sectionSize(2), view.sizeHintForColumn(2));
        EXPECT_LE(header->sectionViewportPosition(2) + header->sectionSize(2),
                  rows->viewport()->width());
    };
    // Column widths are settled once the event loop has laid out the shown dialog.
    QTest::qWait(20);
    settleColumnShows();
    // The dialog may grow beyond its 600 pixel host but has to stay within the screen.
    EXPECT_GT(review->width(), 600);
    EXPECT_LE(review->frameGeometry().width(), review->screen()->availableGeometry().width());

    // With 300 extra letters the message can't fit its column, which puts the sharing of the width
    // to the test.
    const QString message = u"a.txt: my version saved as "_s + QString(300, u'x');
    ASSERT_TRUE(review->keepMyVersion(message, LocalFileSystemScope::item(a), 0));
    QTest::qWait(20);
    settleColumnShows();
    EXPECT_EQ(review->rowText(0), message);
    // The text in the cell is cut off, so the tool tip has to carry all of it.
    EXPECT_EQ(rows->item(0, 1)->toolTip(), message);
    EXPECT_LT(header->sectionSize(1), view.sizeHintForColumn(1)); // elided
    // The first two columns share what the last one leaves. With a viewport of 800 and a last
    // column of 200, room is 300, and the input column gets at least that or its full hint if this
    // is smaller.
    const int room = (rows->viewport()->width() - header->sectionSize(2)) / 2;
    EXPECT_GE(header->sectionSize(0), std::min(view.sizeHintForColumn(0), room));
    review->close();
}

TEST_F(ComparisonPanelTest, TheReviewSettlesEachInputAndApplyReloadsWithTheChosenVersions)
{
    struct Case
    {
        std::optional<ResolveKind> kind; // none: the input was removed and is written again
        QByteArray fileAfter;
        QByteArray shownAfter;
    };
    const QList<Case> cases {{ResolveKind::OVERWRITE_FILE, "mine", "mine"},
                             {ResolveKind::TAKE_FILE, "theirs", "theirs"},
                             {std::nullopt, "mine", "mine"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind ? int(*test.kind) : -1);
        TestHost host;
        host.window.show();
        const QString a = write(u"a.txt"_s, "loaded");
        const QString b = write(u"b.txt"_s, "b");
        auto* panel = new TestContentPanel(
            host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(b)}, choice());
        ASSERT_TRUE(waitLoaded(*panel));
        panel->edit(0, "mine");
        // This edit is never settled in the review, so it shows what Apply does to an input that
        // is only edited.
        panel->edit(1, "b edited");
        if (test.kind) {
            write(u"a.txt"_s, "theirs");
            QFile file(a);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                         QFileDevice::FileModificationTime));
        } else {
            QFile::remove(a);
        }
        auto* review = openReview(*panel);
        ASSERT_NE(review, nullptr);
        // A changed input may be left unsettled, so Apply is open at once. A missing one has to be
        // settled first, and until then neither Apply nor closing works.
        EXPECT_EQ(review->applyButton()->isEnabled(), bool(test.kind));
        if (!test.kind) {
            review->close(); // refused while an input is missing
            EXPECT_TRUE(review->isVisible());
        }
        // With no kind given, the missing file is written again from the edited text; otherwise
        // the kind says which version wins.
        review->resolve(0, test.kind);
        // The choice reaches the disk as soon as the row is settled, before Apply is pressed.
        EXPECT_EQ(read(a), test.fileAfter);
        EXPECT_TRUE(review->applyButton()->isEnabled());
        EXPECT_EQ(review->statusLabel()->text(), ChangesReviewDialog::SETTLED_TEXT);
        // A settled row turns its choices off, so it can't be settled a second time.
        EXPECT_FALSE(review->rowActions(0).front()->isEnabled());
        const QPointer<ChangesReviewDialog> reviewAlive(review);
        review->applyButton()->click();
        // Apply settles the inputs on a worker before the dialog goes.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !reviewAlive || !reviewAlive->isVisible(); }, 3000));
        if (test.kind == ResolveKind::TAKE_FILE) {
            // Every side reloads; the edited second side from the user's snapshot.
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->text(0) == "theirs"; }, 3000));
            ASSERT_TRUE(waitLoaded(*panel));
            EXPECT_EQ(panel->text(1), "b edited");
            // The snapshot supplies just the content: the input still names the real file, which
            // keeps its old "b" on disk.
            EXPECT_EQ(panel->inputs()[1], LocalFileSystemScope::item(b));
            EXPECT_FALSE(panel->records()[0].dirty);
        }
        EXPECT_EQ(panel->text(0), test.shownAfter);
        EXPECT_EQ(read(b), "b");
        // Apply ends the review, not the comparison.
        EXPECT_EQ(host.closed, 0);
    }
}

TEST_F(ComparisonPanelTest, TakingTheFilesVersionWarnsOfLostEditsOnlyWhenThereAreSome)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        TestHost host;
        host.window.show();
        const QString a = write(u"a.txt"_s, "loaded");
        auto* panel = new TestContentPanel(
            host,
            {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
            choice());
        ASSERT_TRUE(waitLoaded(*panel));
        if (edited)
            panel->edit(0, "mine");
        write(u"a.txt"_s, "theirs");
        // "loaded" and "theirs" have the same length, so the change can only be seen by the time.
        touch(a);
        auto* review = openReview(*panel);
        ASSERT_NE(review, nullptr);
        ASSERT_EQ(review->rowActions(0).size(), 2);
        review->rowActions(0).at(1)->trigger(); // "Take the file's version"
        // The question opens as a child of the review and trigger() returns meanwhile, so it can
        // be looked up right away.
        auto* ask = review->findChild<ResolveChangeDialog*>();
        ASSERT_NE(ask, nullptr);
        // The warning appears exactly when the input was edited, as otherwise nothing of the
        // user's would be lost.
        EXPECT_EQ(ask->text().contains(u"unsaved edits"_s), edited) << ask->text().toStdString();
        EXPECT_TRUE(ask->text().contains(u"a.txt"_s));
        ask->close();
        review->close();
        QTest::qWait(20);
        delete panel;
    }
}

TEST_F(ComparisonPanelTest, SaveAsAndSaveACopyGoThroughTheProgramsSaveChooser)
{
    struct Case
    {
        std::optional<ResolveKind> copyThen; // none: "save as" of the row
        QByteArray inputAfter;
        QByteArray chosenAfter;
    };
    // Save as writes my version to the chosen file, which becomes the input; a copy keeps
    // the version that the resolution loses.
    const QList<Case> cases {{std::nullopt, "theirs", "mine"},
                             {ResolveKind::OVERWRITE_FILE, "mine", "theirs"},
                             {ResolveKind::TAKE_FILE, "theirs", "mine"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.copyThen ? int(*test.copyThen) : -1);
        TestHost host;
        host.window.show();
        const QString a = write(u"a.txt"_s, "loaded");
        const QString chosen = write(u"chosen.txt"_s, "old");
        auto* panel = new TestContentPanel(
            host,
            {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
            choice());
        ASSERT_TRUE(waitLoaded(*panel));
        panel->edit(0, "mine");
        write(u"a.txt"_s, "theirs");
        QFile file(a);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                     QFileDevice::FileModificationTime));
        file.close();
        std::optional<Core::FileItem> askedAt;
        // The chooser is replaced for the whole process and captures locals of this turn by
        // reference, so it is taken out again at the end of the turn. It answers at once, as if
        // the user had picked the file.
        Choice::SaveTargetChooser::install([&](QWidget*, const Core::FileItem& start,
                                               const Core::FileItem&,
                                               const Choice::SaveTargetChooser::Done& done) {
            askedAt = start;
            done(LocalFileSystemScope::item(chosen));
        });
        auto* review = openReview(*panel);
        ASSERT_NE(review, nullptr);
        ASSERT_NE(review->saveAsAction(0), nullptr);
        // Save as is there for the unchanged second input too, although that row has nothing to
        // settle.
        ASSERT_NE(review->saveAsAction(1), nullptr);
        if (test.copyThen)
            review->saveCopyThenResolve(0, *test.copyThen);
        else
            review->saveAsAction(0)->trigger();
        // The copy runs off the UI thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return read(chosen) == test.chosenAfter; }, 3000));
        // The chooser starts at the input's own file.
        EXPECT_EQ(askedAt, LocalFileSystemScope::item(a));
        // The row settles once the copy is there.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !review->rowActions(0).front()->isEnabled(); }, 3000));
        EXPECT_EQ(read(a), test.inputAfter);
        EXPECT_TRUE(review->applyButton()->isEnabled());
        // Save as stays available after the row is settled, unlike the choices between versions.
        EXPECT_TRUE(review->saveAsAction(0)->isEnabled());
        // Only Save as moves the comparison to the chosen file; after a copy the input is still
        // the old one.
        EXPECT_EQ(panel->inputs()[0], LocalFileSystemScope::item(test.copyThen ? a : chosen));
        // The preview, which compared the file with my version, says what became of it.
        ASSERT_NE(review->preview(), nullptr);
        // Once settled, the page with the comparison gives way to a plain label that names the
        // version and its fate.
        const auto* settled = qobject_cast<QLabel*>(review->preview()->currentWidget());
        ASSERT_NE(settled, nullptr);
        EXPECT_TRUE(settled->text().startsWith(u"a.txt: my version"_s)
                    || settled->text().startsWith(u"a.txt: the file's version"_s))
            << settled->text().toStdString();
        Choice::SaveTargetChooser::install({});
        review->close();
    }
}

TEST_F(ComparisonPanelTest, ACopyThatFailsResolvesNothing)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "loaded");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "mine");
    auto* review = openReview(*panel);
    ASSERT_NE(review, nullptr);
    // A file in a folder that does not exist cannot take the copy.
    Choice::SaveTargetChooser::install([&](QWidget*, const Core::FileItem&, const Core::FileItem&,
                                           const Choice::SaveTargetChooser::Done& done) {
        done(LocalFileSystemScope::item(dir.filePath(u"gone/copy.txt"_s)));
    });
    // The copy comes first because overwriting destroys the file's version. When the copy fails, a
    // problem dialog opens under the review, the file keeps "loaded" and the row stays open for
    // another choice.
    review->saveCopyThenResolve(0, ResolveKind::OVERWRITE_FILE);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !review->findChildren<Ui::ProblemDialog*>().isEmpty(); }, 3000));
    EXPECT_EQ(read(a), "loaded");
    EXPECT_TRUE(review->rowActions(0).front()->isEnabled());
    Choice::SaveTargetChooser::install({});
    review->close();
}

TEST_F(ComparisonPanelTest, TheReviewOfAMissingInputCanCloseTheComparison)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "loaded");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    // Removed after the load, so the record says it was there and the scan reports it as missing.
    QFile::remove(a);
    auto* review = openReview(*panel);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->getTitle(), ChangeDialogBase::MISSING_TITLE);
    EXPECT_EQ(review->statusLabel()->text(), ChangesReviewDialog::MISSING_WARNING);
    QPushButton* closeButton = nullptr;
    // Finds the button by its text; if several matched, the last one would be kept.
    for (QPushButton* button : review->findChildren<QPushButton*>())
        closeButton = button->text() == ChangesReviewDialog::CLOSE_TEXT ? button : closeButton;
    ASSERT_NE(closeButton, nullptr);
    closeButton->click();
    EXPECT_FALSE(review->isVisible());
    // The review hides at once, but the host is asked to close later, from the event loop, and
    // exactly once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.closed == 1; }, 2000));
}

TEST_F(ComparisonPanelTest, AFailedWriteKeepsTheFileWholeAndTheInputDirty)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "whole");
    auto* panel = new TestContentPanel(host, {LocalFileSystemScope::item(a)}, choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "edited");
    // A target whose folder is gone: the new file can't be made.
    const Core::FileItem nowhere = LocalFileSystemScope::item(dir.filePath(u"no/such/a.txt"_s));
    // A failed write returns false and changes no state: the input keeps its old file and stays
    // dirty.
    EXPECT_FALSE(panel->saveInput(nowhere, 0));
    EXPECT_EQ(read(a), "whole");
    EXPECT_TRUE(host.dirty);
    EXPECT_EQ(panel->inputs()[0], LocalFileSystemScope::item(a));

    // The file system fills up half-way through the write.
    panel->diskFull = true;
    panel->saveAction()->trigger();
    EXPECT_EQ(read(a), "whole");
    EXPECT_TRUE(host.dirty);
    // The half-written data must not stay behind in a file of its own next to the input.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {u"a.txt"_s});
    // The failures open windows of their own; they are closed here so that none stays up into the
    // next test.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &host.window && widget->isVisible())
            widget->close();
    }
}

TEST_F(ComparisonPanelTest, SplitPanelCopiesSameNamedInputsToFilesOfTheirOwn)
{
    const QString a = write(u"a/x.txt"_s, "first side");
    const QString b = write(u"b/x.txt"_s, "second");
    QStringList paths;
    {
        TestHost host;
        auto* panel = new TestSplitPanel(
            host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(b)}, choice());
        ASSERT_TRUE(waitLoaded(*panel));
        paths = {panel->localPath(0), panel->localPath(1)};
        ASSERT_FALSE(paths[0].isEmpty());
        // Both inputs are called x.txt, so copies placed by name alone would overwrite each other.
        EXPECT_NE(paths[0], paths[1]);
        EXPECT_EQ(read(paths[0]), "first side");
        EXPECT_EQ(read(paths[1]), "second");
        // This panel works on copies, so it offers no Save, neither as a state nor among its
        // actions.
        EXPECT_FALSE(panel->isSaveable());
        EXPECT_FALSE(panel->contributions().contains(panel->saveAction()));
        // A snapshot is written to a place of its own and never to the input.
        const Core::FileItem snapshot = panel->writeSnapshot(1);
        EXPECT_NE(snapshot.path(), panel->inputs()[1].path());
    }
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
}

TEST_F(ComparisonPanelTest, ActivationsWithinATenthOfASecondCheckOnce)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "a");
    auto* panel = new ContentEqualityPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    qint64 now = 100'000;
    // Set before the first activation, so the pause between checks is measured on this clock
    // alone.
    panel->setClock([&now] { return now; });
    ASSERT_TRUE(waitLoaded(*panel));
    panel->activate(); // the first check finds nothing
    QTest::qWait(100);
    EXPECT_EQ(panel->changeDialog(), nullptr);

    touch(a);
    // At 100'050 only 50 ms have passed since the check at 100'000, so this activation skips the
    // scan although the file was touched.
    now += 50;
    panel->deactivate();
    panel->activate();
    QTest::qWait(200);
    EXPECT_EQ(panel->changeDialog(), nullptr);

    // At 100'250 the pause is over and the same touch is found; the skipped activation has not
    // lost it.
    now += 200;
    panel->deactivate();
    panel->activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 3000));
    auto* dialog = dynamic_cast<InputsChangedDialog*>(panel->changeDialog());
    ASSERT_NE(dialog, nullptr);
    // Keep is the default button, so Enter and the close box both lead to the choice that reloads
    // nothing.
    EXPECT_EQ(dialog->getButton(1)->text(), InputsChangedDialog::KEEP_TEXT);
    EXPECT_TRUE(dialog->getButton(1)->isDefault());
    dialog->close(); // the close box keeps
    QTest::qWait(20);
    // Keeping marks the changed input as dirty, since what is shown no longer matches its file;
    // the unchanged one stays as it was.
    EXPECT_TRUE(host.dirty);
    EXPECT_TRUE(panel->records()[0].dirty);
    EXPECT_FALSE(panel->records()[1].dirty);
}

// A load under way holds no pool thread: the panel hears of its end from the task itself.
TEST_F(ComparisonPanelTest, ALoadUnderWayHoldsNoPoolThread)
{
    TestHost host;
    host.window.show();
    const FileItems items {LocalFileSystemScope::item(write(u"held.c"_s, "int a;\n"))};
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Workers left over from earlier tests would raise the count, so they are waited for before
    // the idle level is taken.
    pool.waitForDone(5000);
    const int idle = pool.activeThreadCount();
    auto gate = std::make_shared<Core::Testing::Gate>();
    // The loader of the next panel takes this gate and stops there until it is opened. The static
    // is cleared right after, so no other panel waits at it.
    TestContentPanel::loadGate = gate;
    auto* panel = new TestContentPanel(host, items, choice());
    TestContentPanel::loadGate.reset();
    // Short workers of the panel (its input list) end; the load stays at the gate.
    QDeadlineTimer deadline(3000);
    // Polls with a sleep and does not run the event loop; the count can fall back to idle only if
    // the held load occupies no thread.
    while (pool.activeThreadCount() > idle && !deadline.hasExpired())
        QThread::msleep(2);
    EXPECT_EQ(pool.activeThreadCount(), idle);
    // Shows that the idle pool is not due to a load that has already finished.
    EXPECT_FALSE(Core::isTerminal(panel->lastLoad->taskStatus().state));
    gate->open();
    EXPECT_TRUE(waitLoaded(*panel));
    delete panel;
}

TEST_F(ComparisonPanelTest, AChangeCheckThatALoadOvertakesShowsNoDialog)
{
    // Before the load records the inputs, every file on disk looks changed; the load ends
    // before the panel hears of a check started meanwhile, and nothing changed on disk.
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        TestHost host;
        host.window.show();
        FileItems items;
        for (int i = 0; i < count; ++i)
            items.append(LocalFileSystemScope::item(write(u"in%1.c"_s.arg(i), "int a;\n")));
        auto gate = std::make_shared<Core::Testing::Gate>();
        TestContentPanel::loadGate = gate;
        auto* panel = new TestContentPanel(host, items, choice());
        TestContentPanel::loadGate.reset();
        qint64 now = 100'000;
        // Fixed at one instant, so the pause between checks can't run out by real time during the
        // test.
        panel->setClock([&now] { return now; });
        QThreadPool& pool = *QThreadPool::globalInstance();
        const int waiting = pool.activeThreadCount(); // the load's waiter among them
        // Activation and the review action both ask for a check while the load is still held at
        // the gate.
        panel->activate();
        panel->reviewAction()->trigger();
        // The check's worker ends before the load may go on; the event loop does not run.
        QDeadlineTimer deadline(5000);
        // Since the event loop stands still, the finished check can only leave its result in the
        // queue; the panel has not heard of it yet.
        while (pool.activeThreadCount() > waiting && !deadline.hasExpired())
            QThread::msleep(2);
        gate->open();
        // Waits for the load in the same way. When waitLoaded() then runs the loop, both ends are
        // waiting, and the check's result is older than the new records.
        while (!Core::isTerminal(panel->lastLoad->taskStatus().state) && !deadline.hasExpired())
            QThread::msleep(2);
        ASSERT_FALSE(deadline.hasExpired());
        ASSERT_TRUE(waitLoaded(*panel));
        QTest::qWait(50);
        EXPECT_EQ(panel->changeDialog(), nullptr);
        // The dialog is absent because nothing changed, not because the records were left out.
        EXPECT_FALSE(panel->scanInputs().anyChange());

        // The next activation still finds a real change.
        touch(items[0].path().segmentAt(0));
        // One second on the panel's clock is well past the pause, so this activation does check.
        now += 1000;
        panel->deactivate();
        panel->activate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 3000));
        auto* review = dynamic_cast<ChangesReviewDialog*>(panel->changeDialog());
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(review->getTitle(), ChangeDialogBase::CHANGED_TITLE);
        review->close();
        QTest::qWait(20);
        delete panel;
    }
}

TEST_F(ComparisonPanelTest, TheInputsChangedDialogOffersReloadOnlyWithoutAMissingInput)
{
    struct Case
    {
        bool removed;
        QString pressed;
        QStringList buttons;
    };
    // A missing input can't be loaded again, so Reload is left out and Keep moves up to the first
    // place.
    const QList<Case> cases {
        {false,
         InputsChangedDialog::RELOAD_TEXT,
         {InputsChangedDialog::RELOAD_TEXT, InputsChangedDialog::KEEP_TEXT,
          InputsChangedDialog::CLOSE_TEXT}},
        {false,
         InputsChangedDialog::KEEP_TEXT,
         {InputsChangedDialog::RELOAD_TEXT, InputsChangedDialog::KEEP_TEXT,
          InputsChangedDialog::CLOSE_TEXT}},
        {false,
         InputsChangedDialog::CLOSE_TEXT,
         {InputsChangedDialog::RELOAD_TEXT, InputsChangedDialog::KEEP_TEXT,
          InputsChangedDialog::CLOSE_TEXT}},
        {true,
         InputsChangedDialog::KEEP_TEXT,
         {InputsChangedDialog::KEEP_TEXT, InputsChangedDialog::CLOSE_TEXT}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(
            QString(test.pressed + (test.removed ? u" removed"_s : u" touched"_s)).toStdString());
        TestHost host;
        host.window.show();
        const QString a = write(u"a.txt"_s, "same");
        auto* panel = new ContentEqualityPanel(
            host,
            {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "same"))},
            choice());
        ASSERT_TRUE(waitLoaded(*panel));
        if (test.removed)
            QFile::remove(a);
        else
            touch(a);
        panel->checkInputsChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 3000));
        auto* dialog = dynamic_cast<InputsChangedDialog*>(panel->changeDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getTitle(),
                  test.removed ? ChangeDialogBase::MISSING_TITLE : ChangeDialogBase::CHANGED_TITLE);
        QStringList buttons;
        QPushButton* pressed = nullptr;
        for (int i = 0; i < test.buttons.size(); ++i) {
            // Buttons are read by position, so the comparison below covers their order as well as
            // their texts.
            buttons.append(dialog->getButton(i)->text());
            if (buttons.back() == test.pressed)
                pressed = dialog->getButton(i);
        }
        EXPECT_EQ(buttons, test.buttons);
        EXPECT_EQ(dialog->rowText(0), test.removed ? u"missing"_s : dialog->rowText(0));
        ASSERT_NE(pressed, nullptr);
        int loads = 0;
        // Connected after the first load has ended, so only a reload caused by the answer is
        // counted.
        QObject::connect(panel, &InputComparisonPanel::loadEnded, [&loads] { ++loads; });
        pressed->click();
        // The dialog hides at once, but the panel acts on the answer from the event loop, which
        // does not run until the wait below.
        EXPECT_FALSE(panel->changeDialog() && panel->changeDialog()->isVisible());
        QTest::qWait(20); // the panel goes on from the event loop
        EXPECT_EQ(panel->changeDialog(), nullptr);
        const bool reloads = test.pressed == InputsChangedDialog::RELOAD_TEXT;
        ASSERT_TRUE(waitLoaded(*panel));
        QTest::qWait(20);
        EXPECT_EQ(loads, reloads ? 1 : 0);
        // Only Keep leaves the comparison dirty: a reload shows the files as they are, and closing
        // asks for nothing more.
        EXPECT_EQ(host.dirty, test.pressed == InputsChangedDialog::KEEP_TEXT);
        EXPECT_EQ(host.closed, test.pressed == InputsChangedDialog::CLOSE_TEXT ? 1 : 0);
        ASSERT_TRUE(waitLoaded(*panel));
        // What was recorded anew is not reported again.
        if (test.pressed != InputsChangedDialog::CLOSE_TEXT) {
            // This holds for a removed input too: after Keep its absence is what is recorded.
            EXPECT_FALSE(panel->scanInputs().anyChange());
        }
    }
}

TEST(ComparisonPanelRemoteInputs, TheOptionsAskTheDifferTypesAboutTheInputsOnAWorker)
{
    Testing::RemoteScope scope;
    Testing::CountingFileSystem& remote = scope.remote();
    remote.putFile(u"a.txt"_s, "left");
    remote.putFile(u"b.txt"_s, "right");
    // Like the text comparison, the type reads the inputs to answer.
    std::atomic<int> askedOnUiThread = 0;
    // Reads every input in full and refuses when one has no path, is empty or can't be read. The
    // counter is atomic because the question may come from a worker.
    const auto text
        = TestDiffers::descriptor(u"test.text"_s, [&askedOnUiThread](const FileEntries& entries) {
              if (QThread::currentThread() == qApp->thread())
                  ++askedOnUiThread;
              try {
                  for (const auto& entry : entries) {
                      if (!entry->path()
                          || Core::FileItem(*entry->path())
                                 .content()
                                 ->openInput()
                                 ->readAll()
                                 .isEmpty())
                          return false;
                  }
              } catch (const std::exception&) {
                  return false;
              }
              return true;
          });
    // Leaves the registry with this one type. Its predicate refers to a local of this test, so the
    // registry has to be reset before the test ends.
    DifferRegistry::loadFrom({Platform::Contribution(u"t"_s, {}, {}, u"test.text"_s, {}, {})},
                             [&text](const Platform::Contribution&) { return text; });
    TestHost host;
    host.window.show();
    auto* panel = new TestContentPanel(host,
                                       {Testing::CountingFileSystem::item(u"a.txt"_s),
                                        Testing::CountingFileSystem::item(u"b.txt"_s)},
                                       DifferChoice(text, nullptr));
    const bool loaded = QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 10000);
    QPointer<QWidget> shown;
    // Connected before the action is triggered, as the dialog is built later and this signal is
    // the way to get hold of it.
    QObject::connect(panel, &InputComparisonPanel::optionsShown,
                     [&shown](QWidget* dialog) { shown = dialog; });
    // Starts the count afresh, so that it covers the options dialog alone. The remote file
    // system's own count is not reset and covers the load as well.
    askedOnUiThread = 0;
    panel->optionsAction()->trigger();
    const bool opened = QTest::qWaitFor([&] { return !shown.isNull(); }, 10000);
    QStringList offered;
    if (auto* dialog = qobject_cast<Choice::OptionsDialog*>(shown.data())) {
        // The item data holds the ids of the differ types on offer.
        if (auto* box = dialog->findChild<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i)
                offered.append(box->itemData(i).toString());
        }
        delete dialog;
    }
    // Panel and registry are cleaned up before the assertions, as a failing ASSERT returns from
    // the test and would leave the registry to later ones.
    delete panel;
    DifferRegistry::reset();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(opened);
    EXPECT_EQ(askedOnUiThread, 0);
    EXPECT_EQ(remote.uiThreadCalls, 0);
    EXPECT_TRUE(offered.contains(u"test.text"_s)) << offered.join(u' ').toStdString();
}

TEST(ComparisonPanelRemoteInputs, AnsweringTheChangeDialogAsksNoFileSystemOnTheUiThread)
{
    const struct
    {
        QString pressed;
        bool dirty;
    } cases[] = {
        {InputsChangedDialog::RELOAD_TEXT, false},
        {InputsChangedDialog::KEEP_TEXT, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pressed.toStdString());
        Testing::RemoteScope scope;
        Testing::CountingFileSystem& remote = scope.remote();
        remote.putFile(u"a.txt"_s, "same", 1000);
        remote.putFile(u"b.txt"_s, "same", 1000);
        TestHost host;
        host.window.show();
        auto* panel = new ContentEqualityPanel(
            host,
            {Testing::CountingFileSystem::item(u"a.txt"_s),
             Testing::CountingFileSystem::item(u"b.txt"_s)},
            DifferChoice(
                TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
                nullptr));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
        remote.putFile(u"a.txt"_s, "changed", 5000);
        // The resolver keeps entries it has looked up; without this the check could still see the
        // old time and size.
        Core::FileResolver::instance().clear();
        QTest::qWait(150); // past the re-check pause
        panel->checkInputsChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 5000));
        auto* dialog = dynamic_cast<InputsChangedDialog*>(panel->changeDialog());
        ASSERT_NE(dialog, nullptr);
        QPushButton* pressed = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == test.pressed)
                pressed = button;
        ASSERT_NE(pressed, nullptr);
        pressed->click();
        QTest::qWait(50);
        // Needed for the Reload answer, which starts a new load; after Keep the action is enabled
        // already.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
        // Covers the load, the check and the answer together.
        EXPECT_EQ(remote.uiThreadCalls, 0);
        // Both answers record the new state, time 5000 and the 7 bytes of "changed". Reload gets
        // it by loading; Keep has to take it from the scan, as it may not ask the file system on
        // this thread.
        EXPECT_EQ(panel->records().at(0).time, 5000);
        EXPECT_EQ(panel->records().at(0).size, 7);
        EXPECT_EQ(host.dirty, test.dirty);
        delete panel;
    }
}

TEST(ComparisonPanelRemoteInputs, TheReviewAsksTheFilesOnAWorkerAndItsStopOpensNothing)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "answered");
        Testing::RemoteScope scope;
        Testing::CountingFileSystem& remote = scope.remote();
        remote.putFile(u"a.txt"_s, "loaded", 1000);
        remote.putFile(u"b.txt"_s, "b", 1000);
        TestHost host;
        host.window.show();
        auto* panel = new TestContentPanel(
            host,
            {Testing::CountingFileSystem::item(u"a.txt"_s),
             Testing::CountingFileSystem::item(u"b.txt"_s)},
            DifferChoice(
                TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
                nullptr));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
        qint64 now = 100'000;
        panel->setClock([&now] { return now; });
        remote.putFile(u"a.txt"_s, "theirs", 5000);
        Core::FileResolver::instance().clear();
        // Ten seconds is longer than the waits below, so a scan that ends in time was ended by the
        // stop button and not by its answer.
        remote.delayMs = stopped ? 10'000 : 0;

        panel->reviewAction()->trigger();
        if (stopped) {
            // Past the status delay the scan shows its progress; its stop button ends it.
            now += InputComparisonPanel::STATUS_DELAY_MS;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return panel->statusPanel()->progressPanel() != nullptr; }, 3000));
            panel->statusPanel()->progressPanel()->stopButton()->click();
            // The stop is felt within three seconds although the file system's answer is still far
            // off.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isScanning(); }, 3000));
            QTest::qWait(50);
            // A stopped scan has no result to show: neither a review nor a leftover status.
            EXPECT_EQ(panel->changeDialog(), nullptr);
            EXPECT_FALSE(panel->statusPanel()->isVisible());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 5000));
            auto* review = dynamic_cast<ChangesReviewDialog*>(panel->changeDialog());
            ASSERT_NE(review, nullptr);
            EXPECT_EQ(review->getTitle(), ChangeDialogBase::CHANGED_TITLE);
            EXPECT_TRUE(review->rowText(0).contains(u"changed on disk"_s));
            // Taking the file's version records what the scan read.
            review->resolve(0, ResolveKind::TAKE_FILE);
            EXPECT_EQ(review->statusLabel()->text(), ChangesReviewDialog::SETTLED_TEXT);
            EXPECT_FALSE(review->rowActions(0).front()->isEnabled());
            // The time 5000 and the 6 bytes of "theirs" come from the scan, which keeps the file
            // system off the UI thread when the row is settled.
            EXPECT_EQ(panel->records().at(0).time, 5000);
            EXPECT_EQ(panel->records().at(0).size, 6);
            review->close();
            QTest::qWait(20);
        }
        EXPECT_EQ(remote.uiThreadCalls, 0);
        delete panel;
    }
}

TEST(ComparisonPanelRemoteInputs, AnInputThatCannotBeReadIsToldOnceAndOffersNothingThatWrites)
{
    Testing::RemoteScope scope;
    Testing::CountingFileSystem& remote = scope.remote();
    remote.putFile(u"a.txt"_s, "loaded", 1000);
    remote.putFile(u"b.txt"_s, "b", 1000);
    TestHost host;
    host.window.show();
    auto* panel = new TestContentPanel(
        host,
        {Testing::CountingFileSystem::item(u"a.txt"_s),
         Testing::CountingFileSystem::item(u"b.txt"_s)},
        DifferChoice(
            TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
            nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
    // A wrong secret: the object is there, the store refuses to say so.
    const QString refusal = u"S3 refused it: SignatureDoesNotMatch (status 403)"_s;
    // The file stays in place and only reading it fails, which must not be taken for a missing
    // input.
    remote.failWith(u"a.txt"_s, refusal);
    Core::FileResolver::instance().clear();
    QTest::qWait(150); // past the re-check pause
    panel->checkInputsChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->changeDialog() != nullptr; }, 5000));
    auto* review = dynamic_cast<ChangesReviewDialog*>(panel->changeDialog());
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->getTitle(), ChangeDialogBase::FAILED_TITLE);
    // The row shows the file system's own message, so the user learns the cause.
    EXPECT_TRUE(review->rowText(0).startsWith(refusal)) << review->rowText(0).toStdString();
    EXPECT_FALSE(review->rowText(0).contains(u"missing"_s));
    // With the file's state unknown, no choice that would write it or take its version is offered.
    // Apply stays open all the same, as only a missing input has to be settled.
    EXPECT_TRUE(review->rowActions(0).isEmpty());
    EXPECT_TRUE(review->applyButton()->isEnabled());
    EXPECT_NE(review->statusLabel()->text(), ChangesReviewDialog::MISSING_WARNING);
    review->close();
    QTest::qWait(20);
    EXPECT_EQ(panel->records().at(0).time, 1000); // what was loaded stays recorded
    // The same failure is not told again at the next activation.
    QTest::qWait(150);
    // The pause is over, so this check does run; it meets the same failure and stays silent.
    panel->checkInputsChanged();
    QTest::qWait(300);
    EXPECT_EQ(panel->changeDialog(), nullptr);
    EXPECT_EQ(remote.uiThreadCalls, 0);
    delete panel;
}

TEST(ComparisonPanelRemoteInputs, AnInputThatCannotBeWrittenWhereItIsIsReadOnly)
{
    const struct
    {
        const char* name;
        bool entriesSayWritable;
    } cases[] = {
        {"its entry says so", false},
        {"its entry says writable but its file system has no output", true},
    };
    // Either sign is enough to make an input read-only: an entry that denies writing, or a file
    // system that offers no output behind an entry that allows it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Testing::RemoteScope scope;
        scope.remote().putFile(u"a.txt"_s, "remote");
        scope.remote().writableEntries = test.entriesSayWritable;
        QTemporaryDir folder;
        QFile local(folder.filePath(u"b.txt"_s));
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write("local");
        local.close();
        TestHost host;
        auto* panel = new TestContentPanel(
            host,
            {Testing::CountingFileSystem::item(u"a.txt"_s),
             LocalFileSystemScope::item(local.fileName())},
            DifferChoice(
                TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
                nullptr));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
        EXPECT_FALSE(panel->isInputWritable(0));
        EXPECT_TRUE(panel->isInputWritable(1));
        // The loaded contents have to agree with the panel, so that code that sees only the
        // entries comes to the same answer.
        EXPECT_FALSE(panel->loadedContents()->entry(0)->isWritable());
        EXPECT_TRUE(panel->loadedContents()->entry(1)->isWritable());
        // Save is offered for the local input only, and never writes the other.
        panel->edit(0, "changed remote");
        // An edit of a read-only input makes it dirty but gives Save nothing it could write.
        EXPECT_FALSE(panel->saveAction()->isEnabled());
        panel->edit(1, "changed local");
        EXPECT_TRUE(panel->saveAction()->isEnabled());
        panel->saveAction()->trigger();
        EXPECT_EQ(scope.remote().uiThreadCalls, 0);
        QFile written(local.fileName());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), "changed local");
        // The save clears only what it wrote: the remote input keeps its unsaved edit while the
        // local one is done.
        EXPECT_TRUE(panel->records().at(0).dirty);
        EXPECT_FALSE(panel->records().at(1).dirty);
        delete panel;
    }
}

} // namespace
} // namespace Kelvane::Compare
