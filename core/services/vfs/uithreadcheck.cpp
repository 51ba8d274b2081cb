/*
 * Throws when the application object's thread asks for a file system whose id is not on the
 * allowed list. The switch and the list are one process-wide state behind a mutex: enable and
 * disable change it, and checkFileSystem reads it on each call from that thread.
 */
#include "uithreadcheck.h"

#include <core/services/failures/failures.h>

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace Kelvane::Core {

namespace {

struct CheckState
{
    std::mutex mutex;
    bool enabled = false;
    QStringList allowed; // guarded by mutex
};

CheckState& state()
{
    // Made once on first use and never deleted, so calls made while other statics are destroyed
    // still find it.
    static CheckState* checks = [] {
        auto* made = new CheckState;
        // Without this variable set to 1 the check starts switched off; with it, only "local" is
        // allowed until enable replaces the list.
        if (qEnvironmentVariableIntValue("KELVANE_CHECK_UI_THREAD") == 1) {
            made->enabled = true;
            made->allowed = {QStringLiteral("local")};
        }
        return made;
    }();
    return *checks;
}

} // namespace

void UiThreadCheck::enable(const QStringList& allowedIds)
{
    CheckState& checks = state();
    const std::lock_guard lock(checks.mutex);
    checks.enabled = true;
    checks.allowed = allowedIds;
}

void UiThreadCheck::disable()
{
    CheckState& checks = state();
    const std::lock_guard lock(checks.mutex);
    checks.enabled = false;
}

bool UiThreadCheck::isEnabled()
{
    CheckState& checks = state();
    const std::lock_guard lock(checks.mutex);
    return checks.enabled;
}

void UiThreadCheck::checkFileSystem(const QString& id)
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Other threads leave here without taking the lock, as does a call made while no application
    // object exists.
    if (!application || QThread::currentThread() != application->thread())
        return;
    CheckState& checks = state();
    const std::lock_guard lock(checks.mutex);
    if (checks.enabled && !checks.allowed.contains(id))
        throw UncheckedFailure(QStringLiteral("The UI thread asked the file system '") + id
                               + QStringLiteral("', which may take long to answer: items of it "
                                                "are read on a worker."));
}

} // namespace Kelvane::Core
