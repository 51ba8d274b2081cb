#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <mutex>
#include <optional>

namespace Kelvane::Core {

/// Lets one named holder at a time claim a resource. A holder is a text compared by
/// identity: a copy of the text that acquired is the same holder, an equal text made
/// elsewhere is not. Both operations hold the lock given to the constructor.
class KELVANE_CORE_SERVICES_EXPORT ExclusiveOwner
{
public:
    /// `lock` is not owned and must outlive this object.
    explicit ExclusiveOwner(std::mutex& lock);

    /// Makes `holder` the holder; an IllegalArgument naming both when one is set already.
    void acquire(const QString& holder);
    /// Frees the resource; an IllegalArgument naming both when `holder` is not the holder
    /// (also when there is none). The holder is then unchanged.
    void release(const QString& holder);

private:
    std::mutex& m_lock;
    std::optional<QString> m_holder; // guarded by m_lock
};

} // namespace Kelvane::Core
