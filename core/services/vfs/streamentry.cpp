/*
 * Passes the time to EntryInfo and supplies an empty default filePath.
 */
#include "streamentry.h"

namespace Kelvane::Core {

StreamEntry::StreamEntry(qint64 time)
    : EntryInfo(time)
{ }

StreamEntry::~StreamEntry() = default;

QString StreamEntry::filePath()
{
    return {};
}

} // namespace Kelvane::Core
