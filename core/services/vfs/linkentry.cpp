/*
 * Serves content from a shared temporary file: reads and length go straight to it, and the entry
 * itself counts as weightless.
 */
#include "linkentry.h"

#include "tempfile.h"

#include <core/services/failures/checks.h>

#include <QIODevice>

namespace Kelvane::Core {

LinkEntry::LinkEntry(qint64 time, std::shared_ptr<TempFile> file)
    : StreamEntry(time)
    , m_file(std::move(file))
{
    // Checks the member, because the parameter is already empty after the move.
    Preconditions::checkNotNull(m_file);
}

LinkEntry::~LinkEntry() = default;

qint64 LinkEntry::weight() const
{
    return 0;
}

std::unique_ptr<QIODevice> LinkEntry::openInput()
{
    return m_file->openInput();
}

qint64 LinkEntry::length()
{
    return m_file->length();
}

std::shared_ptr<TempFile> LinkEntry::localFile()
{
    return m_file;
}

} // namespace Kelvane::Core
