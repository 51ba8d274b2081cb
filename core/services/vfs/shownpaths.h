#pragma once

#include <core/services/services_export.h>

#include <QString>

namespace Kelvane::Core {

class ItemPath;

/// How the program names items to the user, in lists, trees, titles, tool tips and
/// messages: the one place that turns an item path into what the user reads, so that a
/// name reads the same wherever it shows. The path's own texts are for finding the item
/// again, never for reading:
/// - a local name shows as the disk has it: its text form writes a "%" that would read as
///   a byte's escape as "%25", and the path's text escapes that "%" once more; a name of
///   bytes that are no UTF-8 shows them as replacement characters;
/// - on the local disk only "/" separates names, so "back\slash.txt" is one name;
/// - a control character shows as a sign, so that a name stays on its one line: a line end
///   as "↵", a tab as "→", any other as the replacement character.
/// What is stored (file lists, recent items) keeps the path's text; only showing goes
/// through here. Any thread.
class KELVANE_CORE_SERVICES_EXPORT ShownPaths
{
public:
    ShownPaths() = delete;

    /// The id of the local disk's file system, whose paths are in the local text form.
    static const QString LOCAL_ID;

    /// The item's last name as the user knows it; empty for a file system's root and for
    /// the root of an archive, which have none.
    static QString name(const ItemPath& path);
    /// The name of an entry that the folder's listing gives by `name`, without making its
    /// path; as name() gives it for the entry's path.
    static QString entryName(const ItemPath& folder, const QString& name);
    /// The item's path within its file system: a local path as the disk names it, then
    /// one "|" and the inner path per container ("/data/m.zip|dir/x.xml").
    static QString innerPath(const ItemPath& path);
    /// The item's path as the user knows it: a local one as innerPath gives it, any other
    /// with its file system first ("s3|bucket/dir/a.txt").
    static QString path(const ItemPath& path);
    /// The text with every control character shown as a sign, for a place of one line.
    static QString oneLine(const QString& text);
};

} // namespace Kelvane::Core
