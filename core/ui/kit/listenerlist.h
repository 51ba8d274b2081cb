#pragma once

#include <core/ui/ui_export.h>

#include <QVariant>

#include <vector>

class QObject;

namespace Kelvane::Ui {

/// A widget-style event raised by an object that is not a widget.
struct KELVANE_CORE_UI_EXPORT Event
{
    /// The event type (a widget event number such as 14 for default selection); a
    /// listener that sets it to 0 stops the delivery.
    int type = 0;
    /// The object that raised the event.
    QObject* widget = nullptr;
    /// What the event is about.
    QVariant data;
    int detail = 0;
    /// A listener may clear it to refuse what the event announces.
    bool doit = true;
};

/// Receives the events of the types it was hooked for.
class KELVANE_CORE_UI_EXPORT Listener
{
public:
    virtual ~Listener();
    virtual void handleEvent(Event& event) = 0;
};

/// Typed listeners of an object that raises widget-style events, delivered in registration
/// order. Listeners may hook and unhook entries, themselves too, while an event is being
/// delivered: a removed entry is only blanked until the outermost delivery ends, and an
/// entry hooked during a delivery gets the event too. The list does not own its listeners.
/// UI thread only; not synchronised.
class KELVANE_CORE_UI_EXPORT ListenerList
{
public:
    ListenerList();
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList();

    /// The listeners of the type, in slot order.
    std::vector<Listener*> listenersOf(int type) const;
    /// Adds the pair after the last used slot.
    void hook(int type, Listener* listener);
    /// True when some entry has the type.
    bool hooks(int type) const;
    /// Removes the entry at the slot index (only blanks it while a delivery runs).
    void removeAt(int index);
    /// Delivers the event to every listener of its type; a listener's failure ends the
    /// delivery and reaches the caller.
    void sendEvent(Event& event);
    /// The number of used slots.
    int size() const;
    /// Removes the first entry of exactly this type and listener; nothing when none.
    void unhook(int type, Listener* listener);
    /// The number of slots, used or not: they grow 4 at a time and never shrink.
    int slotCount() const { return static_cast<int>(m_types.size()); }

private:
    void compact();

    std::vector<int> m_types;
    std::vector<Listener*> m_listeners;
    int m_level = 0;
};

} // namespace Kelvane::Ui
