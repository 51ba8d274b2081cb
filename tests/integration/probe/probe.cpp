/*
 * Keeps one ordered list of events for the whole process, guarded by a mutex. The recording calls
 * append to it and wake the waiting threads, and readers get a copy. A lifecycle event also holds
 * the core bundle's state at that moment, or "none" if the context finds no such bundle.
 */
#include "probe.h"

#include <platform/bundle.h>
#include <platform/bundlecontext.h>
#include <platform/framework.h>

#include <condition_variable>
#include <mutex>

namespace Kelvane::Testing {

namespace {

std::mutex s_mutex;
std::condition_variable s_recorded;
QStringList s_events; // guarded by s_mutex

} // namespace

void Probe::record(const QString& event)
{
    {
        const std::lock_guard lock(s_mutex);
        s_events.append(event);
    }
    s_recorded.notify_all();
}

void Probe::recordLifecycle(const QString& what, const Platform::BundleContext& context)
{
    const Platform::Bundle* core = context.findBundle(Platform::Framework::coreBundleName());
    const QString coreState
        = core ? Platform::bundleStateName(core->state()) : QStringLiteral("none");
    record(QStringLiteral("%1 %2 core=%3").arg(what, context.bundle().symbolicName(), coreState));
}

QStringList Probe::events()
{
    const std::lock_guard lock(s_mutex);
    return s_events;
}

void Probe::clear()
{
    const std::lock_guard lock(s_mutex);
    s_events.clear();
}

void Probe::waitFor(const QString& event)
{
    std::unique_lock lock(s_mutex);
    // The condition is tested before the first sleep, so an event recorded earlier returns at
    // once.
    s_recorded.wait(lock, [&event] { return s_events.contains(event); });
}

Greeter::~Greeter() = default;

} // namespace Kelvane::Testing
