#pragma once

#include <core/services/services_export.h>

#include <QString>

namespace Kelvane::Core {

/// The per-user data folder, ".kelvane" in the home folder, which holds the version file,
/// the port file and one folder per bundle. Everything the program makes in it is for the
/// user alone: folders get mode 0700, files 0600 (the tagged text writer's default).
class KELVANE_CORE_SERVICES_EXPORT DataFolder
{
public:
    DataFolder() = delete;

    /// The absolute path of the data folder, taken from HOME on first use and then kept for
    /// the life of the process. Any thread.
    static QString path();
    /// The absolute path of the folder that holds one folder per bundle.
    static QString bundlesFolder();
    /// The fixed name of the bundles folder inside the data folder.
    static QString bundlesFolderName();

    /// Makes the folder (one level) for the user alone; an existing folder is left as it
    /// is. True when the path is a folder afterwards: only that test decides, so a folder
    /// that another process made at the same moment counts as made.
    static bool makeFolder(const QString& path);
};

} // namespace Kelvane::Core
