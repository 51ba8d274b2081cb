#pragma once

#include <core/services/services_export.h>

#include <QLoggingCategory>

namespace Kelvane::Core {

// The logging categories of the core services, one per area. Warnings show by default;
// debug and info lines only when asked for, e.g. QT_LOGGING_RULES="kelvane.vfs.info=true".

/// "kelvane.problems": failures reported while no problem dialog is installed, and the
/// traces the problem dialog prints. Exported: the UI's problem dialog writes here too.
KELVANE_CORE_SERVICES_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcProblems)
    /// "kelvane.vfs": items, file systems and the temporary folder.
    Q_DECLARE_LOGGING_CATEGORY(lcVfs)

} // namespace Kelvane::Core
