/*
 * Stores a record's time and optional path without locking, and supplies defaults for subclasses.
 */
#include "entryinfo.h"

namespace Kelvane::Core {

EntryInfo::EntryInfo(qint64 time)
    : m_time(time)
{ }

EntryInfo::~EntryInfo() = default;

qint64 EntryInfo::time() const
{
    return m_time;
}

const std::optional<ItemPath>& EntryInfo::path() const
{
    return m_path;
}

qint64 EntryInfo::cacheWeight() const
{
    // Virtual call: a subclass that overrides only weight() changes the cache's charge as well.
    return weight();
}

bool EntryInfo::isHeldByUsers() const
{
    return false;
}

void EntryInfo::setPath(const ItemPath& path)
{
    m_path = path;
}

void EntryInfo::setTime(qint64 time)
{
    m_time = time;
}

} // namespace Kelvane::Core
