#pragma once

#include "outputstream.h"

namespace Kelvane::Core {

/// An output stream that writes to whatever the process's standard output (std::cout) is
/// at the moment of each write, so it follows a redirection made after it was created.
class KELVANE_CORE_SERVICES_EXPORT StandardOutputForwarder : public OutputStream
{
public:
    explicit StandardOutputForwarder(QObject* parent = nullptr);
    ~StandardOutputForwarder() override;

protected:
    qint64 writeData(const char* data, qint64 size) override;
};

} // namespace Kelvane::Core
