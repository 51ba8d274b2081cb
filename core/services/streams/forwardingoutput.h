#pragma once

#include "outputstream.h"

namespace Kelvane::Core {

/// An output stream that forwards every write to a fixed stream but never closes it, so
/// that wrapping a shared stream (a standard stream, a socket) and closing the wrapper
/// leaves the shared one open. The target is not owned and must outlive this stream.
class KELVANE_CORE_SERVICES_EXPORT ForwardingOutput : public OutputStream
{
public:
    explicit ForwardingOutput(QIODevice* target, QObject* parent = nullptr);
    ~ForwardingOutput() override;

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice* m_target;
};

} // namespace Kelvane::Core
