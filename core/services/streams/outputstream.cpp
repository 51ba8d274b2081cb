/*
 * Opens the device on construction and leaves close() empty, so a sink accepts writes for as long
 * as it exists.
 */
#include "outputstream.h"

namespace Kelvane::Core {

OutputStream::OutputStream(QObject* parent)
    : QIODevice(parent)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

OutputStream::~OutputStream() = default;

bool OutputStream::isSequential() const
{
    return true;
}

void OutputStream::close() { }

qint64 OutputStream::readData(char*, qint64)
{
    return -1;
}

} // namespace Kelvane::Core
