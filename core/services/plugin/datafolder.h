#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <optional>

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
    /// Makes a folder below the data folder (one level) for the user alone, leaving one
    /// that is there as it is, and makes sure that what is there is a folder of the user's
    /// own: opened without following a link, it must be a folder that the owner (the
    /// process's real user unless one is given) owns. So a link planted at any level below
    /// the data folder, to another user's folder, is never written through. Empty when the
    /// folder is fine; otherwise the reason, a clause to follow the caller's "Cannot make
    /// the folder '…': " (for example "it is a link…").
    static QString makeOwnFolder(const QString& path, std::optional<uint> owner = std::nullopt);
    /// Makes sure that the data folder at the path (after links) is the user's alone before
    /// anything is written into it: one that another user owns is refused
    /// with a CoreFailure saying so (the program then does not start); one that others may
    /// enter is tightened to mode 0700, which is said through ProblemHook. The owner looked
    /// for is the process's real user unless one is given. Nothing happens when the path
    /// holds no folder.
    static void secureFolder(const QString& path, std::optional<uint> owner = std::nullopt);
};

} // namespace Kelvane::Core
