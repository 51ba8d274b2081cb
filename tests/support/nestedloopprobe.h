#pragma once

// Tells whether a call ran an event loop of its own (a modal exec, a blocking wait that
// serves events). Made just before the call, it arms a zero timer that only an event loop
// can run: if one runs before the call has returned, the timer notes it and closes what that
// loop waits on, so that the test fails instead of hanging.

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace Kelvane::Testing {

class NestedLoopProbe
{
public:
    explicit NestedLoopProbe(std::function<void()> closeWhatWaits)
    {
        QTimer::singleShot(0, &m_timerOwner, [this, close = std::move(closeWhatWaits)] {
            if (m_returned)
                return;
            m_nested = true;
            if (close)
                close();
        });
    }

    NestedLoopProbe(const NestedLoopProbe&) = delete;
    NestedLoopProbe& operator=(const NestedLoopProbe&) = delete;

    /// Called right after the call under test: the timer, run from now on, notes nothing.
    void callReturned() { m_returned = true; }
    /// Whether an event loop ran inside the call.
    bool ranNested() const { return m_nested; }

private:
    bool m_returned = false;
    bool m_nested = false;
    // Declared last, so destroyed first: the timer never outlives what it reads.
    QObject m_timerOwner;
};

} // namespace Kelvane::Testing
