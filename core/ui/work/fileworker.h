#pragma once

#include "workerthread.h"

#include <core/ui/ui_export.h>

#include <core/services/tasks/flagprogress.h>
#include <core/services/vfs/itemworker.h>

#include <atomic>
#include <memory>

class QObject;

namespace Kelvane::Core {
class RequestGroup;
}

namespace Kelvane::Ui {

/// The worker thread of an ItemNotifier: it merges the requests for the same item and kind
/// into one RequestGroup, asks the item once (listings before entries, the oldest item
/// first), and hands the one result to every request of the group, in the order they
/// came; a query that fails gives every request its failure (ItemCallback::failed).
/// Cancelling a group drops its result. It ends
/// when its owner widget is destroyed or its notifier stops it, without waiting for a
/// query in progress, and answers nothing after that.
class KELVANE_CORE_UI_EXPORT FileWorker : public WorkerThread, public Core::ItemWorker
{
public:
    /// A started worker whose thread ends when `owner` (the view) is destroyed: give it to
    /// the view's ItemNotifier. UI thread.
    static std::shared_ptr<FileWorker> create(QObject* owner);
    ~FileWorker() override;

    /// Whether the queries run as work the user did not ask for (Core::UnattendedWork):
    /// what would ask the user fails instead. False. Any thread.
    void setUnattended(bool unattended) { m_unattended = unattended; }

    void enqueue(bool entryKind, const Core::FileItem& item,
                 const std::shared_ptr<Core::ItemRequest>& request) override;
    void withdraw(Core::ItemRequest& request) override;
    /// Drops the group's work: a queued group leaves its queue unanswered; the running one
    /// is told to stop and its result is dropped. Any thread.
    void cancelGroup(const Core::RequestGroup& group);
    /// Also tells a running query to stop and forgets the queued requests.
    void stopWorker() override;

protected:
    std::any takeNext() override;
    bool isIdle() const override;
    void process(std::any request) override;

private:
    explicit FileWorker(QObject* owner);

    void cancelGroupLocked(const Core::RequestGroup& group);

    struct Queues;
    const std::unique_ptr<Queues> m_queues; // guarded by workerLock()
    /// The running query's monitor: the worker sets it going before each query, a
    /// cancellation stops it.
    Core::FlagProgress m_monitor;
    std::shared_ptr<Core::RequestGroup> m_current; // guarded by workerLock()
    std::atomic<bool> m_unattended {false};
};

} // namespace Kelvane::Ui
