#pragma once

#include <core/services/services_export.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Core {

/// A check for test runs and debug builds: the UI thread must never reach a file system
/// that may take long to answer (an object store, a web server), because the window
/// freezes while it waits. Once enabled, the resolver calls `checkFileSystem` before it
/// asks a file system anything, and a question on the UI thread to a file system outside
/// the allowed ones (the local disk) fails with an UncheckedFailure, a fault of the
/// program's own. Off unless enabled, or unless the environment variable
/// KELVANE_CHECK_UI_THREAD is 1 (the local disk, "local", is then allowed). Any thread.
class KELVANE_CORE_SERVICES_EXPORT UiThreadCheck
{
public:
    UiThreadCheck() = delete;

    /// Enables the check with the ids of the file systems the UI thread may reach.
    static void enable(const QStringList& allowedIds);
    static void disable();
    static bool isEnabled();
    /// Throws UncheckedFailure when the check is enabled, this is the application's UI
    /// thread, and the id is not allowed.
    static void checkFileSystem(const QString& id);
};

} // namespace Kelvane::Core
