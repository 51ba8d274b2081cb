#pragma once

// Collects what the core reports through ProblemHook while a test runs.

#include <core/services/util/failures.h>
#include <core/services/util/problemhook.h>

#include <QStringList>

#include <exception>
#include <mutex>

namespace Kelvane::Core::Testing {

class ReportedProblems
{
public:
    ReportedProblems()
    {
        ProblemHook::install([this](std::exception_ptr failure) {
            const std::lock_guard lock(m_mutex);
            m_texts.append(failureText(failure));
        });
    }
    ~ReportedProblems() { ProblemHook::install({}); }

    ReportedProblems(const ReportedProblems&) = delete;
    ReportedProblems& operator=(const ReportedProblems&) = delete;

    /// The text form of every failure reported so far, in order.
    QStringList texts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts; // guarded by m_mutex
};

} // namespace Kelvane::Core::Testing
