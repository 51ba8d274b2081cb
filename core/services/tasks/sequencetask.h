#pragma once

#include "taskbase.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Kelvane::Core {

namespace Internal {
class StepListener;
}

/// A task that runs a list of tasks one after another and reports one progress over all of
/// them, each step weighted by its share. The next step starts on the thread of the step
/// that has just finished. The sequence ends when its last step has finished, or early:
/// when a step fails, or when the step running at a cancellation has ended (no further
/// step starts then). Pause, resume and cancel go to the current step.
///
/// Locks: a step's lock, then the sequence's; the sequence never waits for a step while it
/// holds its own.
class KELVANE_CORE_SERVICES_EXPORT SequenceTask : public TaskBase
{
public:
    SequenceTask();
    ~SequenceTask() override;

    /// Sets the steps, each with the weight 1. Refused once started.
    void setSteps(std::vector<std::shared_ptr<TaskBase>> steps);
    /// Sets the steps and their weights, scaled so that they add up to 100. Refused once
    /// started, for a count that differs from the steps', and for weights whose sum is not
    /// positive.
    void setSteps(std::vector<std::shared_ptr<TaskBase>> steps, const std::vector<double>& weights);

    /// Waits until the sequence has ended: every step finished, or it stopped early.
    void waitUntilDone() override;
    /// Cancels the current step and starts no further step; waits for the step as its own
    /// cancelTask does (never on the UI thread), without holding the sequence's lock.
    /// Refused once the sequence has ended.
    void cancelTask() override;
    /// The current step's status with its progress p mapped to done + current × p / 100
    /// (with no figure, the weight of the steps done), RUNNING while a finished step's
    /// successor is about to start; after the last step FINISHED, 100, no time left and the
    /// default text.
    TaskStatus taskStatus() const override;
    /// Pauses the current step; refused once the sequence has ended.
    void pauseTask() override;
    /// Starts the first step. A second start is refused and changes nothing; so is a start
    /// of a sequence not owned through a std::shared_ptr.
    void startTask() override;
    /// Resumes the current step; refused once the sequence has ended.
    void resumeTask() override;

private:
    friend class Internal::StepListener;

    // The following run with m_mutex held.
    void runStep(std::size_t index);
    void stop();
    void announceEnd();
    std::shared_ptr<TaskBase> currentStep() const;
    bool hasEnded() const;

    void stepChanged(std::size_t index);

    // Recursive, so that a listener of the sequence, which runs while the sequence holds
    // its lock, may ask for taskStatus.
    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_changed; // notified with m_mutex held
    std::vector<std::shared_ptr<TaskBase>> m_steps; // guarded by m_mutex; fixed once started
    std::vector<double> m_weights; // guarded by m_mutex
    std::size_t m_current = 0; // guarded by m_mutex
    double m_doneWeight = 0; // guarded by m_mutex
    double m_currentWeight = 0; // guarded by m_mutex
    bool m_started = false; // guarded by m_mutex
    bool m_cancelled = false; // guarded by m_mutex
    bool m_stopped = false; // guarded by m_mutex: ended before the last step
};

} // namespace Kelvane::Core
