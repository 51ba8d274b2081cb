#pragma once

#include <core/ui/ui_export.h>

#include <QFrame>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;

namespace Kelvane::Core {
class TaskBase;
}

namespace Kelvane::Ui {

class ProgressPanel;

/// A bordered panel that shows one running task: its progress (a ProgressPanel bound to
/// that task) and, once the task has failed, its failure text in place of the progress.
/// Empty and hidden until showTask; clear empties and hides it again. UI thread only.
class KELVANE_CORE_UI_EXPORT TaskStatusPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TaskStatusPanel(QWidget* parent);
    ~TaskStatusPanel() override;

    /// Shows the task from now on, replacing any task shown before; the panel becomes
    /// visible. A task that has failed already shows its failure at once.
    void showTask(std::shared_ptr<Core::TaskBase> task);
    /// Shows nothing and hides.
    void clear();

    const std::shared_ptr<Core::TaskBase>& task() const { return m_task; }
    /// The progress of the shown task; null when none is shown or it failed.
    ProgressPanel* progressPanel() const;
    /// The failure of the shown task; empty until it failed.
    QLabel* failureLabel() const { return m_failure; }

private:
    void check();

    std::shared_ptr<Core::TaskBase> m_task;
    QPointer<ProgressPanel> m_progress;
    QLabel* m_failure;
    QTimer* m_watch;
};

} // namespace Kelvane::Ui
