/*
 * Collects the requests waiting for one item's entry or listing. They join through add and leave
 * through remove, which reports when the last one has gone; reset readies the same object for
 * another item. Nothing locks here: callers hold the worker's lock.
 */
#include "requestgroup.h"

#include "itemrequest.h"

#include <algorithm>

namespace Kelvane::Core {

namespace {
// Room for the usual handful of views that wait for one item.
constexpr qsizetype s_initialCapacity = 10;
} // namespace

RequestGroup::RequestGroup(const FileItem& item, bool isEntry)
    : m_item(item)
    , m_isEntry(isEntry)
{
    m_requests.reserve(s_initialCapacity);
}

RequestGroup::~RequestGroup() = default;

void RequestGroup::reset(const FileItem& item, bool isEntry)
{
    m_item = item;
    m_isEntry = isEntry;
    m_requests.clear();
    m_active = true;
}

void RequestGroup::add(const std::shared_ptr<ItemRequest>& request)
{
    // Needs the group to be owned by a shared_ptr already. The request keeps only a weak
    // reference, so the two don't keep each other alive.
    request->setGroup(shared_from_this());
    m_requests.append(request);
}

bool RequestGroup::remove(const ItemRequest& request)
{
    if (!m_active)
        return false;
    const auto found = std::find_if(m_requests.cbegin(), m_requests.cend(),
                                    [&](const auto& waiting) { return waiting.get() == &request; });
    if (found == m_requests.cend())
        return false;
    m_requests.erase(found);
    if (!m_requests.isEmpty())
        return false;
    // Reached only when the last request has left; true tells the caller that nobody waits for the
    // work any more.
    m_active = false;
    return true;
}

void RequestGroup::clear()
{
    m_requests.clear();
    m_active = false;
}

void RequestGroup::deactivate()
{
    // Unlike clear, keeps the requests in the list.
    m_active = false;
}

bool RequestGroup::isActive() const
{
    return m_active;
}

size_t qHash(const RequestGroup& group, size_t seed)
{
    // Sets the entry and listing groups of one item apart by one.
    return qHash(group.item(), seed) + (group.isEntry() ? 0 : 1);
}

} // namespace Kelvane::Core
