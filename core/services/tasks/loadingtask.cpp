/*
 * Runs a supplied body once as a background task, turning system errors into the core's own
 * failure type and giving a status without intermediate figures.
 */
#include "loadingtask.h"

#include <core/services/failures/failures.h>

#include <system_error>

namespace Kelvane::Core {

LoadingTask::LoadingTask(Body body, WallClock::Source clock)
    : BackgroundTask(std::move(clock))
    , m_body(std::move(body))
{ }

LoadingTask::~LoadingTask() = default;

void LoadingTask::fillStatus(TaskStatus& status) const
{
    status.text = statusText();
    status.progress = isTerminal(state()) ? 100 : -1;
}

QString LoadingTask::statusText()
{
    return QStringLiteral("Loading...");
}

void LoadingTask::work()
{
    try {
        // Other exceptions, such as the std::bad_function_call of an empty body, leave unwrapped
        // and skip finish.
        m_body();
    } catch (const std::system_error&) {
        throw CoreFailure(std::current_exception());
    }
    control().finish(true);
}

} // namespace Kelvane::Core
