#pragma once

#include <platform/platform_export.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Platform {

/// What a module's dynamic section says about the libraries it needs: their names in the
/// order the module lists them, and the folders the loader searches for them first (the
/// module's run path, `$ORIGIN` replaced by the module's folder). Empty for a file that is
/// not a 64-bit ELF module of this machine's byte order, or whose dynamic section can't be
/// read whole.
struct KELVANE_PLATFORM_EXPORT ModuleLinks
{
    QStringList needed;
    QStringList runPath;
    /// The run path is of the old form, which the loader searches before the library path
    /// of the environment.
    bool runPathBeforeEnvironment = false;

    static ModuleLinks read(const QString& modulePath);
};

/// Loads the libraries that the module at `modulePath` needs, each with the whole tree it
/// needs, binding their function symbols on first call, and keeps them loaded for the
/// process's life. A library that can't be loaded here is left to the module's own load,
/// which then reports it.
KELVANE_PLATFORM_EXPORT void loadModuleDependencies(const QString& modulePath);

} // namespace Kelvane::Platform
