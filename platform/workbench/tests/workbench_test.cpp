/*
 * Tests the life of a workbench and its windows: start, restore, preferences, close and failure
 * reporting. Each test builds its own advisor first and the workbench on top of it, since the
 * workbench uses the advisor until it is destroyed; most then call start for a real window. Window
 * state changes and deferred closes arrive through the event loop, so the tests wait for a
 * condition or pump events before they check. The advisor's log shows which hooks were called.
 */
#include "testparts.h"

#include <platform/workbench/preferencedialog.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>

#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace Kelvane::Workbench {
namespace {

using Testing::LoggingWorkbenchAdvisor;

TEST(Workbench, CallsTheAdvisorHooksInOrderWhenItStarts)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();

    // The whole log is compared, so an extra or repeated hook fails the test as well as a wrong
    // order. preWindowOpen must come before the action bar is filled, and postStartup comes last.
    EXPECT_EQ(advisor.log,
              QStringList({QStringLiteral("createWindowAdvisor"), QStringLiteral("preWindowOpen"),
                           QStringLiteral("createActionBarAdvisor"), QStringLiteral("makeActions"),
                           QStringLiteral("fillMenuBar"), QStringLiteral("fillCoolBar"),
                           QStringLiteral("postWindowOpen"), QStringLiteral("postStartup")}));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The size and the hidden status bar come from what the test advisor sets in preWindowOpen,
    // which shows that those settings reach the window.
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_EQ(workbench.getWorkbenchWindows(), std::vector<WorkbenchWindow*> {window});
    EXPECT_EQ(Workbench::instance(), &workbench);
}

TEST(Workbench, ARestoredWindowThatOutgrewItsPlaceIsMovedBackOntoTheScreen)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();
    ASSERT_NE(window->screen(), nullptr);
    const QRect available = window->screen()->availableGeometry();
    // Puts the left edge in the middle of the screen, so that a window wider than half the screen
    // cannot fit from there.
    window->move(available.left() + available.width() / 2, available.top());
    window->showMaximized();
    // The window system may apply state changes late, hence the wait of up to ten seconds instead
    // of an immediate check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, 10000));
    // What a tab shows while the window is maximised can raise its minimum width.
    const int wide = available.width() * 3 / 4;
    // Three quarters of the screen, starting at its middle, runs a quarter past the edge. On a
    // screen 1920 wide that is 960 + 1440 = 2400, or 480 too far, so restoring to the old position
    // is not enough.
    window->setMinimumWidth(wide);
    window->showNormal();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window->isMaximized() && window->width() >= wide; }, 10000));
    // Checks the frame geometry, so the title bar and borders must be on the screen as well as the
    // contents.
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window->frameGeometry()); }, 10000))
        << window->frameGeometry().x() << "+" << window->frameGeometry().width() << " beyond "
        << available.x() << "+" << available.width();
    // The window has to be moved, not shrunk below its minimum, to fit.
    EXPECT_GE(window->width(), wide);
}

TEST(Workbench, ThePanelToolBarIsTheSecondToolBarAndStartsEmpty)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();
    QToolBar* bar = window->getPanelToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), WorkbenchWindow::PANEL_TOOL_BAR);
    EXPECT_TRUE(bar->actions().isEmpty());
    EXPECT_EQ(window->toolBarArea(bar), Qt::TopToolBarArea);
    const QList<QToolBar*> bars = window->findChildren<QToolBar*>();
    // findChildren lists direct children in child order, so the last entry is the bar added last.
    EXPECT_EQ(bars.back(), bar);
}

TEST(Workbench, ThePreferencesActionOpensTheDialogWithoutWaitingForIt)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();
    // A loop run inside the action's handler would run this timer before trigger() returns.
    Kelvane::Testing::NestedLoopProbe probe([&] {
        // Rejecting the dialog would end a loop nested in the action's handler, so such a handler
        // fails the check below rather than hanging the test.
        for (auto* dialog : window->findChildren<PreferenceDialog*>())
            dialog->reject();
    });
    window->getPreferencesAction()->trigger();
    probe.callReturned();
    EXPECT_FALSE(probe.ranNested());
    const QList<PreferenceDialog*> dialogs = window->findChildren<PreferenceDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.front()->isVisible());
    // The QPointer turns null when the dialog is deleted, which is how the end of the test sees
    // that it has gone and not merely been hidden.
    const QPointer<PreferenceDialog> watched = dialogs.front();
    watched->reject();
    // Cancel ends it from the event loop, and it goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watched; }, 3000));
}

TEST(Workbench, TheWindowAdvisorCanKeepTheWindowOpenWhenTheUserClosesIt)
{
    LoggingWorkbenchAdvisor advisor;
    advisor.allowClose = false;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();

    // The close event is refused at once whatever the advisor will say; the decision follows from
    // the event loop.
    EXPECT_FALSE(window->close());
    QCoreApplication::processEvents(); // the advisor is asked after the close request
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(advisor.log.last(), QStringLiteral("preWindowShellClose"));
    EXPECT_EQ(workbench.getWorkbenchWindows().size(), 1U);

    advisor.allowClose = true;
    // Still false although the advisor now allows it: the window goes only once the posted request
    // has been handled below.
    EXPECT_FALSE(window->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(workbench.getWorkbenchWindows().empty());
}

TEST(Workbench, ClosingTheWorkbenchDoesNotAskTheWindowAdvisor)
{
    LoggingWorkbenchAdvisor advisor;
    advisor.allowClose = false;
    Workbench workbench(advisor);
    QPointer<WorkbenchWindow> window = workbench.start();

    bool closed = false;
    // The callback has run by the time close returns, since there is no unsaved editor to ask
    // about; the next line relies on that.
    workbench.close([&closed](bool done) { closed = done; });
    EXPECT_TRUE(closed);
    // allowClose is false, so had the advisor been asked, it would have refused and the window
    // would have stayed.
    EXPECT_FALSE(advisor.log.contains(QStringLiteral("preWindowShellClose")));
    EXPECT_TRUE(workbench.getWorkbenchWindows().empty());
    EXPECT_FALSE(window->isVisible());

    // Closed outside run(), it leaves the application's event loops working.
    QEventLoop loop;
    // The exit code 7 shows that the loop ran until this timer; a loop ended early by a leftover
    // quit request would return something else.
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST(Workbench, AnEditorIdIsRegisteredOnce)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    const auto factory = [] {
        return std::make_unique<Testing::TestEditor>();
    };
    workbench.registerEditor(QStringLiteral("editor"), factory);
    // The second registration throws even though the factory is the same: the id alone decides.
    EXPECT_THROW(workbench.registerEditor(QStringLiteral("editor"), factory),
                 std::invalid_argument);
    EXPECT_TRUE(workbench.editorFactory(QStringLiteral("editor")));
    // An unknown id gives an empty factory, which tests as false, rather than an exception.
    EXPECT_FALSE(workbench.editorFactory(QStringLiteral("other")));
}

TEST(Workbench, TheActiveWorkbenchWindowIsTheOneThatHoldsTheActiveWindow)
{
    LoggingWorkbenchAdvisor advisor;
    Workbench workbench(advisor);
    WorkbenchWindow* window = workbench.start();
    window->activateWindow();
    // Activation is up to the window system, so the test waits for it before asking which window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(workbench.getActiveWorkbenchWindow(), window);

    // A dialog is a window of its own, so the active window is now the child and the workbench
    // window must be found through its parent. Declared after the workbench, the child is
    // destroyed first and leaves its parent before that can delete it.
    QWidget child(window, Qt::Dialog);
    child.show();
    child.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&child));
    EXPECT_EQ(workbench.getActiveWorkbenchWindow(), window);
}

TEST(Workbench, TheEventLoopFailureGoesToTheAdvisor)
{
    // Keeps only the last failure it is given. The workbench is not started here, because
    // reporting needs no window.
    struct Advisor : WorkbenchAdvisor
    {
        void eventLoopException(std::exception_ptr failure) override { received = failure; }
        std::exception_ptr received;
    } advisor;
    Workbench workbench(advisor);
    const auto failure = std::make_exception_ptr(std::runtime_error("boom"));
    workbench.handleEventLoopException(failure);
    // Two exception_ptr values are equal when they refer to the same exception object, so this
    // checks that the failure is passed on itself and not replaced.
    EXPECT_EQ(advisor.received, failure);
}

} // namespace
} // namespace Kelvane::Workbench
