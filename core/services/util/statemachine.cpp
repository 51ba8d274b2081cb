/*
 * Keeps states as ordinals, with one flag for each from-to pair and one enter and one exit slot
 * per state. The allow and onEnter/onExit calls fill these tables, start sets the first state, and
 * transitionTo looks up the flag before it runs the actions around the change. Ordinals are
 * checked before they index a table, so lookups stay in range.
 */
#include "statemachine.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QString>

namespace Kelvane::Core {

namespace {

const QLatin1String s_alreadyAllowed("The transition from ");
const QLatin1String s_to(" to ");
const QLatin1String s_alreadyAllowedEnd(" is already allowed.");
const QLatin1String s_notAllowed("Illegal state transition from ");
const QLatin1String s_unexpected("Unexpected state ");
const QLatin1String s_unexpectedEnd(" for this operation.");
const QLatin1String s_notStarted("The state machine has not been started.");
const QLatin1String s_null("null");

} // namespace

StateMachineCore::StateMachineCore(std::span<const std::string_view> names)
    : m_names(names)
    , m_allowed(names.size() * names.size(), 0)
    , m_enterActions(names.size())
    , m_exitActions(names.size())
{ }

StateMachineCore::~StateMachineCore() = default;

void StateMachineCore::allow(int from, int to)
{
    checkState(from);
    checkState(to);
    // Row by row: with 9 states, the flag for 2 to 3 is at 2 * 9 + 3 = 21.
    char& allowed
        = m_allowed[static_cast<std::size_t>(from) * m_names.size() + static_cast<std::size_t>(to)];
    if (allowed)
        throw IllegalArgument(s_alreadyAllowed + nameOf(from) + s_to + nameOf(to)
                              + s_alreadyAllowedEnd);
    allowed = 1;
}

void StateMachineCore::allowBothWays(int first, int second)
{
    // If the second call fails, the first direction stays allowed; passing the same state twice
    // ends this way.
    allow(first, second);
    allow(second, first);
}

void StateMachineCore::onEnter(int state, Action action)
{
    checkState(state);
    setAction(m_enterActions, state, std::move(action));
}

void StateMachineCore::onExit(int state, Action action)
{
    checkState(state);
    setAction(m_exitActions, state, std::move(action));
}

void StateMachineCore::start(int state)
{
    checkState(state);
    // Set before the enter action runs, so that the action already sees the new state.
    m_current = state;
    if (const Action& enter = m_enterActions[static_cast<std::size_t>(state)])
        enter();
}

void StateMachineCore::transitionTo(int to)
{
    checkState(to);
    if (m_current < 0)
        throw UncheckedFailure(s_notStarted);
    const auto from = static_cast<std::size_t>(m_current);
    if (!m_allowed[from * m_names.size() + static_cast<std::size_t>(to)])
        throw IllegalArgument(s_notAllowed + nameOf(m_current) + s_to + nameOf(to));
    // Actions are held by reference: a slot, once set, is never replaced or emptied.
    if (const Action& exit = m_exitActions[from])
        exit();
    // The exit action still saw the old state, and if it throws, this line is not reached. An
    // enter action that throws leaves the new state in place.
    m_current = to;
    if (const Action& enter = m_enterActions[static_cast<std::size_t>(to)])
        enter();
}

void StateMachineCore::failUnexpectedState() const
{
    throw IllegalArgument(s_unexpected + nameOf(m_current) + s_unexpectedEnd);
}

void StateMachineCore::checkState(int state) const
{
    if (state < 0 || static_cast<std::size_t>(state) >= m_names.size())
        throw Checks::badIndex(state);
}

void StateMachineCore::setAction(std::vector<Action>& actions, int state, Action action)
{
    // An empty slot means that no action is set, so an empty action can't be stored as one.
    Preconditions::checkNotNull(action);
    Action& slot = actions[static_cast<std::size_t>(state)];
    Preconditions::checkArgument(!slot);
    slot = std::move(action);
}

QString StateMachineCore::nameOf(int state) const
{
    // Before start the current state is -1, which has no entry in m_names; failUnexpectedState can
    // pass it here.
    if (state < 0)
        return s_null;
    return QString::fromLatin1(m_names[static_cast<std::size_t>(state)]);
}

} // namespace Kelvane::Core
