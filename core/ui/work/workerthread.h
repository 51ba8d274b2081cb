#pragma once

#include <core/ui/ui_export.h>

#include <QMetaObject>
#include <QPointer>

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace Kelvane::Core {
class RunningThreadBody;
} // namespace Kelvane::Core

namespace Kelvane::Ui {

/// Base of the background threads that serve one widget on request: the thread sleeps while
/// there is nothing to do, takes one request at a time under the worker's lock and
/// processes it outside the lock, and ends when stopWorker is called or the owner widget is
/// destroyed. A failure that escapes process ends the thread and is reported through the
/// ProblemHook.
///
/// Workers are owned by std::shared_ptr and made by their subclass's factory, which starts
/// the thread once the whole worker exists. The running thread keeps its worker alive, so
/// stopping never waits for a slow request: the thread ends when the request returns, and
/// the worker goes with it on that thread.
class KELVANE_CORE_UI_EXPORT WorkerThread : public std::enable_shared_from_this<WorkerThread>
{
public:
    /// Waits for the thread only when it has already let go of the worker (so it has
    /// nothing left to do but return); a worker destroyed on its own thread lets it go.
    virtual ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// Clears the running flag and wakes the waiting thread; returns at once. The request
    /// in progress, if any, completes first. Any thread.
    virtual void stopWorker();
    /// True from the making until stopWorker.
    bool isRunning() const;
    /// Waits until the thread has ended, at most `timeout`; whether it has. For owners that
    /// can afford to wait.
    bool waitForEnd(std::chrono::milliseconds timeout) const;

protected:
    /// A worker whose thread ends when `owner` (may be null) is destroyed. Not started yet.
    explicit WorkerThread(QObject* owner);

    /// Starts the thread; the subclass's factory calls it once, after making the worker.
    void startThread();
    /// The worker's one lock: taking, adding and cancelling requests hold it.
    std::mutex& workerLock() const { return m_mutex; }
    /// Wakes the thread after a request was added; called holding workerLock().
    void wake();

    /// The next request; called holding workerLock() when isIdle() is false.
    virtual std::any takeNext() = 0;
    /// Whether there is nothing to do; called holding workerLock().
    virtual bool isIdle() const = 0;
    /// Processes one request on the worker's thread, without the lock.
    virtual void process(std::any request) = 0;

private:
    void run() noexcept;

    const QPointer<QObject> m_owner;
    QMetaObject::Connection m_ownerWatch;
    std::atomic<bool> m_running {true};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_endChanged;
    bool m_started = false; // guarded by m_mutex
    bool m_ended = false; // guarded by m_mutex
    /// Counts the thread as running from the stop until it has let go of the worker, so that
    /// the application's end waits for a thread told to stop as its owner went.
    std::unique_ptr<Core::RunningThreadBody> m_stopping; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace Kelvane::Ui
