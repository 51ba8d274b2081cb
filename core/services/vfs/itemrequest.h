#pragma once

#include <core/services/services_export.h>

#include <QPointer>

#include <exception>
#include <memory>

class QObject;

namespace Kelvane::Core {

class EntryInfo;
class ItemCallback;
class ItemWorker;
class RequestGroup;

/// One view's wait for one item's entry or listing, made by an ItemNotifier. The view keeps
/// it to withdraw it (cancel); it is answered at most once, by its notifier's worker.
class KELVANE_CORE_SERVICES_EXPORT ItemRequest
{
public:
    /// A request made with the cached value `lastValue` (null when none), answered to
    /// `callback` for `owner`, through `worker`, which it does not keep alive.
    ItemRequest(std::shared_ptr<const EntryInfo> lastValue, std::shared_ptr<ItemCallback> callback,
                const QPointer<QObject>& owner, const std::weak_ptr<ItemWorker>& worker);
    ~ItemRequest();

    ItemRequest(const ItemRequest&) = delete;
    ItemRequest& operator=(const ItemRequest&) = delete;

    /// Withdraws the request: it will not be answered, and when it was the last of its
    /// group the group's work is dropped or stopped. Nothing happens for a request already
    /// answered or withdrawn, or once the worker is gone. Any thread (usually the UI
    /// thread).
    void cancel();
    /// Gives the callback the fresh result with the value the request was made with. The
    /// worker calls it, holding its lock, while its notifier exists.
    void deliverResult(const std::shared_ptr<const EntryInfo>& result);
    /// Gives the callback the query's failure instead (ItemCallback::failed), in the same
    /// way.
    void deliverFailure(const std::exception_ptr& failure);

    /// The value last given to the callback: the cached value the request was made with.
    std::shared_ptr<const EntryInfo> lastValue() const { return m_lastValue; }
    const std::shared_ptr<ItemCallback>& callback() const { return m_callback; }
    /// The group the worker put the request in; null before, and once the group is gone.
    /// Under the worker's lock.
    std::shared_ptr<RequestGroup> group() const { return m_group.lock(); }
    /// Under the worker's lock; RequestGroup::add sets it.
    void setGroup(const std::shared_ptr<RequestGroup>& group) { m_group = group; }

private:
    const std::shared_ptr<const EntryInfo> m_lastValue;
    const std::shared_ptr<ItemCallback> m_callback;
    const QPointer<QObject> m_owner;
    const std::weak_ptr<ItemWorker> m_worker;
    std::weak_ptr<RequestGroup> m_group; // guarded by the worker's lock
};

} // namespace Kelvane::Core
