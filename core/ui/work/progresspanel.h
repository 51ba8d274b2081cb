#pragma once

#include <core/services/failures/enums.h>
#include <core/ui/ui_export.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Kelvane::Core {
class TaskBase;
struct TaskStatus;
} // namespace Kelvane::Core

namespace Kelvane::Ui {

class ProgressUpdater;

/// What a progress panel does once its task has ended: run the completion action at once
/// (CLOSE_WHEN_DONE), or wait until the user presses the stop button (WAIT_FOR_USER).
KELVANE_ENUM(ProgressCompletion, CLOSE_WHEN_DONE, WAIT_FOR_USER)

/// How the progress bar is drawn: as usual, as failed, or as paused.
KELVANE_ENUM(ProgressBarState, NORMAL, ERROR, PAUSED)

/// Shows the progress of one background task while it runs on its own thread: a bar, a
/// pause/resume button, a stop button, the elapsed and the remaining time and the task's
/// status text, refreshed every 100 ms from the task's status. When the task has ended the
/// panel shows success or failure, and the stop button runs the completion action (at once
/// in CLOSE_WHEN_DONE mode). The panel never starts the task. UI thread only.
class KELVANE_CORE_UI_EXPORT ProgressPanel : public QWidget
{
    Q_OBJECT

public:
    /// The fixed texts and the core image keys of the panel.
    static const QString PAUSE_TOOL_TIP;
    static const QString RESUME_TOOL_TIP;
    static const QString STOP_TOOL_TIP;
    static const QString PAUSE_IMAGE;
    static const QString RESUME_IMAGE;
    static const QString STOP_IMAGE;
    static const QString SUCCESS_IMAGE;
    static const QString FAILURE_IMAGE;
    /// The status text while the task has not started.
    static const QString NOT_STARTED_TEXT;
    /// The text of a duration that is not known.
    static const QString UNKNOWN_DURATION_TEXT;
    /// The remaining time shown once the task has ended.
    static const QString ENDED_REMAINING_TEXT;

    /// Builds the panel for the task and starts refreshing it; the completion mode is
    /// WAIT_FOR_USER. `onDone` is the completion action; it may delete the panel.
    ProgressPanel(QWidget* parent, std::shared_ptr<Core::TaskBase> task,
                  std::function<void()> onDone);
    ~ProgressPanel() override;

    /// Hides the pause button; it takes no room.
    void hidePauseButton();
    void setCompletionMode(ProgressCompletion mode);
    ProgressCompletion completionMode() const { return m_completion; }
    /// Shows or hides the remaining time and its caption.
    void setRemainingTimeVisible(bool visible);

    /// The pause button's action: pauses a running task or resumes a paused one, after what
    /// the button's tool tip says. Any other tool tip is an IllegalArgument quoting it.
    void togglePause();
    /// Shows the task's end: stops refreshing, shows success or failure, and in
    /// CLOSE_WHEN_DONE mode goes on with stopOrClose.
    void finished(bool success);
    /// The stop button's action: runs the completion action once the task has ended;
    /// before that cancels the task and stops refreshing, showing the failure image.
    void stopOrClose();
    /// One refresh from the task's status; the updater calls it every 100 ms.
    void refresh();

    /// The text of a duration in seconds: rounded up to whole seconds, as hours, minutes
    /// and seconds; UNKNOWN_DURATION_TEXT for -1, and for any other value that is no
    /// duration (negative, not finite, or far too long).
    static QString formatDuration(double seconds);

    const std::shared_ptr<Core::TaskBase>& task() const { return m_task; }
    QProgressBar* bar() const { return m_bar; }
    ProgressBarState barState() const { return m_barState; }
    QPushButton* pauseButton() const { return m_pauseButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QLabel* elapsedValue() const { return m_elapsedValue; }
    QLabel* remainingValue() const { return m_remainingValue; }
    QLabel* statusLabel() const { return m_statusLabel; }
    ProgressUpdater* updater() const { return m_updater; }

private:
    /// Shows what the state of the status asks for; answers the status text to show.
    QString showState(const Core::TaskStatus& status);
    void setBarState(ProgressBarState state);

    std::function<void()> m_onDone;
    std::shared_ptr<Core::TaskBase> m_task;
    QProgressBar* m_bar;
    QPushButton* m_pauseButton;
    QPushButton* m_stopButton;
    QLabel* m_elapsedCaption;
    QLabel* m_elapsedValue;
    QLabel* m_remainingCaption;
    QLabel* m_remainingValue;
    QLabel* m_statusLabel;
    ProgressUpdater* m_updater;
    ProgressCompletion m_completion = ProgressCompletion::WAIT_FOR_USER;
    ProgressBarState m_barState = ProgressBarState::NORMAL;
};

} // namespace Kelvane::Ui
