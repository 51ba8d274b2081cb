#pragma once

#include <core/services/services_export.h>

#include <core/services/failures/failures.h>

#include <optional>

class QString;

namespace Kelvane::Core {

class ItemPath;

/// The failures of file systems and of the resolver. Each factory returns the failure,
/// which the caller throws. All static; any thread.
class KELVANE_CORE_SERVICES_EXPORT FileSystemErrors
{
public:
    FileSystemErrors() = delete;

    /// Content asked of a folder, naming it.
    static CoreFailure notAFile(const ItemPath& path);
    /// Content asked of an item that is not a file.
    static CoreFailure notReadable();
    /// Content asked of a special item (a FIFO, a socket, a device, a link leading
    /// nowhere), naming it.
    static CoreFailure notRegular(const ItemPath& path);
    /// A missing item where one must exist, naming it when its path is known.
    static CoreFailure doesNotExist(const std::optional<ItemPath>& path);
    /// A listing asked of an item that is not a folder (the text of wrongKind).
    static CoreFailure notAFolder();
    /// An item of the wrong kind for the request.
    static CoreFailure wrongKind();
    /// An operation asked of an item inside a container.
    static CoreFailure notTopLevel();
    /// An entry that can't be read, named by its text form.
    static CoreFailure failureAt(const QString& object);
};

} // namespace Kelvane::Core
