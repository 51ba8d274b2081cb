#pragma once

#include "outputstream.h"

namespace Kelvane::Core {

/// An output stream that discards everything written to it. Safe from any thread.
class KELVANE_CORE_SERVICES_EXPORT NullOutputStream : public OutputStream
{
public:
    explicit NullOutputStream(QObject* parent = nullptr);
    ~NullOutputStream() override;

protected:
    qint64 writeData(const char* data, qint64 size) override;
};

} // namespace Kelvane::Core
