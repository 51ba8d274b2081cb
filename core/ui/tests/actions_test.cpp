/*
 * Checks how a key value gets from an int to a running action. The first tests are tables over the
 * conversions: value to text, value to Qt key sequence and back, and key event to the list of
 * values it may stand for. Tests of single actions and their tool tips follow. The fixture tests
 * then send simulated key clicks to real windows, where an action is reached through Qt's
 * shortcuts, through an AcceleratorRegistry installed on the window, or through both, and compare
 * run counts. The last group mostly hands values straight to a registry, without windows or
 * events.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/actions/acceleratedaction.h>
#include <core/ui/actions/acceleratorregistry.h>
#include <core/ui/actions/historybackaction.h>
#include <core/ui/actions/historyforwardaction.h>
#include <core/ui/actions/keystroke.h>
#include <core/ui/actions/keystroketext.h>
#include <core/ui/kit/panelshortcuts.h>

#include <tests/support/qtprinters.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

// An accelerator is one int, modifier bits combined with a key value: 0x4007A is CTRL (0x40000)
// with 'z' (0x7A), and 0x6003D is CTRL and SHIFT (0x20000) with '=' (0x3D). Letters are held in
// lower case.
constexpr int CTRL = KeyStroke::CTRL;
constexpr int ALT = KeyStroke::ALT;
constexpr int SHIFT = KeyStroke::SHIFT;

/// Counts its runs.
class CountingAction : public AcceleratedAction
{
public:
    CountingAction(const QString& text, int accelerator, QObject* parent = nullptr)
        : AcceleratedAction(text, accelerator, parent)
    { }
    int runs = 0;

protected:
    // Qt's own shortcut and the registry both have to end here, so a key press handled by both
    // would show up as 2 runs instead of 1.
    void run() override { ++runs; }
};

TEST(KeyStrokeText, WritesModifiersInAFixedOrderThenTheKey)
{
    struct Case
    {
        int accelerator;
        QString text;
    };
    // Function keys count up from F1 at 0x100000A, so F20 is 19 further, at 0x100001D. A key code
    // without a name, such as 0x1000005, falls back to the character of its low bits. The order in
    // which the modifiers are combined has no effect on the text.
    const Case cases[] = {
        {0x4007A, QStringLiteral("Ctrl+Z")},
        {0x6003D, QStringLiteral("Ctrl+Shift+=")},
        {0x100000A, QStringLiteral("F1")},
        {0x100001D, QStringLiteral("F20")},
        {0x1000005, QString(QChar(5))},
        {SHIFT | ALT | CTRL | 'a', QStringLiteral("Ctrl+Alt+Shift+A")},
        {ALT | KeyStroke::ARROW_LEFT, QStringLiteral("Alt+Left")},
        {KeyStroke::ARROW_UP, QStringLiteral("Up")},
        {KeyStroke::ARROW_DOWN, QStringLiteral("Down")},
        {KeyStroke::ARROW_RIGHT, QStringLiteral("Right")},
        {0x400000 | 'x', QStringLiteral("X")}, // a further modifier bit is not written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelerator);
        EXPECT_EQ(KeyStrokeText::formatKeyStroke(c.accelerator), c.text);
    }
}

TEST(KeyStroke, ConvertsToQtKeySequencesAndBack)
{
    struct Case
    {
        int accelerator;
        QKeySequence sequence;
    };
    // Each row is checked in both directions, so it must hold the one form that survives the round
    // trip. Qt::Key_Z has the code of the capital letter while the accelerator holds the small
    // one, so both conversions have to change the case.
    const Case cases[] = {
        {0x4007A, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {0x40079, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {0x6003D, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
        {KeyStroke::F1 + 4, QKeySequence(Qt::Key_F5)},
        {ALT | KeyStroke::ARROW_UP, QKeySequence(Qt::ALT | Qt::Key_Up)},
        {CTRL | 0x7F, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {SHIFT | 0x09, QKeySequence(Qt::SHIFT | Qt::Key_Tab)},
        {CTRL | '1', QKeySequence(Qt::CTRL | Qt::Key_1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence.toString().toStdString());
        EXPECT_EQ(KeyStroke::toKeySequence(c.accelerator), c.sequence);
        EXPECT_EQ(KeyStroke::fromKeySequence(c.sequence), c.accelerator);
    }
    // Zero stands for "no accelerator" and pairs with the empty sequence.
    EXPECT_TRUE(KeyStroke::toKeySequence(0).isEmpty());
    EXPECT_EQ(KeyStroke::fromKeySequence(QKeySequence()), 0);
    // The text of the event is a capital A, yet the value is the small letter with the SHIFT bit,
    // the same form in which accelerators are declared.
    const QKeyEvent shiftA(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    EXPECT_EQ(KeyStroke::fromKeyEvent(shiftA), SHIFT | 'a');
}

TEST(KeyStroke, AShiftedPunctuationKeyAlsoStandsForItsCharacterAndItsUsKey)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> candidates;
    };
    // The order within a row matters, since the vectors are compared whole: first the exact value,
    // then the character without Shift, then the US key that carries the character, with Shift.
    // Letters, the space and arrows give the exact value alone; otherwise Ctrl+Shift+A would also
    // set off an action on Ctrl+A.
    const Case cases[] = {
        // What Ctrl+Shift+= reports on a US layout.
        {Qt::Key_Plus,
         Qt::ControlModifier | Qt::ShiftModifier,
         {CTRL | SHIFT | '+', CTRL | '+', CTRL | SHIFT | '='}},
        {Qt::Key_Plus, Qt::ControlModifier, {CTRL | '+'}}, // the key pad's plus
        {Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier, {CTRL | SHIFT | '=', CTRL | '='}},
        {Qt::Key_Underscore, Qt::ShiftModifier, {SHIFT | '_', '_', SHIFT | '-'}},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, {CTRL | SHIFT | 'a'}},
        {Qt::Key_Space, Qt::ShiftModifier, {SHIFT | 0x20}},
        {Qt::Key_Left, Qt::ShiftModifier, {SHIFT | KeyStroke::ARROW_LEFT}},
        {Qt::Key_F, Qt::MetaModifier, {}}, // no value holds Meta
        {Qt::Key_Shift, Qt::ShiftModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(KeyStroke::candidatesOf(event), c.candidates);
    }
}

TEST(AcceleratedAction, ShowsItsKeyInBracketsAtTheEndOfItsToolTip)
{
    CountingAction action(QStringLiteral("Undo"), 0x4007A);
    EXPECT_EQ(action.toolTip(), QStringLiteral("Undo [Ctrl+Z]"));
    EXPECT_EQ(action.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(KeyStroke::acceleratorOf(action), 0x4007A);
    EXPECT_EQ(action.text(), QStringLiteral("Undo"));

    // The ampersand marks the mnemonic; it stays in the text but is left out of the tool tip.
    action.setText(QStringLiteral("&Revert"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Revert [Ctrl+Z]"));
    // A tool tip text of its own replaces only the tip; the key in brackets is still appended and
    // the action's text stays as it was.
    action.setToolTipText(QStringLiteral("Go back one step"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Go back one step [Ctrl+Z]"));
    EXPECT_EQ(action.text(), QStringLiteral("&Revert"));
    // The qualified call bypasses any setText of the subclass, so the tip has to follow the base
    // action's text. It also shows that a new text displaces the tool tip text set before.
    action.QAction::setText(QStringLiteral("Back")); // also through QAction itself
    EXPECT_EQ(action.toolTip(), QStringLiteral("Back [Ctrl+Z]"));
}

TEST(AcceleratedAction, SettingTheSameTextAgainChangesNothing)
{
    CountingAction action(QStringLiteral("Undo"), 0x4007A);
    action.setText(QStringLiteral("Other"));
    // Attached after the first setText, so the expected count of 0 covers the repeated call alone.
    QSignalSpy changes(&action, &QAction::changed);
    action.setText(QStringLiteral("Other"));
    EXPECT_EQ(changes.count(), 0);
}

TEST(AcceleratedAction, TheAcceleratorCannotBeChanged)
{
    CountingAction action(QStringLiteral("Undo"), 0x4007A);
    // The refused call must also leave the old value in place, which the next line checks.
    EXPECT_THROW(action.setAccelerator(0x40079), Core::IllegalArgument);
    EXPECT_EQ(action.accelerator(), 0x4007A);
    const CountingAction check(QStringLiteral("Hide"), CTRL | 'h');
    EXPECT_FALSE(check.isCheckable());
}

TEST(AcceleratedAction, TheHistoryActionsStepTheirOwner)
{
    int back = 0;
    int forward = 0;
    HistoryBackAction undo([&back] { ++back; }, nullptr);
    HistoryForwardAction redo([&forward] { ++forward; }, nullptr);
    EXPECT_EQ(undo.accelerator(), 0x4007A);
    EXPECT_EQ(redo.accelerator(), 0x40079);
    // The two counts differ on purpose of the check: with the callbacks swapped, back would be 2
    // and forward 1.
    undo.trigger();
    redo.trigger();
    redo.trigger();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(forward, 2);
}

/// A window with a tool bar and a focusable button, and a second window.
class KeyPressTest : public Testing::UiTest
{
protected:
    // The tool bar and the buttons are children of the two window members, which delete them; the
    // raw pointers own nothing.
    KeyPressTest()
    {
        auto* layout = new QVBoxLayout(&m_window);
        m_toolBar = new QToolBar(&m_window);
        m_button = new QPushButton(QStringLiteral("focus"), &m_window);
        layout->addWidget(m_toolBar);
        layout->addWidget(m_button);
        m_otherButton = new QPushButton(QStringLiteral("elsewhere"), &m_other);
    }

    /// Presses the key in the window that holds the control, with the control focused.
    static void press(QWidget* control, int accelerator)
    {
        // The window has to be active before the click, because Qt matches shortcuts against the
        // active window and gives keyboard focus only there.
        EXPECT_TRUE(Testing::showActive(*control->window()));
        control->setFocus();
        // Takes the first key of the sequence, so the accelerator must not be 0, which converts to
        // an empty sequence.
        const QKeyCombination key = KeyStroke::toKeySequence(accelerator)[0];
        QTest::keyClick(control, key.key(), key.keyboardModifiers());
    }

    QWidget m_window;
    QWidget m_other;
    QToolBar* m_toolBar;
    QPushButton* m_button;
    QPushButton* m_otherButton;
};

TEST_F(KeyPressTest, AnAcceleratedActionFiresOncePerKeyPressInItsOwnWindow)
{
    // The window is the parent, yet the action lives on the stack: it is destroyed at the end of
    // the test body, before the fixture's window, and leaves the parent's child list then.
    CountingAction action(QStringLiteral("List"), CTRL | 'd', &m_window);
    // On the tool bar the action has a live Qt shortcut, which gives the key two routes to it once
    // the registry below is installed.
    m_toolBar->addAction(&action);
    // Also in the window's registry: the key still runs it once.
    AcceleratorRegistry registry;
    registry.registerAction(&action);
    registry.install(&m_window);

    press(m_button, CTRL | 'd');
    EXPECT_EQ(action.runs, 1);
    press(m_button, CTRL | 'd');
    EXPECT_EQ(action.runs, 2);
    // The other window holds neither the tool bar nor the registry, so the count stays at 2.
    press(m_otherButton, CTRL | 'd');
    EXPECT_EQ(action.runs, 2);
}

TEST_F(KeyPressTest, TheRegistryRunsAnActionInNoWidgetOncePerKeyPressInItsScope)
{
    // Without a parent or a widget the action has no working Qt shortcut, so each run counted here
    // comes from the registry.
    CountingAction action(QStringLiteral("Store"), CTRL | 'k');
    AcceleratorRegistry registry;
    registry.registerAction(&action);
    registry.install(&m_window);

    press(m_button, CTRL | 'k');
    EXPECT_EQ(action.runs, 1);
    // An added Shift makes this a different value, and a letter key offers no candidate without
    // Shift.
    press(m_button, CTRL | SHIFT | 'k');
    EXPECT_EQ(action.runs, 1);
    press(m_otherButton, CTRL | 'k');
    EXPECT_EQ(action.runs, 1);
    // Uninstalling ends the window's scope although the action is still registered.
    registry.uninstall(&m_window);
    press(m_button, CTRL | 'k');
    EXPECT_EQ(action.runs, 1);
}

TEST_F(KeyPressTest, AHandledKeyIsConsumedAndAnUnhandledOneIsNot)
{
    CountingAction action(QStringLiteral("Copy right"), CTRL | KeyStroke::ARROW_RIGHT);
    AcceleratorRegistry registry;
    registry.registerAction(&action);
    registry.install(&m_window);
    auto* pane = new QPlainTextEdit(QStringLiteral("one two three"), &m_window);
    pane->setReadOnly(true);
    // A read-only pane ignores cursor keys unless text can be selected by keyboard. Without this
    // flag the cursor would stay at 0 in any case and the check on consumption would prove
    // nothing.
    pane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    pane->moveCursor(QTextCursor::Start);

    press(pane, CTRL | KeyStroke::ARROW_RIGHT);
    EXPECT_EQ(action.runs, 1);
    EXPECT_EQ(pane->textCursor().position(), 0); // the pane did not move by a word too

    // The action stays registered, so this shows that a match with a disabled action does not
    // swallow the key.
    action.setEnabled(false); // runs nothing, so the pane has the key
    press(pane, CTRL | KeyStroke::ARROW_RIGHT);
    EXPECT_EQ(action.runs, 1);
    EXPECT_GT(pane->textCursor().position(), 0);
}

TEST_F(KeyPressTest, UndoInAnEditableTextPaneActsOnce)
{
    CountingAction back(QStringLiteral("Back"), CTRL | 'z');
    AcceleratorRegistry registry;
    registry.registerAction(&back);
    registry.install(&m_window);
    auto* pane = new QPlainTextEdit(QStringLiteral("base"), &m_window);
    // The two insertions lie at opposite ends, so they form separate undo steps and the text
    // becomes "twobaseone". One undo leaves "baseone" and a second would leave "base", so the text
    // tells how often undo ran.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("one"));
    cursor.setPosition(0);
    cursor.insertText(QStringLiteral("two"));

    press(pane, CTRL | 'z'); // the pane's own undo, alone
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("baseone"));
    EXPECT_EQ(back.runs, 0);

    // The undo step for "one" is still there, so the unchanged text below shows that the pane did
    // not act on the key as well.
    pane->setReadOnly(true); // a viewer: the key is the registry's, once
    press(pane, CTRL | 'z');
    EXPECT_EQ(back.runs, 1);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("baseone"));
}

TEST_F(KeyPressTest, TypingIntoATextFieldRunsNoAction)
{
    // A bare letter as accelerator is the hard case: the same key press is both a command and
    // typed text.
    CountingAction find(QStringLiteral("Find"), 'f');
    CountingAction refresh(QStringLiteral("Refresh"), KeyStroke::F1 + 4);
    CountingAction copy(QStringLiteral("Copy all"), CTRL | SHIFT | 'c');
    AcceleratorRegistry registry;
    for (CountingAction* action : {&find, &refresh, &copy})
        registry.registerAction(action);
    registry.install(&m_window);
    auto* field = new QLineEdit(&m_window);

    press(field, 'f');
    // The simulated Shift+F types a small letter too, which is why the field is expected to hold
    // "ff".
    press(field, SHIFT | 'f');
    EXPECT_EQ(find.runs, 0);
    EXPECT_EQ(field->text(), QStringLiteral("ff"));
    press(field, KeyStroke::F1 + 4); // types nothing
    EXPECT_EQ(refresh.runs, 1);
    press(field, CTRL | SHIFT | 'c'); // no editing key
    EXPECT_EQ(copy.runs, 1);

    // A read-only field takes no typed text, so the letter becomes a command again even though the
    // focus is still in the field.
    field->setReadOnly(true);
    press(field, 'f');
    EXPECT_EQ(find.runs, 1);
    press(m_button, 'f');
    EXPECT_EQ(find.runs, 2);
    EXPECT_EQ(field->text(), QStringLiteral("ff"));
}

TEST_F(KeyPressTest, CtrlShiftEqualsFiresFromTheKeyboard)
{
    CountingAction larger(QStringLiteral("Larger"), 0x6003D);
    CountingAction plus(QStringLiteral("Plus"), CTRL | '+');
    AcceleratorRegistry registry;
    registry.registerAction(&larger);
    registry.install(&m_window);
    ASSERT_TRUE(Testing::showActive(m_window));
    m_button->setFocus();

    // Sent directly rather than through press, which would turn 0x6003D into Key_Equal. Key_Plus
    // with Ctrl and Shift reaches the action through its third candidate, CTRL | SHIFT | '='.
    QTest::keyClick(m_button, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(larger.runs, 1);
    QTest::keyClick(m_button, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(larger.runs, 2);
    // Without Shift the only candidate is CTRL | '+', on which nothing is registered yet.
    QTest::keyClick(m_button, Qt::Key_Plus, Qt::ControlModifier); // the key pad: not Shift
    EXPECT_EQ(larger.runs, 2);

    // An action on the character itself goes first.
    registry.registerAction(&plus);
    // Both clicks now find CTRL | '+': the first as its second candidate, ahead of the CTRL |
    // SHIFT | '=' that would run the other action, the second as its only one.
    QTest::keyClick(m_button, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(m_button, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(plus.runs, 2);
    EXPECT_EQ(larger.runs, 2);
    // Meta leaves the event without candidates, so the total stays at 2 + 2.
    QTest::keyClick(m_button, Qt::Key_F, Qt::MetaModifier | Qt::ControlModifier);
    EXPECT_EQ(plus.runs + larger.runs, 4);
}

TEST_F(KeyPressTest, APanelsActionsActWhileTheFocusIsInThatPanel)
{
    // The cast relies on the fixture's constructor, which gives the window a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_window.layout());
    struct Panel
    {
        QWidget* widget;
        QToolBar* toolBar;
        QPushButton* field;
        CountingAction* action;
    };
    std::vector<Panel> panels;
    for (const QString& name : {QStringLiteral("left"), QStringLiteral("right")}) {
        auto* widget = new QWidget(&m_window);
        auto* inner = new QVBoxLayout(widget);
        auto* toolBar = new QToolBar(widget);
        auto* field = new QPushButton(name, widget);
        inner->addWidget(toolBar);
        inner->addWidget(field);
        layout->addWidget(widget);
        // Called while the tool bar is still empty, so the panel has to pick up actions that are
        // added later.
        PanelShortcuts::follow(*toolBar, *widget);
        // The same key in both panels, as two views of one kind have.
        auto* action = new CountingAction(name, KeyStroke::F1 + 4, widget);
        toolBar->addAction(action);
        panels.push_back({widget, toolBar, field, action});
    }

    // Were both shortcuts valid in the whole window, Qt would find F5 ambiguous and trigger
    // neither action. Bound to their panels, only the one around the focus matches.
    press(panels[0].field, KeyStroke::F1 + 4);
    EXPECT_EQ(panels[0].action->runs, 1);
    EXPECT_EQ(panels[1].action->runs, 0);
    press(panels[1].field, KeyStroke::F1 + 4);
    EXPECT_EQ(panels[0].action->runs, 1);
    EXPECT_EQ(panels[1].action->runs, 1);
    press(m_button, KeyStroke::F1 + 4); // outside both panels
    EXPECT_EQ(panels[0].action->runs + panels[1].action->runs, 2);

    // Clearing the bar takes the action off without deleting it, since the panel widget is its
    // parent; the pointer may still be used below.
    panels[1].toolBar->clear(); // off the tool bar, off the panel
    EXPECT_FALSE(panels[1].widget->actions().contains(panels[1].action));
    press(panels[1].field, KeyStroke::F1 + 4);
    EXPECT_EQ(panels[1].action->runs, 1);
    EXPECT_EQ(panels[0].action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
}

TEST(AcceleratorRegistry, AnAcceleratorHasOneExclusiveActionAndZeroIsIgnored)
{
    AcceleratorRegistry registry;
    CountingAction first(QStringLiteral("First"), 0x4007A);
    CountingAction second(QStringLiteral("Second"), 0x4007A);
    registry.registerAction(&first);
    // Caught by hand because the message is checked too: it must name the rejected action and give
    // the key in decimal, 262266 for 0x4007A.
    try {
        registry.registerAction(&second);
        FAIL() << "a second action took the key";
    } catch (const Core::IllegalArgument& failure) {
        const QString message = Core::failureMessage(failure);
        EXPECT_TRUE(message.contains(QStringLiteral("Second")));
        EXPECT_TRUE(message.contains(QString::number(0x4007A)));
    }
    // The failed registration must not have displaced the first holder of the key.
    registry.handleKey(0x4007A);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);

    // A plain action without a shortcut counts as accelerator 0. Registering it twice raises no
    // conflict, and removing it does not fail.
    QAction none(QStringLiteral("None"));
    registry.registerAction(&none);
    registry.registerAction(&none);
    registry.unregister(&none);
}

TEST(AcceleratorRegistry, ADisabledExclusiveActionIsNotRunButADisabledSharedOneIs)
{
    AcceleratorRegistry registry;
    CountingAction exclusive(QStringLiteral("Exclusive"), 0x4007A);
    CountingAction shared(QStringLiteral("Shared"), 0x4007A);
    CountingAction sharedToo(QStringLiteral("Shared too"), 0x4007A);
    // An exclusive action does not bar shared ones from the same key, and several shared ones may
    // hold it together.
    registry.registerAction(&exclusive);
    registry.addShared(&shared);
    registry.addShared(&sharedToo);
    exclusive.setEnabled(false);
    shared.setEnabled(false);

    // The enabled flag holds back the exclusive action only, and skipping that one does not stop
    // the shared ones from running.
    registry.handleKey(0x4007A);
    EXPECT_EQ(exclusive.runs, 0);
    EXPECT_EQ(shared.runs, 1);
    EXPECT_EQ(sharedToo.runs, 1);
    // handleKey tries no alternatives of the kind a key event gets: 0x6007A differs from 0x4007A
    // by the SHIFT bit and finds nothing.
    registry.handleKey(0x6007A); // Ctrl+Shift+Z: the value must match exactly
    EXPECT_EQ(shared.runs, 1);
}

TEST(AcceleratorRegistry, RemovingWhatIsNotThereFails)
{
    AcceleratorRegistry registry;
    CountingAction first(QStringLiteral("First"), 0x4007A);
    CountingAction second(QStringLiteral("Second"), 0x4007A);
    CountingAction other(QStringLiteral("Other"), 0x40079);
    EXPECT_THROW(registry.unregister(&first), Core::IllegalArgument);
    registry.registerAction(&first);
    // The key is taken, but by another action with the same value; removal goes by the action and
    // not by its key alone.
    EXPECT_THROW(registry.unregister(&second), Core::IllegalArgument);
    registry.unregister(&first);
    // Succeeds only because the line before freed the key.
    registry.registerAction(&second);

    // No shared action was ever added for 0x40079, so there is no list to remove from, and that is
    // an error, unlike the case two lines on.
    EXPECT_THROW(registry.removeShared(&other), Core::CoreFailure);
    registry.addShared(&first);
    registry.removeShared(&second); // the key has a list, without this action: nothing
    registry.removeShared(&first);
    // The second action runs as the exclusive holder; removing it from the shared list, where it
    // never was, left that registration alone.
    registry.handleKey(0x4007A);
    EXPECT_EQ(first.runs, 0);
    EXPECT_EQ(second.runs, 1);
}

TEST(AcceleratorRegistry, TheSharedRegistryIsMadeOnce)
{
    // Compares addresses, so two equal but separate registries would fail.
    EXPECT_EQ(&AcceleratorRegistry::sharedRegistry(), &AcceleratorRegistry::sharedRegistry());
}

} // namespace
} // namespace Kelvane::Ui
