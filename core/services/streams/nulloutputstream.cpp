/*
 * Claims the full size as written, so callers see success though the bytes are dropped.
 */
#include "nulloutputstream.h"

namespace Kelvane::Core {

NullOutputStream::NullOutputStream(QObject* parent)
    : OutputStream(parent)
{ }

NullOutputStream::~NullOutputStream() = default;

qint64 NullOutputStream::writeData(const char*, qint64 size)
{
    return size;
}

} // namespace Kelvane::Core
