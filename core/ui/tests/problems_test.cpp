/*
 * Checks how failures reach the user, driving the problem dialog, its text and the failure
 * delivery of the application through their public calls. A test raises an exception, hands it to
 * `showProblem`, `showProblemUnder`, `deliverSafely` or the core's hook, and then looks for
 * visible dialogs. From a worker thread or a failed delivery the dialog is expected after posted
 * events have run, otherwise as soon as the call returns. The report opener, bundle listing,
 * failure handler and hook are process-wide state, so the fixture empties them after each test.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/runningversion.h>
#include <core/ui/problems/problemdetailsdialog.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/problems/problemtext.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/problems/uiapplication.h>

#include <platform/version.h>
#include <tests/support/qtprinters.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace Kelvane::Ui {
namespace {

using Testing::runOffUiThread;
using Testing::visibleWindows;

// Owns the main window that the dialogs open under, and undoes the global settings a test may have
// made.
class ProblemsTest : public Testing::UiTest
{
protected:
    // The handlers go first: some are lambdas holding references to a test's locals, which are
    // already dead here, so nothing that runs later may call them. The window follows, and Qt
    // deletes the dialogs parented to it along with it, before the base class cleans up.
    void TearDown() override
    {
        ProblemDialog::setReportOpener({});
        setBundleListing({});
        UiApplication::setFailureHandler({});
        Core::ProblemHook::install({});
        m_window.reset();
        UiTest::TearDown();
    }

    /// Shows a main window and makes it the active one.
    QWidget& activeMainWindow()
    {
        // Assigning destroys an earlier window and its child dialogs, so a reference from an
        // earlier call must not be used after a second one.
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        EXPECT_TRUE(Testing::showActive(*m_window));
        return *m_window;
    }

    static QString summaryOf(ProblemDialog* dialog)
    {
        // Finds the text box by its object name, so renaming "summary" in the dialog makes this
        // lookup return null and the call on it crash.
        return dialog->findChild<QPlainTextEdit*>(QStringLiteral("summary"))->toPlainText();
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(ProblemsTest, AFailureOnAWorkerThreadReachesTheProblemDialogOnTheUiThread)
{
    QWidget& window = activeMainWindow();
    // Starts as true so that the false expected below can come only from the worker having run its
    // check.
    std::atomic<bool> dialogExistedOnReturn = true;
    std::thread worker([&dialogExistedOnReturn] {
        try {
            throw Core::CoreFailure(QStringLiteral("The disk is full."));
        } catch (...) {
            showProblem(std::current_exception());
        }
        // Nothing of the dialog can exist yet: the UI thread has not run since.
        dialogExistedOnReturn = !visibleWindows<ProblemDialog>().isEmpty();
    });
    // The join blocks the UI thread without running its event loop. A `showProblem` that waited
    // for the dialog would therefore hang here, and a dialog seen before the events are sent would
    // have been made on the wrong thread.
    worker.join();
    EXPECT_FALSE(dialogExistedOnReturn);
    EXPECT_TRUE(visibleWindows<ProblemDialog>().isEmpty());

    QCoreApplication::sendPostedEvents(); // the UI thread gets to the posted work
    const QList<ProblemDialog*> dialogs = visibleWindows<ProblemDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->thread(), qApp->thread());
    EXPECT_EQ(dialogs.first()->parentWidget(), &window);
    // The summary is the qualified type name, a colon, a line break and then the message.
    EXPECT_EQ(summaryOf(dialogs.first()),
              QStringLiteral("Kelvane::Core::CoreFailure:\nThe disk is full."));
    EXPECT_EQ(dialogs.first()->size(), QSize(500, 300));
    EXPECT_EQ(dialogs.first()->windowTitle(), QStringLiteral("Problem"));
}

TEST_F(ProblemsTest, OnTheUiThreadTheDialogOpensUnderTheTopmostWindowAndReturnsAtOnce)
{
    QWidget& window = activeMainWindow();
    // The child is the active window, yet the problem dialog is expected under `window`, its
    // parent. Being a local, the child is destroyed before `TearDown` deletes the window and
    // leaves its parent's child list then, so it is not deleted twice.
    QWidget child(&window, Qt::Dialog);
    child.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(Testing::showActive(child));

    showProblem(std::make_exception_ptr(std::runtime_error("broken")));
    const QList<ProblemDialog*> dialogs = visibleWindows<ProblemDialog>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->parentWidget(), &window);
    EXPECT_TRUE(dialogs.first()->isModal());
}

TEST_F(ProblemsTest, WithoutAnActiveWindowTheDialogOpensAsItsOwnWindowAndTheCallReturnsAtOnce)
{
    // The precondition of the test: with a window active, the dialog would get a parent and the
    // checks below would not apply.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    showProblem(std::make_exception_ptr(std::runtime_error("at start")));
    const QList<ProblemDialog*> dialogs = visibleWindows<ProblemDialog>();
    ASSERT_EQ(dialogs.size(), 1); // open; the call has returned without waiting
    EXPECT_EQ(dialogs.first()->parentWidget(), nullptr);
    // A dialog with this attribute could end the application when closed as the last window, which
    // matters for a failure at start, before a main window exists.
    EXPECT_FALSE(dialogs.first()->testAttribute(Qt::WA_QuitOnClose));
    dialogs.first()->getButton(0)->click();
    EXPECT_TRUE(visibleWindows<ProblemDialog>().isEmpty());
    EXPECT_NE(QCoreApplication::instance(), nullptr); // the application goes on
}

TEST_F(ProblemsTest, ShowProblemUnderFromAWorkerPostsTheDialogAndReturnsAtOnce)
{
    QWidget& window = activeMainWindow();
    // True at first for the same reason as in the worker test above: the worker itself has to turn
    // it false.
    std::atomic<bool> dialogExistedOnReturn = true;
    std::thread worker([&] {
        showProblemUnder(&window, std::make_exception_ptr(std::runtime_error("x")));
        dialogExistedOnReturn = !visibleWindows<ProblemDialog>().isEmpty();
    });
    worker.join();
    EXPECT_FALSE(dialogExistedOnReturn);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(visibleWindows<ProblemDialog>().size(), 1);
    EXPECT_EQ(visibleWindows<ProblemDialog>().first()->parentWidget(), &window);
    // Closes the first dialog so that the count of one below can mean only the dialog for "y".
    visibleWindows<ProblemDialog>().first()->getButton(0)->click();

    showProblemUnder(&window, std::make_exception_ptr(std::runtime_error("y")));
    EXPECT_EQ(visibleWindows<ProblemDialog>().size(), 1); // open; the call has returned
}

TEST_F(ProblemsTest, TheSummaryShowsTheDirectCause)
{
    activeMainWindow();
    // The outer failure has no message of its own, just the cause. The summary then names the
    // cause, while the full text keeps both: the outer failure on the first line, with the cause's
    // text as its message, and a "Caused by:" line after it.
    const auto cause = std::make_exception_ptr(Core::IllegalArgument(QStringLiteral("bad 'x'")));
    showProblem(std::make_exception_ptr(Core::CoreFailure(cause)));
    ASSERT_EQ(visibleWindows<ProblemDialog>().size(), 1);
    EXPECT_EQ(summaryOf(visibleWindows<ProblemDialog>().first()),
              QStringLiteral("Kelvane::Core::IllegalArgument:\nbad 'x'"));

    const QString text = problemText(std::make_exception_ptr(Core::CoreFailure(cause)));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Kelvane::Core::CoreFailure: Kelvane::Core::IllegalArgument: bad 'x'\n"
                       "Caused by: Kelvane::Core::IllegalArgument: bad 'x'\n\nSystem:\n")))
        << text.toStdString();
}

TEST_F(ProblemsTest, AFailureWithoutAMessageShowsNull)
{
    activeMainWindow();
    // A null string stands for a failure without a message; the summary prints the word null for
    // it instead of leaving the second line empty.
    showProblem(std::make_exception_ptr(Core::CoreFailure(QString())));
    EXPECT_EQ(summaryOf(visibleWindows<ProblemDialog>().first()),
              QStringLiteral("Kelvane::Core::CoreFailure:\nnull"));
}

TEST_F(ProblemsTest, TheProblemTextListsTheSystemFiguresAndTheBundles)
{
    // Makes the figure the same on every desktop: an unset variable is listed as null rather than
    // left out.
    qunsetenv("XDG_SESSION_TYPE");
    const auto problem = std::make_exception_ptr(std::runtime_error("x"));
    QString text = problemText(problem);
    // Pins the number of properties, since the loop below would pass just as well with a shorter
    // list.
    ASSERT_EQ(systemPropertyNames().size(), 17U);
    // The search includes the preceding line break and the equals sign, so a name must fill its
    // line up to the sign: "version=" inside "application.version=" would not count as a property
    // called "version".
    for (const QString& name : systemPropertyNames())
        EXPECT_TRUE(text.contains(QLatin1Char('\n') + name + QLatin1Char('=')))
            << name.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nenv.XDG_SESSION_TYPE=null\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\napplication.version=")
                              + Core::RunningVersion::version().toString() + u'\n'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nProcessors: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nTotal memory: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nFree memory: ")));
    // With no listing set, a placeholder sentence takes the place of the bundles. `endsWith` also
    // proves that nothing follows this section.
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\n\nInstalled bundles:\n(The installed bundles are not known.)\n")));

    // Each pair becomes one name=version line, in the order the listing returns them.
    setBundleListing([] {
        return std::vector<std::pair<QString, QString>> {
            {QStringLiteral("kelvane.core"), QStringLiteral("1.0.0")},
            {QStringLiteral("kelvane.text"), QStringLiteral("1.0.1")}};
    });
    text = problemText(problem);
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\nInstalled bundles:\nkelvane.core=1.0.0\nkelvane.text=1.0.1\n")));
}

/// The texts of the dialog's labels, one a line.
QString shownTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    return texts.join(u'\n');
}

TEST_F(ProblemsTest, DetailsOpensTheFullTextAndReportGoesToTheReportOpener)
{
    activeMainWindow();
    std::exception_ptr reported;
    QWidget* reportParent = nullptr;
    // The opener stores what it is given in locals of this test, and is replaced by an empty one
    // in `TearDown`.
    ProblemDialog::setReportOpener([&](QWidget* parent, std::exception_ptr problem) {
        reportParent = parent;
        reported = problem;
    });
    const auto problem = std::make_exception_ptr(std::runtime_error("x"));
    showProblem(problem);
    ProblemDialog* dialog = visibleWindows<ProblemDialog>().first();

    // Two clicks must give two details dialogs, which also shows that the first did not block or
    // get reused.
    dialog->getButton(1)->click();
    dialog->getButton(1)->click();
    const auto details = dialog->findChildren<ProblemDetailsDialog*>();
    ASSERT_EQ(details.size(), 2);
    // The whole problem text, up to the memory figures, which change from call to call.
    const QString shown = details.first()->findChild<QPlainTextEdit*>()->toPlainText();
    const QString expected = problemText(problem);
    // Cuts both texts where the changing figures begin. If the heading were missing, the index
    // would be -1 and `left(-1)` would return the whole string, so the comparison would become
    // stricter, not empty.
    const auto stable = expected.indexOf(QStringLiteral("Total memory"));
    EXPECT_EQ(shown.left(stable), expected.left(stable));
    EXPECT_TRUE(shown.contains(QStringLiteral("\nInstalled bundles:\n")));

    // Clicking a disabled button does nothing, so the test stops here rather than failing on the
    // opener's results.
    ASSERT_TRUE(dialog->getButton(2)->isEnabled());
    EXPECT_TRUE(shownTexts(*dialog).contains(QStringLiteral("Report sends it to the developers")));
    dialog->getButton(2)->click();
    // Comparing exception pointers checks for the same exception object, not for an equal message.
    EXPECT_EQ(reported, problem);
    EXPECT_EQ(reportParent, dialog);
}

TEST_F(ProblemsTest, WithoutAReportOpenerTheReportButtonIsDisabled)
{
    activeMainWindow();
    showProblem(std::make_exception_ptr(std::runtime_error("x")));
    ProblemDialog* dialog = visibleWindows<ProblemDialog>().first();
    EXPECT_FALSE(dialog->getButton(2)->isEnabled());
    // Nothing promises what the disabled button would do.
    const QString texts = shownTexts(*dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("Details shows the full description.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Report"))) << texts.toStdString();
}

TEST_F(ProblemsTest, AFailureEscapingAnEventHandlerGoesToTheFailureHandler)
{
    std::exception_ptr handled;
    UiApplication::setFailureHandler([&handled](std::exception_ptr failure) { handled = failure; });
    // The return value of a delivery that succeeds is passed through; one that throws gives false.
    EXPECT_TRUE(UiApplication::deliverSafely([] { return true; }));
    EXPECT_FALSE(
        UiApplication::deliverSafely([]() -> bool { throw std::runtime_error("in a slot"); }));
    EXPECT_FALSE(handled); // after the delivery, from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(Core::failureText(handled), QStringLiteral("std::runtime_error: in a slot"));
}

TEST_F(ProblemsTest, TheProblemDialogOfAFailedDeliveryOpensAfterTheDelivery)
{
    activeMainWindow();
    // An event loop run inside the failed delivery would run this timer.
    bool loopRanInside = false;
    // A zero timer fires as soon as an event loop runs, which makes it a probe for a nested loop.
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&loopRanInside] { loopRanInside = true; });
    inside.start(0);
    EXPECT_FALSE(UiApplication::deliverSafely([]() -> bool { throw std::runtime_error("shown"); }));
    EXPECT_FALSE(loopRanInside);
    EXPECT_TRUE(visibleWindows<ProblemDialog>().isEmpty());
    // The probe has served its purpose and must not fire in the loop run below, which is there to
    // open the dialog. No failure handler is set here, so the dialog is what happens by default.
    inside.stop();
    QCoreApplication::processEvents();
    ASSERT_EQ(visibleWindows<ProblemDialog>().size(), 1);
    EXPECT_EQ(summaryOf(visibleWindows<ProblemDialog>().first()),
              QStringLiteral("std::runtime_error:\nshown"));
}

TEST_F(ProblemsTest, TheInstalledHookShowsTheCoresFailuresInTheDialog)
{
    activeMainWindow();
    // The hook stays installed until `TearDown` replaces it with an empty one. The report is made
    // on the UI thread, so the dialog is there without processing events.
    installProblemHook();
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(QStringLiteral("core"))));
    ASSERT_EQ(visibleWindows<ProblemDialog>().size(), 1);
    EXPECT_EQ(summaryOf(visibleWindows<ProblemDialog>().first()),
              QStringLiteral("Kelvane::Core::CoreFailure:\ncore"));
}

} // namespace
} // namespace Kelvane::Ui
