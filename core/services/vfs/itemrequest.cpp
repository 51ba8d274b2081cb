#include "itemrequest.h"

#include "entryinfo.h"
#include "itemcallback.h"
#include "itemworker.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Core {

ItemRequest::ItemRequest(std::shared_ptr<const EntryInfo> lastValue,
                         std::shared_ptr<ItemCallback> callback, const QPointer<QObject>& owner,
                         const std::weak_ptr<ItemWorker>& worker)
    : m_lastValue(std::move(lastValue))
    , m_callback(std::move(callback))
    , m_owner(owner)
    , m_worker(worker)
{
    Preconditions::checkNotNull(m_callback);
}

ItemRequest::~ItemRequest() = default;

void ItemRequest::cancel()
{
    // The worker may outlive its notifier while a slow query returns; a request withdrawn
    // then still reaches it, and one withdrawn after it is gone has nothing left to stop.
    if (const auto worker = m_worker.lock())
        worker->withdraw(*this);
}

void ItemRequest::deliverResult(const std::shared_ptr<const EntryInfo>& result)
{
    m_callback->deliver(m_owner, m_lastValue, result);
}

void ItemRequest::deliverFailure(const std::exception_ptr& failure)
{
    m_callback->failed(m_owner, m_lastValue, failure);
}

} // namespace Kelvane::Core
