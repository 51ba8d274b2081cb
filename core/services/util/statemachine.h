#pragma once

#include <core/services/failures/enums.h>

#include <core/services/services_export.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QString;

namespace Kelvane::Core {

/// The untyped machinery of StateMachine: states are ordinals 0 .. n-1 with names for the
/// messages. Not locked: the owner serialises the calls.
class KELVANE_CORE_SERVICES_EXPORT StateMachineCore
{
public:
    using Action = std::function<void()>;

    /// `names` are the states' names in ordinal order; they must outlive the machine (those
    /// of a KELVANE_ENUM are static).
    explicit StateMachineCore(std::span<const std::string_view> names);
    ~StateMachineCore();

    /// Declares the transition; an ordinal outside the states is a bad index.
    void allow(int from, int to);
    void allowBothWays(int first, int second);
    void onEnter(int state, Action action);
    void onExit(int state, Action action);
    void start(int state);
    void transitionTo(int to);
    /// The current state's ordinal, -1 before start.
    int currentOrdinal() const { return m_current; }
    /// Throws the failure for a call made in an unexpected state (the current one).
    [[noreturn]] void failUnexpectedState() const;

private:
    void checkState(int state) const;
    static void setAction(std::vector<Action>& actions, int state, Action action);
    QString nameOf(int state) const;

    std::span<const std::string_view> m_names;
    std::vector<char> m_allowed; // n × n flags: row = from, column = to
    std::vector<Action> m_enterActions;
    std::vector<Action> m_exitActions;
    int m_current = -1;
};

/// A state machine over the constants of one KELVANE_ENUM enumeration: the allowed
/// transitions, at most one enter and one exit action per state, and the current state.
/// A change that was not declared fails at once with an IllegalArgument and changes
/// nothing. Actions run on the calling thread inside start and transitionTo. Not locked:
/// the owner serialises the calls.
template<typename E>
class StateMachine
{
public:
    using Action = StateMachineCore::Action;

    /// A machine with no transition allowed, no actions and no current state.
    StateMachine()
        : m_core(enumNames<E>())
    { }

    /// Allows the transition from `from` to `to`; fails when it is already allowed. A state
    /// may go to itself only when that is declared.
    void allow(E from, E to) { m_core.allow(enumOrdinal(from), enumOrdinal(to)); }
    /// allow(a, b), then allow(b, a).
    void allowBothWays(E a, E b) { m_core.allowBothWays(enumOrdinal(a), enumOrdinal(b)); }
    /// Sets the action run on entering the state; a second one fails (UncheckedFailure).
    void onEnter(E state, Action action) { m_core.onEnter(enumOrdinal(state), std::move(action)); }
    /// Sets the action run on leaving the state; a second one fails (UncheckedFailure).
    void onExit(E state, Action action) { m_core.onExit(enumOrdinal(state), std::move(action)); }
    /// Sets the state without any check or exit action, then runs its enter action.
    void start(E state) { m_core.start(enumOrdinal(state)); }
    /// Runs the current state's exit action, changes the state, runs the new state's enter
    /// action. Fails before start (UncheckedFailure) and for an undeclared transition
    /// (IllegalArgument), changing nothing and running no action.
    void transitionTo(E state) { m_core.transitionTo(enumOrdinal(state)); }
    /// The current state, none before start.
    std::optional<E> currentState() const
    {
        const int current = m_core.currentOrdinal();
        return current < 0 ? std::nullopt : std::optional<E>(static_cast<E>(current));
    }
    /// Returns when the current state is the given one; otherwise fails (IllegalArgument
    /// naming the current state).
    void requireState(E state) const { requireState({state}); }
    /// Returns when the current state is one of the given ones; otherwise fails.
    void requireState(std::initializer_list<E> states) const
    {
        for (const E state : states) {
            if (enumOrdinal(state) == m_core.currentOrdinal())
                return;
        }
        m_core.failUnexpectedState();
    }

private:
    StateMachineCore m_core;
};

} // namespace Kelvane::Core
