#pragma once

#include <core/services/services_export.h>

#include <QIODevice>

namespace Kelvane::Core {

/// Base of the core's output sinks: a sequential, write-only device that is open from its
/// construction and stays open, because closing a sink does nothing unless a subclass says
/// otherwise. Writes pass straight to writeData, so there is nothing to flush.
class KELVANE_CORE_SERVICES_EXPORT OutputStream : public QIODevice
{
public:
    explicit OutputStream(QObject* parent = nullptr);
    ~OutputStream() override;

    bool isSequential() const override;
    /// Does nothing: the sink stays open.
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
};

} // namespace Kelvane::Core
