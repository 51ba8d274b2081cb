#pragma once

#include <core/services/services_export.h>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Kelvane::Core {

/// The one text form of an item that crosses the whole program: a file-system id, the
/// separator "|", the item's path within that file system (the top-level segment), and one
/// further segment per container the item lies in, such as a member path inside an archive
/// ("local|/data/m.zip|dir/x.xml"). An inner segment may start with the container type in
/// angle brackets ("<zip>"); without it the type is the extension of the previous
/// segment's last name.
///
/// A "|" inside a part (a local name may hold one) is written "%7C", and a ">" inside a
/// written container type "%3E"; a "%" is written "%25" only where it would otherwise read
/// as one of these escapes. So every path's text reads back to the same path, and texts
/// written before these escapes existed read as they always did.
///
/// Immutable; copies share their data, so paths are cheap to pass and safe to share
/// between threads. Equal paths have equal texts; paths are used as keys of hash maps.
class KELVANE_CORE_SERVICES_EXPORT ItemPath
{
public:
    /// The separator between the file-system id and the segments.
    static constexpr QChar SEPARATOR = u'|';

    /// Parses and normalises a text. Throws IllegalArgument, quoting the text, when it has
    /// no separator, or when an inner segment opens a container type with "<" and never
    /// closes it.
    explicit ItemPath(const QString& text);
    /// A path from its arrays, as derived paths are made: element 0 of `types` is the
    /// file-system id, a null text among the others a type to default from the previous
    /// name. The arrays must have the same size, at least 1. The capacity hint is the
    /// expected text length.
    ItemPath(const QStringList& types, const QStringList& segments, const QStringList& names,
             qsizetype capacityHint);

    /// The top-level path of one file system and one path within it, taken whole: a "|"
    /// inside `segment` stays part of it (such names are legal on POSIX). NUL characters
    /// are dropped, and one trailing "/" or "\" unless the segment is only that separator.
    static ItemPath topLevel(const QString& fileSystemId, const QString& segment);

    /// The text after the last "/" or "\" of the segment; the segment when it has neither.
    static QString lastName(const QString& segment);
    /// The text after the last "." of the name; empty when it has none.
    static QString extension(const QString& name);

    /// Equal when the normalised texts and the segments are equal.
    friend KELVANE_CORE_SERVICES_EXPORT bool operator==(const ItemPath& left,
                                                        const ItemPath& right);
    friend bool operator!=(const ItemPath& left, const ItemPath& right) { return !(left == right); }
    /// The 31-multiplier hash of the text, computed once.
    int hashCode() const;

    /// Prints the path and its segments to standard output, for diagnosis.
    void dump() const;

    /// A path one name deeper in the last segment. Never doubles a separator: under the
    /// file system's root the name is appended directly, and so it is after a segment that
    /// ends with a separator. The name is taken whole ("|" stays part of it).
    ItemPath child(const QString& name) const;
    /// The text without the file-system id and the separator after it (escaped as the
    /// text is; segmentAt gives a segment itself).
    QString innerText() const;
    /// The last name of the last segment.
    QString name() const;
    QString lastSegment() const;
    /// The container type of the last segment; the file-system id for a top-level path.
    QString lastType() const;
    /// Throws IllegalArgument for an index outside 0..segmentCount()-1.
    QString nameAt(int index) const;
    QString segmentAt(int index) const;
    QString typeAt(int index) const;
    int segmentCount() const;
    /// The path one level up; none for the file system's root. The parent of a name
    /// directly under a leading separator ("/a") is that separator ("/"), whose parent is
    /// the file system's root; the parent of an inner path of one name is its container.
    std::optional<ItemPath> parent() const;
    /// The path of all segments but the last; only meaningful with two or more segments.
    ItemPath container() const;
    /// The normalised text.
    QString text() const;
    /// The path of the first `index + 1` segments; prefix(0) is the top-level path.
    ItemPath prefix(int index) const;
    bool isTopLevel() const;

private:
    struct Data;
    explicit ItemPath(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> d;
};

/// The hash of the normalised text, for QHash and QSet.
KELVANE_CORE_SERVICES_EXPORT size_t qHash(const ItemPath& path, size_t seed = 0);

} // namespace Kelvane::Core

template<>
struct std::hash<Kelvane::Core::ItemPath>
{
    size_t operator()(const Kelvane::Core::ItemPath& path) const noexcept
    {
        return Kelvane::Core::qHash(path);
    }
};
