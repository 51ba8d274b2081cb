#include "sequencetask.h"

#include "tasklistener.h"

#include <core/services/failures/failures.h>

#include <cmath>
#include <numeric>

namespace Kelvane::Core {

namespace {

const QLatin1String s_alreadyStarted("The sequence has already been started.");
const QLatin1String
    s_notShared("A sequence must be owned through a std::shared_ptr to be started.");
const QLatin1String s_ended("The sequence has ended.");
const QLatin1String s_noSteps("The sequence has no steps.");
const QLatin1String s_weightCount("Bad number of weights '");
const QLatin1String s_weightSum("Bad sum of weights '");
const QLatin1String s_close("'");

} // namespace

namespace Internal {

// Added to each step: when the step ends, the sequence goes on or stops.
class StepListener : public TaskListener
{
public:
    StepListener(std::weak_ptr<SequenceTask> sequence, std::size_t index)
        : m_sequence(std::move(sequence))
        , m_index(index)
    { }

    void changed() override
    {
        if (const std::shared_ptr<SequenceTask> sequence = m_sequence.lock())
            sequence->stepChanged(m_index);
    }

private:
    // Weak: the sequence owns its steps, which own their listeners.
    std::weak_ptr<SequenceTask> m_sequence;
    std::size_t m_index;
};

} // namespace Internal

SequenceTask::SequenceTask() = default;

SequenceTask::~SequenceTask() = default;

void SequenceTask::setSteps(std::vector<std::shared_ptr<TaskBase>> steps)
{
    const std::vector<double> weights(steps.size(), 1.0);
    setSteps(std::move(steps), weights);
}

void SequenceTask::setSteps(std::vector<std::shared_ptr<TaskBase>> steps,
                            const std::vector<double>& weights)
{
    if (weights.size() != steps.size())
        throw IllegalArgument(s_weightCount + QString::number(weights.size()) + s_close);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (!steps.empty() && !(sum > 0 && std::isfinite(sum)))
        throw IllegalArgument(s_weightSum + QString::number(sum) + s_close);
    std::vector<double> scaled;
    scaled.reserve(weights.size());
    for (const double weight : weights)
        scaled.push_back(weight * 100 / sum);

    const std::lock_guard lock(m_mutex);
    if (m_started)
        throw IllegalArgument(s_alreadyStarted);
    m_steps = std::move(steps);
    m_weights = std::move(scaled);
}

void SequenceTask::waitUntilDone()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return hasEnded(); });
}

void SequenceTask::cancelTask()
{
    std::shared_ptr<TaskBase> step;
    bool started = false;
    {
        const std::lock_guard lock(m_mutex);
        step = currentStep();
        started = m_started;
        if (started)
            m_cancelled = true;
    }
    // Outside the sequence's lock: a cancelled step that finishes comes back through
    // stepChanged, which needs it.
    try {
        step->cancelTask();
    } catch (const IllegalArgument&) {
        // The step ended in the meantime: the cancellation holds all the same, since no
        // further step starts.
        if (!started || !isTerminal(step->taskStatus().state))
            throw;
    }
}

TaskStatus SequenceTask::taskStatus() const
{
    std::shared_ptr<TaskBase> step;
    bool lastStep = false;
    bool cancelled = false;
    double doneWeight = 0;
    double currentWeight = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_current == m_steps.size()) {
            if (!m_started)
                return TaskStatus(TaskState::NEW);
            TaskStatus status(TaskState::FINISHED);
            status.progress = 100;
            status.remaining = 0;
            return status;
        }
        step = m_steps[m_current];
        lastStep = m_current + 1 == m_steps.size();
        cancelled = m_cancelled;
        doneWeight = m_doneWeight;
        currentWeight = m_currentWeight;
    }
    // The step is asked outside the sequence's lock: a step that is itself a sequence
    // takes its own lock, and the locks are only ever taken from the step outwards.
    TaskStatus status = step->taskStatus();
    status.progress
        = status.progress == -1 ? doneWeight : doneWeight + currentWeight * status.progress / 100;
    // A step that has just finished is not the end while the next one is about to start.
    if (status.state == TaskState::FINISHED && !lastStep && !cancelled)
        status.state = TaskState::RUNNING;
    return status;
}

void SequenceTask::pauseTask()
{
    std::shared_ptr<TaskBase> step;
    {
        const std::lock_guard lock(m_mutex);
        step = currentStep();
    }
    step->pauseTask();
}

void SequenceTask::startTask()
{
    if (!weak_from_this().lock())
        throw IllegalArgument(s_notShared);
    const std::lock_guard lock(m_mutex);
    if (m_started)
        throw IllegalArgument(s_alreadyStarted);
    m_started = true;
    m_doneWeight = 0;
    runStep(0);
}

void SequenceTask::resumeTask()
{
    std::shared_ptr<TaskBase> step;
    {
        const std::lock_guard lock(m_mutex);
        step = currentStep();
    }
    step->resumeTask();
}

void SequenceTask::runStep(std::size_t index)
{
    m_current = index;
    if (index == m_steps.size()) {
        announceEnd();
        return;
    }
    m_doneWeight = std::accumulate(m_weights.begin(),
                                   m_weights.begin() + static_cast<std::ptrdiff_t>(index), 0.0);
    m_currentWeight = m_weights[index];
    const std::shared_ptr<TaskBase>& step = m_steps[index];
    auto self = std::static_pointer_cast<SequenceTask>(shared_from_this());
    step->addTaskListener(std::make_unique<Internal::StepListener>(self, index));
    // Started under the sequence's lock, so that a cancellation never sees a step that is
    // current but not yet started. This takes the step's lock inside the sequence's, the
    // reverse of the usual order, but only for a step that has not started: no one can hold
    // its lock while waiting for the sequence's.
    try {
        step->startTask();
    } catch (...) {
        // A step that cannot start ends the sequence, so that no one waits for good.
        stop();
        throw;
    }
}

void SequenceTask::stop()
{
    m_stopped = true;
    announceEnd();
}

void SequenceTask::announceEnd()
{
    // Told before the waiters are woken, as a task's end is; the waiters are woken also
    // when a listener fails, so that no wait outlives the sequence.
    try {
        fireChanged();
    } catch (...) {
        m_changed.notify_all();
        throw;
    }
    m_changed.notify_all();
}

std::shared_ptr<TaskBase> SequenceTask::currentStep() const
{
    if (m_current < m_steps.size() && !(m_started && hasEnded()))
        return m_steps[m_current];
    throw IllegalArgument(m_steps.empty() ? s_noSteps : s_ended);
}

bool SequenceTask::hasEnded() const
{
    return m_stopped || m_current == m_steps.size();
}

void SequenceTask::stepChanged(std::size_t index)
{
    // The steps are fixed once started, so the step is read without the lock.
    const TaskState state = m_steps[index]->taskStatus().state;
    if (!isTerminal(state))
        return;
    const std::lock_guard lock(m_mutex);
    if (state == TaskState::FINISHED && !m_cancelled)
        runStep(index + 1);
    else
        stop();
}

} // namespace Kelvane::Core
