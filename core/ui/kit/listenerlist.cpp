/*
 * Keeps event types and listeners in two parallel vectors that must change together; type 0 marks
 * an unused slot. sendEvent walks the slots by index, so listeners may change the list while it
 * runs. The magnitude of m_level is the nesting depth of deliveries, and a negative sign means
 * that removeAt blanked a slot meanwhile. The outermost delivery then compacts the slots as it
 * unwinds.
 */
#include "listenerlist.h"

#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::Ui {

namespace {

constexpr std::size_t s_growth = 4;

} // namespace

Listener::~Listener() = default;

ListenerList::ListenerList() = default;

ListenerList::~ListenerList() = default;

std::vector<Listener*> ListenerList::listenersOf(int type) const
{
    std::vector<Listener*> found;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i] == type && type != 0)
            found.push_back(m_listeners[i]);
    }
    return found;
}

void ListenerList::hook(int type, Listener* listener)
{
    if (m_types.empty()) {
        m_types.assign(s_growth, 0);
        m_listeners.assign(s_growth, nullptr);
    }
    // After the last used slot: slots blanked during a delivery are not reused before
    // the delivery has compacted them away.
    std::size_t slot = m_types.size();
    // With types [14, 0, 13, 0] this stops at slot 3: the gap at 1 stays unused, so registration
    // order holds.
    while (slot > 0 && m_types[slot - 1] == 0)
        --slot;
    if (slot == m_types.size()) {
        m_types.resize(m_types.size() + s_growth, 0);
        m_listeners.resize(m_listeners.size() + s_growth, nullptr);
    }
    m_types[slot] = type;
    m_listeners[slot] = listener;
}

bool ListenerList::hooks(int type) const
{
    return type != 0 && std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

void ListenerList::removeAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_types.size())
        throw Core::Checks::badIndex(index);
    const auto slot = static_cast<std::size_t>(index);
    if (m_level == 0) {
        // Closes the gap at once: [5, 7, 9, 0] without index 1 becomes [5, 9, 0, 0]. In a full
        // list the move leaves the last entry twice, hence the clearing of the back slot.
        std::move(m_types.begin() + index + 1, m_types.end(), m_types.begin() + index);
        std::move(m_listeners.begin() + index + 1, m_listeners.end(), m_listeners.begin() + index);
        m_types.back() = 0;
        m_listeners.back() = nullptr;
        return;
    }
    m_types[slot] = 0;
    m_listeners[slot] = nullptr;
    // Asks the outermost delivery to compact when it ends.
    if (m_level > 0)
        m_level = -m_level;
}

void ListenerList::sendEvent(Event& event)
{
    if (m_types.empty())
        return;
    // Steps away from zero, so a nested delivery keeps a pending compaction request: -1 becomes -2
    // and unwinds through -1 to 0.
    m_level += m_level >= 0 ? 1 : -1;
    // The bookkeeping also runs when a listener fails.
    struct Unwind
    {
        ListenerList& list;
        ~Unwind()
        {
            // Read before the step below, because the sign is lost once the level reaches 0.
            const bool compactionAsked = list.m_level < 0;
            list.m_level += list.m_level >= 0 ? -1 : 1;
            if (compactionAsked && list.m_level == 0)
                list.compact();
        }
    } unwind {*this};
    // The size is read again at each step: entries hooked during the delivery get it too.
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (event.type == 0)
            return;
        if (m_types[i] == event.type && m_listeners[i])
            m_listeners[i]->handleEvent(event);
    }
}

int ListenerList::size() const
{
    return static_cast<int>(
        std::count_if(m_types.begin(), m_types.end(), [](int type) { return type != 0; }));
}

void ListenerList::unhook(int type, Listener* listener)
{
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i] == type && m_listeners[i] == listener) {
            removeAt(static_cast<int>(i));
            return;
        }
    }
}

void ListenerList::compact()
{
    // Packs in place and in order, which works because kept never passes i: [5, 0, 9, 0] becomes
    // [5, 9, 0, 0].
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i] == 0)
            continue;
        m_types[kept] = m_types[i];
        m_listeners[kept] = m_listeners[i];
        ++kept;
    }
    std::fill(m_types.begin() + static_cast<std::ptrdiff_t>(kept), m_types.end(), 0);
    std::fill(m_listeners.begin() + static_cast<std::ptrdiff_t>(kept), m_listeners.end(), nullptr);
}

} // namespace Kelvane::Ui
