/*
 * Builds the failures that file-system code reports about items and leaves throwing them to the
 * caller. Messages that name an item are joined from a lead-in, the shown path or entry text, and
 * a tail; the others are one fixed text. The lead-in ends with an opening quote and the tail
 * begins with the closing one, so the two must be edited as a pair.
 */
#include "filesystemerrors.h"

#include "itempath.h"
#include "shownpaths.h"

#include <QString>

namespace Kelvane::Core {

namespace {
const QLatin1String s_notAFileLeadIn("Not a file: '");
const QLatin1String s_notAFileTail("' is a folder.");
const QLatin1String s_notReadable("The item is not a file and can't be read.");
const QLatin1String s_notRegularLeadIn("Not a file: '");
const QLatin1String s_notRegularTail(
    "' is a device, a pipe, a socket or a link that leads nowhere, and is never read.");
const QLatin1String s_missingLeadIn("'");
const QLatin1String s_missingTail("' does not exist.");
const QLatin1String s_missingItem("The item does not exist.");
const QLatin1String s_wrongKind("The item is not of the kind this request needs.");
const QLatin1String s_notTopLevel("Items inside a container can't be changed.");
const QLatin1String s_failureAtLeadIn("The entry '");
const QLatin1String s_failureAtTail("' could not be read.");
} // namespace

CoreFailure FileSystemErrors::notAFile(const ItemPath& path)
{
    // A path shown as "x" gives "Not a file: 'x' is a folder."
    return CoreFailure(s_notAFileLeadIn + ShownPaths::path(path) + s_notAFileTail);
}

CoreFailure FileSystemErrors::notReadable()
{
    return CoreFailure(s_notReadable);
}

CoreFailure FileSystemErrors::notRegular(const ItemPath& path)
{
    return CoreFailure(s_notRegularLeadIn + ShownPaths::path(path) + s_notRegularTail);
}

CoreFailure FileSystemErrors::doesNotExist(const std::optional<ItemPath>& path)
{
    // Tested before the path is dereferenced; a caller that doesn't know the path gets the general
    // text.
    if (!path)
        return CoreFailure(s_missingItem);
    return CoreFailure(s_missingLeadIn + ShownPaths::path(*path) + s_missingTail);
}

CoreFailure FileSystemErrors::notAFolder()
{
    return wrongKind();
}

CoreFailure FileSystemErrors::wrongKind()
{
    return CoreFailure(s_wrongKind);
}

CoreFailure FileSystemErrors::notTopLevel()
{
    return CoreFailure(s_notTopLevel);
}

CoreFailure FileSystemErrors::failureAt(const QString& object)
{
    // The entry's text goes in exactly as given, without ShownPaths, so the caller decides how it
    // reads in the message.
    return CoreFailure(s_failureAtLeadIn + object + s_failureAtTail);
}

} // namespace Kelvane::Core
