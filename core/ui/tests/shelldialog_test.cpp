/*
 * Drives the dialog shell through two small dialogs and checks its layout, its results and the
 * ways it can end. A test that blocks in execDialog first registers a callback with
 * whenWindowShown, because nothing after the blocking call runs until the dialog has closed. The
 * other tests show the dialog with open or buildShellDialog, which return at once, and then act on
 * it directly. The parameterised test runs one blocking dialog from several places and compares
 * the global count of misplaced waits, and the handler's reports, with what each place expects.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/kit/detailsmessagedialog.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/shelldialogvariant.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/kit/windowloop.h>

#include <tests/support/qtprinters.h>
#include <tests/support/windowwait.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

// None is the initial result, so a dialog that closed without an answer can be told from one where
// a button was pressed.
enum class Outcome { None, Keep, Discard };

/// A dialog with a label and, unless told otherwise, two result buttons.
class ChoiceDialog : public ShellDialogVariant
{
public:
    // None is handed to the base as the result that stands until a button's result action replaces
    // it.
    explicit ChoiceDialog(QWidget* parent = nullptr, bool withButtons = true)
        : ShellDialogVariant(parent, DEFAULT_STYLE, QVariant::fromValue(Outcome::None))
        , m_withButtons(withButtons)
    { }

    void addButtons() override
    {
        // With nothing added the dialog has no button row at all, which
        // ADialogWithoutButtonsHasNoButtonRow relies on.
        if (!m_withButtons)
            return;
        // The order of these calls fixes the indexes for getButton: 0 is Keep and 1 is Discard.
        // Keep gives no width and so has to reach at least BUTTON_WIDTH, while Discard asks for 90
        // and has a tool tip.
        addButton(QStringLiteral("Keep"), resultAction(QVariant::fromValue(Outcome::Keep)));
        addButton(QStringLiteral("Discard"), QStringLiteral("Throw it away"), 90,
                  resultAction(QVariant::fromValue(Outcome::Discard)));
    }
    std::optional<QSize> getInitialSize() const override { return initialSize; }
    QString getTitle() const override { return QStringLiteral("Choose"); }
    void createContents(QWidget* area) override
    {
        // Counts the calls so that a test can tell a real rebuild from a mere repaint: one for the
        // first build and one more for each rebuildContents.
        ++builds;
        auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
        layout->add(new QLabel(labelText, area), UiKit::gridDataFillBoth());
    }
    // Counts and then passes on to the base, which does the closing. A close from the window
    // system shows up in the count only if the base routes it through this virtual method.
    void close() override
    {
        ++closes;
        ShellDialogVariant::close();
    }

    // To take effect it has to be set before buildShellDialog, as the size test does.
    std::optional<QSize> initialSize = QSize(300, 200);
    // Read in createContents, so a later change shows only after rebuildContents.
    QString labelText = QStringLiteral("Keep the file?");
    int builds = 0;
    int closes = 0;

private:
    bool m_withButtons;
};

/// A dialog that keeps the base's buttons.
class PlainDialog : public ShellDialog
{
public:
    PlainDialog()
        : ShellDialog(nullptr, DEFAULT_STYLE)
    { }
    // No value means that the dialog takes its packed size, the one its size hint gives.
    std::optional<QSize> getInitialSize() const override { return std::nullopt; }
    QString getTitle() const override { return QStringLiteral("Plain"); }
    void createContents(QWidget* area) override
    {
        auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
        layout->add(new QLabel(QStringLiteral("Plain content"), area));
    }
};

class ShellDialogTest : public Testing::UiTest
{
};

TEST_F(ShellDialogTest, OpensWithItsContentAboveARightAlignedButtonRowAndReturnsItsResult)
{
    ChoiceDialog dialog;
    QRect content, row, keep, discard;
    // Measures while the dialog is still on screen and clicks last, since that click is what lets
    // execDialog return.
    Testing::whenWindowShown<ShellDialogVariant>([&](ShellDialogVariant* shown) {
        content = shown->findChild<QLabel*>()->geometry();
        // A label's geometry is relative to its parent, so its corner is mapped into the dialog's
        // coordinates before it is compared with the row.
        content.moveTopLeft(shown->findChild<QLabel*>()->mapTo(shown, QPoint(0, 0)));
        QWidget* buttonRow = shown->findChild<QWidget*>(QStringLiteral("buttonRow"));
        row = buttonRow->geometry();
        keep = shown->getButton(0)->geometry();
        discard = shown->getButton(1)->geometry();
        shown->getButton(1)->click();
    });
    Kelvane::Testing::execDialog(dialog); // returns once the button has closed it

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result<Outcome>(), Outcome::Discard);
    EXPECT_EQ(dialog.getButton(1)->toolTip(), QStringLiteral("Throw it away"));
    EXPECT_LT(content.bottom(), row.top());
    // The row's margin of 5 on the right, the buttons side by side at its right end.
    EXPECT_EQ(discard.right(), row.width() - 1 - 5);
    // Here 1 steps to the first column after Keep and 5 is the gap: if Keep ends at 199, Discard
    // starts at 205.
    EXPECT_EQ(keep.right() + 1 + 5, discard.left());
    EXPECT_GE(keep.width(), ShellDialog::BUTTON_WIDTH);
    EXPECT_GE(discard.width(), 90);
    // Buttons packed to the left would put Keep at the margin of 5. A start beyond 10 shows that
    // the spare width was not left on the right.
    EXPECT_GT(keep.left(), 5 + 5); // the free width is on the left
}

TEST_F(ShellDialogTest, OpenReturnsAtOnceAndClosedTellsWhenTheDialogIsDone)
{
    ChoiceDialog dialog;
    int closedSignals = 0;
    // Connected before open so that no signal can be missed. The counter is read right after the
    // click with no events processed between, so closed has to be emitted during the click itself.
    QObject::connect(&dialog, &ShellDialog::closed, [&closedSignals] { ++closedSignals; });
    dialog.open();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(closedSignals, 0);
    dialog.getButton(0)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(dialog.result<Outcome>(), Outcome::Keep);
}

/// Where a test runs a blocking dialog, and whether that wait is misplaced.
struct WaitPlace
{
    // Becomes the suffix of the test's name, where GoogleTest does not accept spaces or
    // punctuation marks such as a hyphen.
    const char* name;
    /// Runs the wait as the place does.
    std::function<void(const std::function<void()>& wait)> run;
    // True where the wait starts while an event loop is already running on the UI thread.
    bool misplaced;
};

class ShellDialogWaitTest : public ShellDialogTest, public ::testing::WithParamInterface<WaitPlace>
{
};

TEST_P(ShellDialogWaitTest, AWaitInsideARunningEventLoopIsReported)
{
    QStringList reported;
    // The handler is global, so the previous one is kept and put back after the wait; otherwise
    // later tests would call a lambda whose list has gone.
    const WindowLoop::MisplacedWaitHandler previous = WindowLoop::setMisplacedWaitHandler(
        [&reported](QWidget* window) { reported << window->windowTitle(); });
    // The count runs on for the whole process, so only the difference from this value belongs to
    // the test.
    const int before = WindowLoop::misplacedWaits();
    ChoiceDialog dialog;
    Testing::whenWindowShown<ShellDialogVariant>(
        [](ShellDialogVariant* shown) { shown->getButton(0)->click(); });
    GetParam().run([&dialog] { Kelvane::Testing::execDialog(dialog); });
    WindowLoop::setMisplacedWaitHandler(previous);

    // A misplaced wait is reported but still carried out: the dialog opens, takes its click and
    // closes in each of the places.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(WindowLoop::misplacedWaits() - before, GetParam().misplaced ? 1 : 0);
    // The handler is given the waiting window itself, so its title, as getTitle returns it,
    // identifies the dialog.
    EXPECT_EQ(reported,
              GetParam().misplaced ? QStringList({QStringLiteral("Choose")}) : QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Places, ShellDialogWaitTest,
    ::testing::Values(WaitPlace {"OutsideEveryLoop",
                                 [](const std::function<void()>& wait) { wait(); }, false},
                      WaitPlace {"InAnEventHandler",
                                 [](const std::function<void()>& wait) {
                                     QEventLoop loop;
                                     // The timer fires only once loop.exec() runs, which puts the
                                     // wait inside an event handler. The loop has to be quit after
                                     // the wait, or exec would never return.
                                     QTimer::singleShot(0, &loop, [&] {
                                         wait();
                                         loop.quit();
                                     });
                                     loop.exec();
                                 },
                                 true},
                      WaitPlace {"InACallFromAnotherThread",
                                 [](const std::function<void()>& wait) {
                                     // The UI thread takes the queued call from its event
                                     // processing and runs the wait there, while the calling
                                     // thread blocks until it is done. The call has to come from
                                     // another thread: a blocking queued call to an object of the
                                     // caller's own thread deadlocks.
                                     Testing::runOffUiThread([&wait] {
                                         QMetaObject::invokeMethod(qApp, wait,
                                                                   Qt::BlockingQueuedConnection);
                                     });
                                 },
                                 true}),
    [](const ::testing::TestParamInfo<WaitPlace>& place) { return place.param.name; });

TEST_F(ShellDialogTest, ClosedByTheWindowSystemItKeepsItsInitialResultAndGoesThroughClose)
{
    ChoiceDialog dialog;
    // Shows the dialog without blocking, so the test can go on and close it.
    dialog.buildShellDialog();
    ASSERT_TRUE(dialog.isVisible());
    dialog.windowHandle()->close(); // what the window manager's close does
    EXPECT_FALSE(dialog.isVisible());
    // Exactly one call shows both that the close goes through the virtual method and that it does
    // not go through it twice.
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_EQ(dialog.result<Outcome>(), Outcome::None);
}

TEST_F(ShellDialogTest, TheEscapeKeyNeverClosesADialog)
{
    ChoiceDialog dialog;
    dialog.buildShellDialog();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The key is also sent to a button, because the widget with the focus gets it first and an
    // unhandled key event travels up to its parents.
    QTest::keyClick(dialog.getButton(0), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.closes, 0);
}

TEST_F(ShellDialogTest, ADialogWithoutButtonsHasNoButtonRow)
{
    ChoiceDialog dialog(nullptr, false);
    dialog.buildShellDialog();
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("buttonRow")), nullptr);
    // An index without a button throws instead of giving a null pointer.
    EXPECT_THROW(dialog.getButton(0), Core::IllegalArgument);
    QWidget* area = dialog.findChild<QWidget*>(QStringLiteral("contents"));
    // With no row the contents take the whole dialog, and no strip is left free at the bottom.
    EXPECT_EQ(area->geometry(), dialog.rect());
}

TEST_F(ShellDialogTest, TheBaseButtonClosesTheDialog)
{
    PlainDialog dialog;
    dialog.buildShellDialog();
    // PlainDialog does not override addButtons, so the one button found here comes from the base.
    ASSERT_EQ(dialog.findChild<QWidget*>(QStringLiteral("buttonRow"))
                  ->findChildren<QPushButton*>()
                  .size(),
              1);
    QPushButton* button = dialog.getButton(0);
    EXPECT_EQ(button->text(), ShellDialog::defaultButtonText());
    EXPECT_GE(button->width(), ShellDialog::BUTTON_WIDTH);
    button->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ShellDialogTest, TheInitialSizeIsExactAndWithoutOneTheDialogTakesItsPackedSize)
{
    ChoiceDialog sized;
    sized.initialSize = QSize(300, 500);
    sized.buildShellDialog();
    EXPECT_EQ(sized.size(), QSize(300, 500));

    PlainDialog packed;
    packed.buildShellDialog();
    // PlainDialog returns no initial size, so the size has to equal the hint that its layout works
    // out.
    EXPECT_EQ(packed.size(), packed.sizeHint());
    EXPECT_EQ(packed.windowTitle(), QStringLiteral("Plain"));
}

TEST_F(ShellDialogTest, RebuildContentsShowsTheNewControlsAndNoneOfTheOld)
{
    ChoiceDialog dialog;
    dialog.buildShellDialog();
    dialog.labelText = QStringLiteral("Changed");
    dialog.rebuildContents();
    // Carries out deletions that are still pending. No event loop runs here to do it, and an old
    // label waiting for its deletion would still be found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* area = dialog.findChild<QWidget*>(QStringLiteral("contents"));
    const QList<QLabel*> labels = area->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Changed"));
    EXPECT_EQ(dialog.builds, 2);
}

TEST_F(ShellDialogTest, EachClickOnADetailsLinkOpensOneMoreMessageWindow)
{
    QWidget parent;
    QLabel* link = UiKit::createDetailsLink(&parent, QStringLiteral("The long story."));
    // Emitting the signal stands for a click on the link, with no need for a visible parent or
    // mouse events.
    Q_EMIT link->linkActivated(QStringLiteral("details"));
    Q_EMIT link->linkActivated(QStringLiteral("details"));
    const QList<DetailsMessageDialog*> windows = Testing::visibleWindows<DetailsMessageDialog>();
    ASSERT_EQ(windows.size(), 2);
    // The second click has to open a window of its own rather than bring back the first.
    EXPECT_NE(windows[0], windows[1]);
    auto* message = windows[0]->findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_EQ(message->text(), QStringLiteral("The long story."));
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->width(), DetailsMessageDialog::WRAP_WIDTH);
    // The windows do not block each other or the parent, which is why two can be open together.
    EXPECT_FALSE(windows[0]->isModal());
}

} // namespace
} // namespace Kelvane::Ui
