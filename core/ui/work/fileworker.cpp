#include "fileworker.h"

#include <core/services/tasks/unattended.h>
#include <core/services/vfs/entryinfo.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemrequest.h>
#include <core/services/vfs/requestgroup.h>

#include <QHash>

#include <list>
#include <optional>

namespace Kelvane::Ui {

using Core::FileItem;
using Core::RequestGroup;

namespace {

// Groups in the order they were queued, found by their item.
class GroupQueue
{
public:
    std::shared_ptr<RequestGroup> find(const FileItem& item) const
    {
        const auto found = m_byItem.constFind(item);
        return found == m_byItem.cend() ? nullptr : **found;
    }
    void append(const std::shared_ptr<RequestGroup>& group)
    {
        m_byItem.insert(group->item(), m_order.insert(m_order.end(), group));
    }
    std::shared_ptr<RequestGroup> takeFirst()
    {
        std::shared_ptr<RequestGroup> first = m_order.front();
        m_byItem.remove(first->item());
        m_order.pop_front();
        return first;
    }
    void remove(const FileItem& item)
    {
        const auto found = m_byItem.constFind(item);
        if (found == m_byItem.cend())
            return;
        m_order.erase(*found);
        m_byItem.erase(found);
    }
    bool isEmpty() const { return m_order.empty(); }
    void clear()
    {
        m_byItem.clear();
        m_order.clear();
    }

private:
    using Order = std::list<std::shared_ptr<RequestGroup>>;
    Order m_order;
    QHash<FileItem, Order::iterator> m_byItem;
};

} // namespace

struct FileWorker::Queues
{
    GroupQueue entries;
    GroupQueue listings;

    GroupQueue& of(bool entryKind) { return entryKind ? entries : listings; }
};

std::shared_ptr<FileWorker> FileWorker::create(QObject* owner)
{
    std::shared_ptr<FileWorker> worker(new FileWorker(owner));
    worker->startThread();
    return worker;
}

FileWorker::FileWorker(QObject* owner)
    : WorkerThread(owner)
    , m_queues(std::make_unique<Queues>())
{ }

FileWorker::~FileWorker() = default;

void FileWorker::enqueue(bool entryKind, const FileItem& item,
                         const std::shared_ptr<Core::ItemRequest>& request)
{
    const std::lock_guard lock(workerLock());
    // A stopped worker answers nothing; holding the request would only keep its view's
    // callback alive.
    if (!isRunning())
        return;
    // A request for the item being asked joins that query.
    if (m_current && m_current->isActive() && m_current->isEntry() == entryKind
        && m_current->item() == item) {
        m_current->add(request);
        return;
    }
    GroupQueue& queue = m_queues->of(entryKind);
    std::shared_ptr<RequestGroup> group = queue.find(item);
    if (!group) {
        group = std::make_shared<RequestGroup>(item, entryKind);
        queue.append(group);
    }
    group->add(request);
    wake();
}

void FileWorker::withdraw(Core::ItemRequest& request)
{
    const std::lock_guard lock(workerLock());
    const std::shared_ptr<RequestGroup> group = request.group();
    if (group && group->remove(request))
        cancelGroupLocked(*group);
}

void FileWorker::cancelGroup(const RequestGroup& group)
{
    const std::lock_guard lock(workerLock());
    cancelGroupLocked(group);
}

void FileWorker::cancelGroupLocked(const RequestGroup& group)
{
    if (m_current.get() == &group) {
        m_monitor.setContinue(false);
        return;
    }
    // Only the group itself leaves its queue, not a newer group of the same item.
    GroupQueue& queue = m_queues->of(group.isEntry());
    if (queue.find(group.item()).get() == &group)
        queue.remove(group.item());
}

void FileWorker::stopWorker()
{
    {
        const std::lock_guard lock(workerLock());
        m_monitor.setContinue(false);
        m_queues->entries.clear();
        m_queues->listings.clear();
    }
    WorkerThread::stopWorker();
}

bool FileWorker::isIdle() const
{
    return m_queues->entries.isEmpty() && m_queues->listings.isEmpty();
}

std::any FileWorker::takeNext()
{
    // Listings first: a view waits on a folder's listing before it asks about its items.
    GroupQueue& queue = m_queues->listings.isEmpty() ? m_queues->entries : m_queues->listings;
    m_current = queue.takeFirst();
    // Set here, under the lock, so that a cancellation made between taking the group and
    // starting its query is not undone.
    m_monitor.setContinue(true);
    return m_current;
}

void FileWorker::process(std::any request)
{
    const auto group = std::any_cast<std::shared_ptr<RequestGroup>>(std::move(request));
    std::shared_ptr<const Core::EntryInfo> result;
    std::exception_ptr failure;
    try {
        std::optional<Core::UnattendedWork> unattended;
        if (m_unattended)
            unattended.emplace();
        if (group->isEntry())
            result = group->item().entry(m_monitor);
        else
            result = group->item().listing(m_monitor);
    } catch (...) {
        // Every request learns why, so that a view can say the item can't be read instead
        // of showing what it showed before as if it were fresh.
        failure = std::current_exception();
    }
    const std::lock_guard lock(workerLock());
    m_current.reset();
    // A cancelled group, or a stopped worker (whose notifier may be gone), answers nothing.
    if (!m_monitor.shouldContinue() || !group->isActive() || !isRunning())
        return;
    for (const auto& waiting : group->requests()) {
        if (failure)
            waiting->deliverFailure(failure);
        else
            waiting->deliverResult(result);
    }
    group->clear();
}

} // namespace Kelvane::Ui
