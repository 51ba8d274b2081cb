#pragma once

#include "outputstream.h"

#include <QPointer>

#include <mutex>

namespace Kelvane::Core {

/// An output stream that forwards to a target which can be set and replaced at any time,
/// and drops what is written while there is none. Writes and setTarget are serialised on
/// the object's own lock, so a write never sees a half-made change. The target is not
/// owned; one that is deleted counts as none.
class KELVANE_CORE_SERVICES_EXPORT RedirectableOutput : public OutputStream
{
public:
    /// Without a target.
    explicit RedirectableOutput(QObject* parent = nullptr);
    ~RedirectableOutput() override;

    /// Later writes go to `target`; null drops them again.
    virtual void setTarget(QIODevice* target);

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::mutex m_mutex;
    QPointer<QIODevice> m_target; // guarded by m_mutex
};

} // namespace Kelvane::Core
