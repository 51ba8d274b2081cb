/*
 * Checks the helpers for message boxes, calls between threads, blocking windows, close
 * confirmations and whole trees of controls. Several helpers return before their work is done, so
 * the tests process posted events by hand and check the state before and after. Tests with a
 * blocking window register its closing beforehand, as otherwise the call would never return. Calls
 * from other threads are checked for two things: that the work ran on the UI thread, and whether
 * the caller waited for it.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/kit/windowloop.h>

#include <tests/support/qtprinters.h>
#include <tests/support/windowwait.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kelvane::Ui {
namespace {

using Testing::runOffUiThread;

class UiKitTest : public Testing::UiTest
{
};

TEST_F(UiKitTest, AskYesNoReturnsAtOnceAndAnswersTrueOnlyForYesAfterTheBoxHasGone)
{
    // One way to end the question, with the answer it has to give.
    struct Row
    {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        bool expected;
    };
    // Closing the box without a button counts as No.
    const std::vector<Row> rows {
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
        {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
        {"closed", [](QMessageBox& box) { box.close(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so the searches for a box find only that row's own.
        QWidget window;
        // Holds each answer and not just the last, so the comparison below also fails on a second
        // one.
        std::vector<bool> answers;
        bool boxGoneWhenAnswered = false;
        UiKit::askYesNo(QStringLiteral("Title"), QStringLiteral("Sure?"), &window, [&](bool yes) {
            answers.push_back(yes);
            boxGoneWhenAnswered = window.findChildren<QMessageBox*>().isEmpty();
        });
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(answers.empty());
        row.answer(*box);
        // The answer comes only after the box has been deleted, and handling one event may post
        // the next, so a single round might not be enough. Deferred deletions are sent explicitly
        // because no event loop is running to do it.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(answers, std::vector<bool>({row.expected}));
        EXPECT_TRUE(boxGoneWhenAnswered);
    }
}

TEST_F(UiKitTest, ShowErrorNeedsAParent)
{
    EXPECT_THROW(UiKit::showError(QStringLiteral("t"), QStringLiteral("m"), nullptr),
                 Core::IllegalArgument);
}

TEST_F(UiKitTest, DisplayCallbacksRunAtOnceOnTheUiThread)
{
    bool ran = false;
    UiKit::execOnDisplayCallback([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    ran = false;
    // syncOnDisplay only returns a task; the second pair of parentheses runs it.
    UiKit::syncOnDisplay(qApp, [&ran] { ran = true; })();
    EXPECT_TRUE(ran);
}

TEST_F(UiKitTest, AnotherThreadWaitsForItsDisplayCallbackAndGetsItsFailure)
{
    QThread* ranOn = nullptr;
    // The caller has to be off the UI thread, as a call from the UI thread runs its task directly.
    runOffUiThread([&ranOn] {
        UiKit::execOnDisplayCallback([&ranOn] { ranOn = QThread::currentThread(); });
        // Back here only after the task has run.
        EXPECT_EQ(ranOn, qApp->thread());
        // The task throws on the UI thread, and the exception has to be raised again in the thread
        // that waits for it.
        EXPECT_THROW(UiKit::execOnDisplayCallback([] { throw std::runtime_error("in the task"); }),
                     std::runtime_error);
    });
    EXPECT_EQ(ranOn, qApp->thread());
}

TEST_F(UiKitTest, ShowErrorBoxOnAnotherThreadOpensTheBoxOnTheUiThreadWithoutWaiting)
{
    // Starts as true, so the false expected below can only have come from the worker.
    std::atomic<bool> boxExistedOnReturn = true;
    // A plain thread is used here because join blocks the UI thread without processing events. The
    // box therefore cannot open before sendPostedEvents, and a showErrorBox that waited for it
    // would hang the test.
    std::thread worker([&] {
        UiKit::showErrorBox(QStringLiteral("Title"), QStringLiteral("Message"));
        boxExistedOnReturn = !Testing::visibleWindows<QMessageBox>().isEmpty();
    });
    worker.join();
    EXPECT_FALSE(boxExistedOnReturn);
    QCoreApplication::sendPostedEvents();
    const QList<QMessageBox*> boxes = Testing::visibleWindows<QMessageBox>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("Message"));
    EXPECT_EQ(boxes.first()->thread(), qApp->thread());
    // Closes the box so that it is not left open for the next test.
    boxes.first()->button(QMessageBox::Ok)->click();
}

TEST_F(UiKitTest, AsyncOnDisplayPostsAndReturnsAndDropsTheTaskOnceTheDisplayIsGone)
{
    auto display = std::make_unique<QObject>();
    int runs = 0;
    // The returned task can be run again and again, and each run posts the callback once.
    const UiKit::Task post = UiKit::asyncOnDisplay(display.get(), [&runs] { ++runs; });
    post();
    EXPECT_EQ(runs, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);

    // One post is still queued when the display object goes, and the next one comes after that.
    // Neither may run, so the count stays at 1.
    post();
    display.reset();
    post();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(UiKitTest, ExecShellReturnsWhenTheUserHasClosedTheWindow)
{
    QString shownWith;
    // Reads the label before the close, since the window may be gone once execShell has returned.
    Testing::whenWindowShown<QWidget>([&shownWith](QWidget* shell) {
        shownWith = shell->findChild<QLabel*>()->text();
        shell->close();
    });
    Kelvane::Testing::execShell(
        [](QWidget& shell) { new QLabel(QStringLiteral("content"), &shell); });
    EXPECT_EQ(shownWith, QStringLiteral("content"));
}

TEST_F(UiKitTest, AnotherThreadWaitsForItsShellWithoutALoopNestedOnTheUiThread)
{
    // An empty handler takes the place of the current one, so the count alone decides, and the old
    // one is put back after the wait.
    const WindowLoop::MisplacedWaitHandler previous
        = WindowLoop::setMisplacedWaitHandler([](QWidget*) {});
    const int before = WindowLoop::misplacedWaits();
    QString shownWith;
    QThread* shownOn = nullptr;
    Testing::whenWindowShown<QWidget>([&](QWidget* shell) {
        shownWith = shell->findChild<QLabel*>()->text();
        shownOn = shell->thread();
        shell->close();
    });
    // Only the worker waits here. The window lives on the UI thread, whose running loop serves it,
    // so no second loop is needed there.
    runOffUiThread([] {
        Kelvane::Testing::execShell(
        [](QWidget& shell) { new QLabel(QStringLiteral("content"), &shell); });
    });
    WindowLoop::setMisplacedWaitHandler(previous);
    EXPECT_EQ(shownWith, QStringLiteral("content"));
    EXPECT_EQ(shownOn, qApp->thread());
    // A dialog whose wait itself runs on the UI thread inside a loop would raise this by 1, as the
    // dialog tests show.
    EXPECT_EQ(WindowLoop::misplacedWaits() - before, 0);
}

TEST_F(UiKitTest, AFailureOfTheShellContentsGoesToTheHandlerAndTheWindowStaysClosable)
{
    std::exception_ptr handled;
    QThread* handledOn = nullptr;
    // The window has to appear even though its contents throw; without this close execShell would
    // not return.
    Testing::whenWindowShown<QWidget>([](QWidget* shell) { shell->close(); });
    Kelvane::Testing::execShell(
        SHELL_TRIM, [](QWidget&) { throw std::runtime_error("half built"); },
        [&](QThread* thread, std::exception_ptr failure) {
            // The exception pointer keeps the failure alive after the handler has returned, so it
            // can be checked when the window has gone.
            handled = failure;
            handledOn = thread;
        });
    ASSERT_TRUE(handled);
    EXPECT_EQ(handledOn, qApp->thread());
    EXPECT_EQ(Core::failureText(handled), QStringLiteral("std::runtime_error: half built"));
}

TEST_F(UiKitTest, ACloseConfirmationKeepsTheWindowUnlessTheUserSaysYes)
{
    // Has no parent and is deleted in the course of the confirmed close, so after the Yes only the
    // QPointer may be used, not this pointer.
    auto* shell = new QWidget;
    QPointer<QWidget> watched = shell;
    int actions = 0;
    UiKit::confirmOnClose(shell, [&actions, &watched] {
        ++actions;
        EXPECT_TRUE(watched && watched->isVisible()); // the action runs before the close
    });
    shell->show();
    // The question of a close request, once it is shown; null when none comes.
    const auto question = [shell]() -> QMessageBox* {
        // The number of rounds is limited, so a question that never comes gives null instead of a
        // test that hangs.
        for (int round = 0; round < 100; ++round) {
            for (auto* box : shell->findChildren<QMessageBox*>()) {
                if (box->isVisible())
                    return box;
            }
            QCoreApplication::processEvents();
        }
        return nullptr;
    };

    // The close request returns at once: no event loop runs inside it (one would run this
    // timer, and answer a question asked in it).
    bool loopRanInside = false;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&loopRanInside] {
        loopRanInside = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    inside.start(0);
    EXPECT_FALSE(shell->close());
    EXPECT_FALSE(loopRanInside);
    // Stopped before question() processes events, or the timer would fire there and close the very
    // box the test is waiting for.
    inside.stop();
    EXPECT_FALSE(shell->close()); // asked once for both requests
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), shell);
    // The two requests share one question, so the user does not have to answer twice.
    EXPECT_EQ(shell->findChildren<QMessageBox*>().size(), 1);
    box->button(QMessageBox::No)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell->isVisible());
    EXPECT_EQ(actions, 0);

    // A No does not use up the confirmation: the next request asks again.
    EXPECT_FALSE(shell->close());
    box = question();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(watched); // not deleted under the button's own click
    QCoreApplication::processEvents();
    EXPECT_EQ(actions, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(UiKitTest, SetEnabledTreeReachesDeeplyNestedControls)
{
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* inner = new QWidget(middle);
    auto* button = new QPushButton(inner);
    UiKit::setEnabledTree(&root, false);
    EXPECT_TRUE(button->testAttribute(Qt::WA_ForceDisabled)); // explicitly, not only through root
    // isEnabledTo looks only at the button and its parents below middle, so the disabled root
    // cannot be what makes this false.
    EXPECT_FALSE(button->isEnabledTo(middle));
    UiKit::setEnabledTree(&root, true);
    EXPECT_TRUE(button->isEnabled());
    // A null root has to be accepted and do nothing.
    UiKit::setEnabledTree(nullptr, true);
}

TEST_F(UiKitTest, SetBackgroundTreeColoursNestedControlsButNotProgressBars)
{
    QWidget root;
    auto* nested = new QWidget(&root);
    auto* label = new QLabel(nested);
    auto* bar = new QProgressBar(&root);
    // Taken before the change, because the bar has to keep whatever colour the style gave it.
    const QColor before = bar->palette().color(QPalette::Window);
    const QColor yellow(255, 255, 0);
    UiKit::setBackgroundTree(&root, yellow);
    EXPECT_EQ(root.palette().color(QPalette::Window), yellow);
    EXPECT_EQ(nested->palette().color(QPalette::Window), yellow);
    EXPECT_EQ(label->palette().color(QPalette::Window), yellow);
    // A child widget does not paint its window colour unless this is set, so the palette alone
    // would change nothing on screen.
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(bar->palette().color(QPalette::Window), before);
}

TEST_F(UiKitTest, SelectAllKeysSelectOnExactlyCtrlAAndDeselectOnFocusOut)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(QStringLiteral("some text"), &window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(text);
    layout->addWidget(other);
    UiKit::addSelectAllKeys(text);
    ASSERT_TRUE(Testing::showActive(window));
    text->setFocus();
    // Gaining the focus may select text, so the test starts from no selection.
    text->deselect();

    // With Shift held as well the keys are no longer exactly Ctrl+A, so nothing may be selected.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(text->hasSelectedText());
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->selectedText(), QStringLiteral("some text"));

    // The focus moves at once, so the selection has to be gone without events being processed.
    other->setFocus();
    EXPECT_FALSE(text->hasSelectedText());
    EXPECT_EQ(text->cursorPosition(), 0);
}

} // namespace
} // namespace Kelvane::Ui
