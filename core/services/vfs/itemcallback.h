#pragma once

#include <core/services/services_export.h>

#include <QPointer>

#include <exception>
#include <memory>

class QObject;

namespace Kelvane::Core {

class EntryInfo;

/// What a view gives an ItemNotifier with each request: it receives the cached value at
/// once and the fresh value later. Values are FileEntry records for entry requests and
/// FolderContents for listing requests; null means none.
class KELVANE_CORE_SERVICES_EXPORT ItemCallback
{
public:
    virtual ~ItemCallback();

    /// The fresh value, with the value the request was made
    /// with and the notifier's owner (null once it is gone). Called on the worker's thread
    /// while the worker holds its lock: hand widget work to the UI thread and wait for
    /// nothing that needs the worker.
    virtual void deliver(const QPointer<QObject>& owner,
                         const std::shared_ptr<const EntryInfo>& previous,
                         const std::shared_ptr<const EntryInfo>& result)
        = 0;
    /// The failure of the query (a CoreFailure when the item could not be read), with the
    /// value the request was made with and the notifier's owner; called as deliver is. By
    /// default the request is answered with null, as before failures were delivered.
    virtual void failed(const QPointer<QObject>& owner,
                        const std::shared_ptr<const EntryInfo>& previous,
                        const std::exception_ptr& failure);
    /// The cached value (null when nothing is cached), on the requesting thread, before the
    /// request goes to the worker.
    virtual void immediate(const std::shared_ptr<const EntryInfo>& value) = 0;
};

} // namespace Kelvane::Core
