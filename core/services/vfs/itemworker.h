#pragma once

#include <core/services/services_export.h>

#include <memory>

namespace Kelvane::Core {

class FileItem;
class ItemRequest;

/// The thread behind an ItemNotifier that asks the file systems (the UI layer's
/// FileWorker). It merges the requests for one item and kind into one RequestGroup, asks
/// once, and hands the group's one result to each of its requests with
/// ItemRequest::deliverResult, under its own lock and only while it runs. The groups'
/// request lists are changed only under that lock.
class KELVANE_CORE_SERVICES_EXPORT ItemWorker
{
public:
    virtual ~ItemWorker();

    /// Adds the request to the group of its item and kind (`entryKind` true for an entry,
    /// false for a listing): the one being computed, a queued one or a new one. A stopped
    /// worker drops it. Any thread.
    virtual void enqueue(bool entryKind, const FileItem& item,
                         const std::shared_ptr<ItemRequest>& request)
        = 0;
    /// Takes the request out of its group; when it was the group's last, the group's work
    /// is dropped (queued) or told to stop (running), and nothing of it is delivered.
    /// Nothing happens for a request already answered or withdrawn. Any thread.
    virtual void withdraw(ItemRequest& request) = 0;
    /// Stops the thread without waiting for a query in progress: once this returns, no
    /// request is answered any more. Any thread.
    virtual void stopWorker() = 0;
};

} // namespace Kelvane::Core
