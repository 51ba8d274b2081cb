#pragma once

#include <core/services/services_export.h>

#include <QPointer>

#include <memory>

class QObject;

namespace Kelvane::Core {

class FileItem;
class ItemCallback;
class ItemRequest;
class ItemWorker;

/// How a view learns about items without waiting for a file system on the UI thread: each
/// request gets what the resolver's cache holds at once (ItemCallback::immediate), and the
/// fresh value later from the notifier's worker thread (ItemCallback::deliver; with a
/// UiCallback, on the UI thread and only when it changed and the owner still exists).
/// Requests for the same item and kind share one query.
///
/// A view makes one notifier for itself with a worker made for it:
/// `ItemNotifier(this, Ui::FileWorker::create(this))`. Requests are made and cancelled on
/// the owner's (UI) thread.
class KELVANE_CORE_SERVICES_EXPORT ItemNotifier
{
public:
    /// A notifier for `owner` (the view, passed to every callback) that asks through
    /// `worker`. Throws UncheckedFailure for a null owner or worker.
    ItemNotifier(QObject* owner, std::shared_ptr<ItemWorker> worker);
    /// Stops the worker without waiting for a query in progress (which ends on the worker's
    /// thread); once this returns no callback of this notifier is called.
    ~ItemNotifier();

    ItemNotifier(const ItemNotifier&) = delete;
    ItemNotifier& operator=(const ItemNotifier&) = delete;

    /// Asks for the item's FileEntry: the callback gets the cached entry (or null) at once,
    /// and the fresh one later. Keep the request to cancel it.
    std::shared_ptr<ItemRequest> requestEntry(const FileItem& item,
                                              std::shared_ptr<ItemCallback> callback);
    /// Asks for the folder's FolderContents in the same way. Throws IllegalArgument
    /// (unsupported) for a resolved item, which has no listing.
    std::shared_ptr<ItemRequest> requestListing(const FileItem& item,
                                                std::shared_ptr<ItemCallback> callback);

    /// The view the notifier serves; null once it is gone.
    const QPointer<QObject>& owner() const { return m_owner; }
    ItemWorker& worker() const { return *m_worker; }

private:
    std::shared_ptr<ItemRequest> request(bool entryKind, const FileItem& item,
                                         std::shared_ptr<ItemCallback> callback);

    const QPointer<QObject> m_owner;
    const std::shared_ptr<ItemWorker> m_worker;
};

} // namespace Kelvane::Core
