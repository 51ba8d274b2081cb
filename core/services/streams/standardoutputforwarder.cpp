#include "standardoutputforwarder.h"

#include <iostream>

namespace Kelvane::Core {

StandardOutputForwarder::StandardOutputForwarder(QObject* parent)
    : OutputStream(parent)
{ }

StandardOutputForwarder::~StandardOutputForwarder() = default;

qint64 StandardOutputForwarder::writeData(const char* data, qint64 size)
{
    // The bytes are passed on at once, so that they interleave properly with what others
    // write to the standard output.
    std::cout.write(data, static_cast<std::streamsize>(size));
    std::cout.flush();
    return std::cout ? size : -1;
}

} // namespace Kelvane::Core
