/*
 * Exercises a state machine over three door states: which transitions it accepts, when enter and
 * exit actions run relative to the state change, and what a refusal leaves behind. The fixture's
 * machine begins with no transitions, no actions and no state, so a test declares what it needs
 * and calls start before a transition can succeed. recordActions registers loggers that read the
 * state at the moment they run, so one log shows both the order of the actions and the state
 * around them. failureOf turns a thrown failure into its message, which lets the tests compare
 * exact texts. The last test drives the ordinal-based StateMachineCore directly.
 */
#include <core/services/util/statemachine.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace Kelvane::Core {
namespace {

// The enumerator names appear in the log entries and in the expected failure messages, so renaming
// one changes those texts too.
KELVANE_ENUM(Door, OPEN, CLOSED, LOCKED)

// A door whose machine records every action it runs, with the state seen at that moment.
class StateMachineTest : public ::testing::Test
{
protected:
    void recordActions()
    {
        // This takes the one enter slot and the one exit slot of each door, so a test that calls
        // it cannot register further actions: a second one for the same state is refused.
        for (const Door door : enumValues<Door>()) {
            const QString name = QString::fromLatin1(enumName(door));
            machine.onEnter(door, [this, name] { record(QStringLiteral("enter ") + name); });
            machine.onExit(door, [this, name] { record(QStringLiteral("exit ") + name); });
        }
    }
    void record(const QString& event)
    {
        // The state is read while the action runs, not when it was registered, so an entry tells
        // whether the change has already happened.
        const auto current = machine.currentState();
        log.append(event + QStringLiteral(" in ")
                   + (current ? QString::fromLatin1(enumName(*current)) : QStringLiteral("none")));
    }

    StateMachine<Door> machine;
    // start writes an enter entry here as well, so tests that look at a transition alone clear the
    // log after starting.
    QStringList log;
};

// The caller names the failure type and the call type is deduced. A failure of an unrelated type
// is not caught here and ends the test; a call that returns normally is recorded as a test failure
// and yields a null string.
template<typename Failure, typename Call>
QString failureOf(Call call)
{
    try {
        call();
    } catch (const Failure& failure) {
        return failureMessage(failure);
    }
    ADD_FAILURE() << "no failure";
    return {};
}

TEST_F(StateMachineTest, NewMachineHasNoStateAndRefusesTransitions)
{
    recordActions();
    machine.allow(Door::OPEN, Door::CLOSED);
    EXPECT_EQ(machine.currentState(), std::nullopt);
    // OPEN to CLOSED is declared, but before a start there is no state to leave, so the target
    // alone does not make the move legal.
    EXPECT_THROW(machine.transitionTo(Door::CLOSED), UncheckedFailure);
    EXPECT_EQ(machine.currentState(), std::nullopt);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(failureOf<IllegalArgument>([&] { machine.requireState(Door::OPEN); }),
              QStringLiteral("Unexpected state null for this operation."));
}

TEST_F(StateMachineTest, StartSkipsTheTableAndExitActionAndRunsEnterAction)
{
    recordActions();
    // No transition has been declared, yet start accepts LOCKED. The second start leaves LOCKED
    // without an exit entry, and both enter entries show the new state, so it is set before the
    // enter action runs.
    machine.start(Door::LOCKED);
    EXPECT_EQ(machine.currentState(), Door::LOCKED);
    machine.start(Door::OPEN); // a restart is not a transition either
    EXPECT_EQ(log,
              QStringList({QStringLiteral("enter LOCKED in LOCKED"),
                           QStringLiteral("enter OPEN in OPEN")}));
}

TEST_F(StateMachineTest, TransitionRunsExitThenChangesThenRunsEnter)
{
    recordActions();
    machine.allow(Door::OPEN, Door::CLOSED);
    machine.start(Door::OPEN);
    log.clear();
    machine.transitionTo(Door::CLOSED);
    EXPECT_EQ(machine.currentState(), Door::CLOSED);
    EXPECT_EQ(log,
              QStringList(
                  {QStringLiteral("exit OPEN in OPEN"), QStringLiteral("enter CLOSED in CLOSED")}));
}

TEST_F(StateMachineTest, SelfTransitionOnlyWhenDeclared)
{
    recordActions();
    machine.start(Door::OPEN);
    log.clear();
    // Asking for the state the machine is already in is no silent success: without a declaration
    // it is refused before the exit action runs.
    EXPECT_EQ(failureOf<IllegalArgument>([&] { machine.transitionTo(Door::OPEN); }),
              QStringLiteral("Illegal state transition from OPEN to OPEN"));
    EXPECT_TRUE(log.isEmpty());

    machine.allow(Door::OPEN, Door::OPEN);
    machine.transitionTo(Door::OPEN);
    EXPECT_EQ(
        log,
        QStringList({QStringLiteral("exit OPEN in OPEN"), QStringLiteral("enter OPEN in OPEN")}));
}

TEST_F(StateMachineTest, RefusedTransitionChangesNothingAndRunsNothing)
{
    // Declarations are not chained: OPEN to CLOSED and CLOSED to LOCKED do not add up to OPEN to
    // LOCKED, which the first case checks.
    machine.allow(Door::OPEN, Door::CLOSED);
    machine.allow(Door::CLOSED, Door::LOCKED);
    recordActions();
    machine.start(Door::OPEN);
    log.clear();
    struct Case
    {
        const char* name;
        Door to;
        const char* message;
    };
    const Case cases[] = {
        {"skips a step", Door::LOCKED, "Illegal state transition from OPEN to LOCKED"},
        {"to itself", Door::OPEN, "Illegal state transition from OPEN to OPEN"},
    };
    // The cases share one machine, so each relies on the refusal before it having left the state
    // at OPEN and the log empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf<IllegalArgument>([&] { machine.transitionTo(c.to); }),
                  QString::fromLatin1(c.message));
        EXPECT_EQ(machine.currentState(), Door::OPEN);
        EXPECT_TRUE(log.isEmpty());
    }
    // Allowed one way is not allowed back.
    machine.transitionTo(Door::CLOSED);
    EXPECT_THROW(machine.transitionTo(Door::OPEN), IllegalArgument);
    EXPECT_EQ(machine.currentState(), Door::CLOSED);
}

TEST_F(StateMachineTest, DeclaringATransitionTwiceFails)
{
    machine.allow(Door::OPEN, Door::CLOSED);
    EXPECT_EQ(failureOf<IllegalArgument>([&] { machine.allow(Door::OPEN, Door::CLOSED); }),
              QStringLiteral("The transition from OPEN to CLOSED is already allowed."));

    // allowBothWays fails on its first half and leaves the way back undeclared.
    EXPECT_THROW(machine.allowBothWays(Door::OPEN, Door::CLOSED), IllegalArgument);
    // start needs no declared transition, so it can put the machine in CLOSED to probe the way
    // back.
    machine.start(Door::CLOSED);
    EXPECT_THROW(machine.transitionTo(Door::OPEN), IllegalArgument);

    // allowBothWays of one state with itself fails on its second half, after the first.
    EXPECT_EQ(
        failureOf<IllegalArgument>([&] { machine.allowBothWays(Door::LOCKED, Door::LOCKED); }),
        QStringLiteral("The transition from LOCKED to LOCKED is already allowed."));
    // The first half, LOCKED to LOCKED, stayed in the table although the call threw, so this self
    // transition succeeds.
    machine.start(Door::LOCKED);
    EXPECT_NO_THROW(machine.transitionTo(Door::LOCKED));
}

TEST_F(StateMachineTest, AllowBothWaysDeclaresBothDirections)
{
    machine.allowBothWays(Door::CLOSED, Door::LOCKED);
    machine.start(Door::CLOSED);
    machine.transitionTo(Door::LOCKED);
    machine.transitionTo(Door::CLOSED);
    EXPECT_EQ(machine.currentState(), Door::CLOSED);
}

TEST_F(StateMachineTest, SecondActionForAStateFailsAndKeepsTheFirst)
{
    int firstEnter = 0;
    int firstExit = 0;
    machine.onEnter(Door::OPEN, [&] { ++firstEnter; });
    machine.onExit(Door::OPEN, [&] { ++firstExit; });
    const QString expected = QStringLiteral("Illegal argument: check failed");
    // The refused replacements do nothing, so the counts of 1 at the end can only come from the
    // first actions: start runs the enter action once and the transition runs the exit action
    // once.
    EXPECT_EQ(failureOf<UncheckedFailure>([&] { machine.onEnter(Door::OPEN, [] {}); }), expected);
    EXPECT_EQ(failureOf<UncheckedFailure>([&] { machine.onExit(Door::OPEN, [] {}); }), expected);
    EXPECT_THROW(machine.onEnter(Door::CLOSED, {}), UncheckedFailure);

    machine.allow(Door::OPEN, Door::CLOSED);
    machine.start(Door::OPEN);
    machine.transitionTo(Door::CLOSED);
    EXPECT_EQ(firstEnter, 1);
    EXPECT_EQ(firstExit, 1);
}

TEST_F(StateMachineTest, FailingActionStopsTheSequenceWhereItFails)
{
    machine.allow(Door::OPEN, Door::CLOSED);
    machine.allow(Door::LOCKED, Door::CLOSED);
    machine.onExit(Door::OPEN, [] { throw std::runtime_error("exit"); });
    machine.onEnter(Door::CLOSED, [] { throw std::runtime_error("enter"); });

    machine.start(Door::OPEN);
    EXPECT_THROW(machine.transitionTo(Door::CLOSED), std::runtime_error);
    EXPECT_EQ(machine.currentState(), Door::OPEN); // the exit action failed before the change

    // LOCKED has no exit action, so this time the sequence gets past the change and stops in the
    // enter action of CLOSED.
    machine.start(Door::LOCKED);
    EXPECT_THROW(machine.transitionTo(Door::CLOSED), std::runtime_error);
    EXPECT_EQ(machine.currentState(), Door::CLOSED); // the enter action failed after it
}

TEST_F(StateMachineTest, RequireStateAcceptsAnyOfTheGivenStates)
{
    machine.start(Door::CLOSED);
    EXPECT_NO_THROW(machine.requireState(Door::CLOSED));
    EXPECT_NO_THROW(machine.requireState({Door::OPEN, Door::CLOSED}));
    EXPECT_NO_THROW(machine.requireState({Door::LOCKED, Door::OPEN, Door::CLOSED}));
    // The message names the current state and not the accepted ones, so one text fits both calls
    // below.
    const QString expected = QStringLiteral("Unexpected state CLOSED for this operation.");
    EXPECT_EQ(failureOf<IllegalArgument>([&] { machine.requireState(Door::OPEN); }), expected);
    EXPECT_EQ(failureOf<IllegalArgument>([&] {
                  machine.requireState({Door::OPEN, Door::LOCKED});
              }),
              expected);
    EXPECT_THROW(machine.requireState({}), IllegalArgument);
}

TEST(StateMachineActionTest, EnterActionMayMoveOnAtOnce)
{
    StateMachine<Door> machine;
    machine.allow(Door::OPEN, Door::CLOSED);
    machine.allow(Door::CLOSED, Door::LOCKED);
    // The state is already CLOSED when this action runs, which makes the nested move to LOCKED
    // legal. The outer transition must not write its own target again afterwards, or the machine
    // would end in CLOSED.
    machine.onEnter(Door::CLOSED, [&] { machine.transitionTo(Door::LOCKED); });
    machine.start(Door::OPEN);
    machine.transitionTo(Door::CLOSED);
    EXPECT_EQ(machine.currentState(), Door::LOCKED);
}

TEST(StateMachineCoreTest, OrdinalsOutsideTheStatesAreBadIndexes)
{
    // Two names give the ordinals 0 and 1, so 2 is the first value past the end.
    const std::string_view names[] = {"A", "B"};
    StateMachineCore core(names);
    EXPECT_THROW(core.allow(0, 2), IllegalArgument);
    EXPECT_THROW(core.allow(-1, 0), IllegalArgument);
    EXPECT_THROW(core.start(2), IllegalArgument);
    // -1 means that there is no current state; the refused start has not changed that.
    EXPECT_EQ(core.currentOrdinal(), -1);
    core.allow(0, 1);
    core.start(0);
    EXPECT_THROW(core.transitionTo(5), IllegalArgument);
    core.transitionTo(1);
    EXPECT_EQ(core.currentOrdinal(), 1);
}

} // namespace
} // namespace Kelvane::Core
