/*
 * Serves each request in two steps: the cached value during the call, then a query queued on the
 * worker. Entry and listing requests share one path and differ only in the cache they read and the
 * flag passed on.
 */
#include "itemnotifier.h"

#include "entryinfo.h"
#include "fileentry.h"
#include "fileitem.h"
#include "foldercontents.h"
#include "itemcallback.h"
#include "itemrequest.h"
#include "itemworker.h"

#include <core/services/failures/checks.h>

#include <QObject>

namespace Kelvane::Core {

ItemNotifier::ItemNotifier(QObject* owner, std::shared_ptr<ItemWorker> worker)
    : m_owner(owner)
    , m_worker(std::move(worker))
{
    Preconditions::checkNotNull(owner);
    // Checks the member, since the parameter was emptied by the move.
    Preconditions::checkNotNull(m_worker);
}

ItemNotifier::~ItemNotifier()
{
    // Releasing the shared pointer would not be enough, as others may still hold the worker.
    m_worker->stopWorker();
}

std::shared_ptr<ItemRequest> ItemNotifier::requestEntry(const FileItem& item,
                                                        std::shared_ptr<ItemCallback> callback)
{
    return request(true, item, std::move(callback));
}

std::shared_ptr<ItemRequest> ItemNotifier::requestListing(const FileItem& item,
                                                          std::shared_ptr<ItemCallback> callback)
{
    return request(false, item, std::move(callback));
}

std::shared_ptr<ItemRequest> ItemNotifier::request(bool entryKind, const FileItem& item,
                                                   std::shared_ptr<ItemCallback> callback)
{
    Preconditions::checkNotNull(callback);
    // The caches only: this runs on the UI thread, which never waits for a file system.
    std::shared_ptr<const EntryInfo> value;
    if (entryKind)
        value = item.cachedEntry();
    else
        value = item.cachedListing();
    // The request keeps the same value that immediate receives.
    auto made = std::make_shared<ItemRequest>(value, callback, m_owner, m_worker);
    // Must come before enqueue, or the worker could deliver the fresh value first and the older
    // cached one would arrive after it.
    callback->immediate(value);
    m_worker->enqueue(entryKind, item, made);
    return made;
}

} // namespace Kelvane::Core
