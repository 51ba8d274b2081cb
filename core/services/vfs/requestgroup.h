#pragma once

#include "fileitem.h"

#include <core/services/services_export.h>

#include <QList>

#include <atomic>
#include <memory>

namespace Kelvane::Core {

class ItemRequest;

/// The requests of one worker that wait for the same item's entry, or the same item's
/// listing: the item is asked once and the one result goes to each of them. Active from
/// its making until it has delivered or lost its last request.
///
/// The request list is shared by the requesting threads and the worker and is read and
/// changed only under the worker's lock; the active flag may be read on any thread.
class KELVANE_CORE_SERVICES_EXPORT RequestGroup : public std::enable_shared_from_this<RequestGroup>
{
public:
    /// An active group without requests; `isEntry` true for entry requests, false for
    /// listing requests.
    RequestGroup(const FileItem& item, bool isEntry);
    ~RequestGroup();

    RequestGroup(const RequestGroup&) = delete;
    RequestGroup& operator=(const RequestGroup&) = delete;

    /// Makes the group an active one of that item and kind, without requests.
    void reset(const FileItem& item, bool isEntry);
    /// Appends the request and makes this its group. The group must be owned by a
    /// std::shared_ptr.
    void add(const std::shared_ptr<ItemRequest>& request);
    /// Withdraws the request from an active group; true when it was the last one, in which
    /// case the group is now inactive and the worker drops its work. False, changing
    /// nothing, for an inactive group or a request not in it.
    bool remove(const ItemRequest& request);
    /// Empties the list after delivery and makes the group inactive.
    void clear();
    /// Makes the group inactive.
    void deactivate();
    bool isActive() const;

    const FileItem& item() const { return m_item; }
    bool isEntry() const { return m_isEntry; }
    /// The waiting requests in the order they were added.
    const QList<std::shared_ptr<ItemRequest>>& requests() const { return m_requests; }

    /// Equal when kind and item are.
    friend bool operator==(const RequestGroup& left, const RequestGroup& right)
    {
        return left.m_isEntry == right.m_isEntry && left.m_item == right.m_item;
    }
    friend bool operator!=(const RequestGroup& left, const RequestGroup& right)
    {
        return !(left == right);
    }

private:
    FileItem m_item;
    bool m_isEntry;
    QList<std::shared_ptr<ItemRequest>> m_requests; // guarded by the worker's lock
    std::atomic<bool> m_active {true};
};

/// The item's hash, plus 1 for a listing group.
KELVANE_CORE_SERVICES_EXPORT size_t qHash(const RequestGroup& group, size_t seed = 0);

} // namespace Kelvane::Core
