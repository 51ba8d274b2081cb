#pragma once

// Synchronisation for the tests of threads: every wait ends on an event, never on a guess.
// The deadline of a wait only turns a hang into a failed test.

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Kelvane::Core::Testing {

inline constexpr std::chrono::seconds s_hangDeadline {60};

/// A count that threads raise and tests wait for.
class Counter
{
public:
    void add()
    {
        const std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    int count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_count;
    }
    /// Waits until the count is at least `target`; false when it hangs.
    [[nodiscard]] bool waitFor(int target) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, s_hangDeadline, [&] { return m_count >= target; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_count = 0;
};

/// A one-shot event: opened once, waited for by any number of threads.
class Gate
{
public:
    void open() { m_counter.add(); }
    bool isOpen() const { return m_counter.count() > 0; }
    [[nodiscard]] bool waitOpen() const { return m_counter.waitFor(1); }

private:
    Counter m_counter;
};

/// Collects what is reported through the ProblemHook while it exists.
class ProblemRecorder
{
public:
    ProblemRecorder()
    {
        ProblemHook::install([this](std::exception_ptr failure) {
            {
                const std::lock_guard lock(m_mutex);
                m_texts.append(failureText(failure));
            }
            m_reports.add();
        });
    }
    ~ProblemRecorder() { ProblemHook::install({}); }
    ProblemRecorder(const ProblemRecorder&) = delete;
    ProblemRecorder& operator=(const ProblemRecorder&) = delete;

    QStringList texts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }
    [[nodiscard]] bool waitFor(int count) const { return m_reports.waitFor(count); }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
    Counter m_reports;
};

} // namespace Kelvane::Core::Testing
