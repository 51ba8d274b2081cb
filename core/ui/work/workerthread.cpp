#include "workerthread.h"

#include <core/services/tasks/threads.h>

#include <QObject>

#include <exception>

namespace Kelvane::Ui {

WorkerThread::WorkerThread(QObject* owner)
    : m_owner(owner)
{ }

WorkerThread::~WorkerThread()
{
    QObject::disconnect(m_ownerWatch);
    Core::releaseThread(m_thread);
}

void WorkerThread::stopWorker()
{
    const std::lock_guard lock(m_mutex);
    m_running = false;
    if (m_started && !m_ended && !m_stopping)
        m_stopping = std::make_unique<Core::RunningThreadBody>();
    m_wake.notify_all();
}

bool WorkerThread::isRunning() const
{
    return m_running;
}

bool WorkerThread::waitForEnd(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_endChanged.wait_for(lock, timeout, [this] { return m_ended; });
}

void WorkerThread::startThread()
{
    const std::weak_ptr<WorkerThread> weak = weak_from_this();
    if (m_owner) {
        // Called on the owner's thread as it is destroyed; a worker already gone is left.
        m_ownerWatch = QObject::connect(m_owner, &QObject::destroyed, m_owner, [weak] {
            if (const auto worker = weak.lock())
                worker->stopWorker();
        });
    }
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_thread = std::thread([self = shared_from_this()]() mutable {
        self->run();
        std::unique_ptr<Core::RunningThreadBody> stopping;
        {
            const std::lock_guard lock(self->m_mutex);
            stopping = std::move(self->m_stopping);
        }
        // Let go here, so that a worker that nobody else holds any more goes on this
        // thread, which has nothing left to do; only then has the stopped thread ended.
        self.reset();
    });
}

void WorkerThread::wake()
{
    m_wake.notify_all();
}

void WorkerThread::run() noexcept
{
    try {
        while (m_running) {
            std::any request;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_running || !isIdle(); });
                if (!m_running)
                    break;
                request = takeNext();
            }
            // Counted while it works, not while it waits: the application's end waits for
            // a request under way (it may still reach a file system), never for an idle
            // worker.
            const Core::RunningThreadBody busy;
            process(std::move(request));
        }
    } catch (...) {
        Core::reportFromThread(std::current_exception());
    }
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    m_endChanged.notify_all();
}

} // namespace Kelvane::Ui
