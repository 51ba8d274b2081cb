/*
 * Checks how a ListenerList keeps listeners under an event type and passes an event on to them.
 * Each delivery test hooks Recorder objects, which append their names to a log, sends an event
 * whose type was set beforehand and compares the log with the expected order. Several recorders
 * change the list or the event from inside the delivery, so the tests also pin down what hook,
 * unhook and a throw do while sendEvent is still running.
 */
#include <core/ui/kit/listenerlist.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kelvane::Ui {
namespace {

constexpr int DEFAULT_SELECTION = 14;
constexpr int SELECTION = 13;

/// A listener that records its name in a shared log and then does what it is told.
class Recorder : public Listener
{
public:
    Recorder(std::string name, std::vector<std::string>& log,
             std::function<void(Event&)> then = nullptr)
        : m_name(std::move(name))
        , m_log(log)
        , m_then(std::move(then))
    { }
    void handleEvent(Event& event) override
    {
        m_log.push_back(m_name);
        if (m_then)
            m_then(event);
    }

private:
    std::string m_name;
    // Held by reference, so the log must outlive the recorder. The tests declare the log first,
    // and locals are destroyed in reverse order.
    std::vector<std::string>& m_log;
    std::function<void(Event&)> m_then;
};

using Log = std::vector<std::string>;

// The same listener hooked five times makes five entries, as duplicates are not merged. Five
// entries need a second block of four, so slotCount() is 8 while size() is 5.
TEST(ListenerList, GrowsByFourSlots)
{
    ListenerList list;
    Log log;
    Recorder listener("a", log);
    EXPECT_EQ(list.slotCount(), 0);
    for (int i = 0; i < 5; ++i)
        list.hook(SELECTION, &listener);
    EXPECT_EQ(list.slotCount(), 8);
    EXPECT_EQ(list.size(), 5);
    EXPECT_EQ(list.listenersOf(SELECTION).size(), 5U);
    EXPECT_TRUE(list.listenersOf(DEFAULT_SELECTION).empty());
}

TEST(ListenerList, DeliversToTheListenersOfTheTypeInOrder)
{
    ListenerList list;
    Log log;
    Recorder a("a", log), b("b", log), other("other", log);
    list.hook(DEFAULT_SELECTION, &a);
    list.hook(SELECTION, &other);
    list.hook(DEFAULT_SELECTION, &b);
    Event event;
    event.type = DEFAULT_SELECTION;
    list.sendEvent(event);
    EXPECT_EQ(log, (Log {"a", "b"}));
    EXPECT_TRUE(list.hooks(SELECTION));
}

TEST(ListenerList, AListenerThatUnhooksItselfDoesNotStopTheOthers)
{
    ListenerList list;
    Log log;
    Recorder b("b", log), c("c", log);
    // The lambda names a inside a's own initializer. That works because it captures by reference
    // and runs only when a delivery reaches the listener.
    Recorder a("a", log, [&](Event&) { list.unhook(SELECTION, &a); });
    list.hook(SELECTION, &a);
    list.hook(SELECTION, &b);
    list.hook(SELECTION, &c);
    Event event;
    event.type = SELECTION;
    list.sendEvent(event);
    EXPECT_EQ(log, (Log {"a", "b", "c"}));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.listenersOf(SELECTION), (std::vector<Listener*> {&b, &c}));

    log.clear();
    // The event can be sent again as it stands, because none of these listeners changed its type.
    list.sendEvent(event);
    EXPECT_EQ(log, (Log {"b", "c"}));
}

TEST(ListenerList, AListenerHookedDuringADeliveryGetsThatEvent)
{
    ListenerList list;
    Log log;
    Recorder late("late", log);
    Recorder first("first", log, [&](Event&) { list.hook(SELECTION, &late); });
    list.hook(SELECTION, &first);
    Event event;
    event.type = SELECTION;
    list.sendEvent(event);
    EXPECT_EQ(log, (Log {"first", "late"}));
}

TEST(ListenerList, AListenerCanStopTheDelivery)
{
    ListenerList list;
    Log log;
    // Setting the type to 0 ends the delivery, so the second listener is not reached although it
    // is hooked for the type that was sent.
    Recorder stopper("stopper", log, [](Event& event) { event.type = 0; });
    Recorder later("later", log);
    list.hook(SELECTION, &stopper);
    list.hook(SELECTION, &later);
    Event event;
    event.type = SELECTION;
    list.sendEvent(event);
    EXPECT_EQ(log, (Log {"stopper"}));
}

TEST(ListenerList, UnhookNeedsTheSameTypeAndListener)
{
    ListenerList list;
    Log log;
    Recorder a("a", log);
    list.hook(SELECTION, &a);
    list.unhook(DEFAULT_SELECTION, &a);
    EXPECT_EQ(list.size(), 1);
    list.unhook(SELECTION, &a);
    EXPECT_EQ(list.size(), 0);
}

TEST(ListenerList, AFailingListenerEndsTheDeliveryAndTheListStaysSound)
{
    ListenerList list;
    Log log;
    Recorder b("b", log);
    Recorder a("a", log, [&](Event&) {
        // b is still waiting for its turn here, so its entry goes while the delivery is under way,
        // and the throw then leaves that delivery early.
        list.unhook(SELECTION, &b);
        throw std::runtime_error("listener failed");
    });
    list.hook(SELECTION, &a);
    list.hook(SELECTION, &b);
    Event event;
    event.type = SELECTION;
    EXPECT_THROW(list.sendEvent(event), std::runtime_error);
    EXPECT_EQ(log, (Log {"a"}));
    // The blanked entry has been compacted away although the delivery failed.
    EXPECT_EQ(list.listenersOf(SELECTION), (std::vector<Listener*> {&a}));
    list.unhook(SELECTION, &a);
    EXPECT_EQ(list.size(), 0);
}

} // namespace
} // namespace Kelvane::Ui
