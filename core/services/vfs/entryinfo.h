#pragma once

#include "itempath.h"

#include <core/services/services_export.h>

#include <QtGlobal>

#include <optional>

namespace Kelvane::Core {

/// Base of the small records that file systems and container handlers answer with: the
/// item they describe and a 64-bit time (for files and folders the modification time in
/// milliseconds since 1970, UNKNOWN_TIME when not known). A record is filled in before it
/// is shared (the resolver's cache sets its path when it stores it) and only read after.
class KELVANE_CORE_SERVICES_EXPORT EntryInfo
{
public:
    /// The time of an item whose time is not known.
    static constexpr qint64 UNKNOWN_TIME = -1;

    virtual ~EntryInfo();

    virtual qint64 time() const;
    /// The item the record describes; none until the record is stored or given one.
    virtual const std::optional<ItemPath>& path() const;
    /// What the record costs the resolver's cache; see the subclasses.
    virtual qint64 weight() const = 0;
    /// The weight the cache charges: weight().
    virtual qint64 cacheWeight() const;
    /// Whether only the record's users keep it, and the resolver's cache merely observes it
    /// (a working copy on disk, which goes when its last user lets go): false.
    virtual bool isHeldByUsers() const;
    virtual void setPath(const ItemPath& path);
    void setTime(qint64 time);

protected:
    explicit EntryInfo(qint64 time);
    EntryInfo(const EntryInfo&) = default;
    EntryInfo& operator=(const EntryInfo&) = default;

private:
    std::optional<ItemPath> m_path;
    qint64 m_time;
};

} // namespace Kelvane::Core
