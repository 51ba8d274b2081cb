/*
 * Shows one task's progress and swaps it for the error text if the task fails. showTask builds a
 * fresh ProgressPanel and starts a timer; on each tick check reads the task's state, until that
 * state is terminal. An end other than failure leaves the progress in place, while a failure
 * deletes it and reveals the label.
 */
#include "taskstatuspanel.h"

#include "progresspanel.h"

#include <core/services/tasks/taskbase.h>
#include <core/services/tasks/taskstatus.h>

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace Kelvane::Ui {

namespace {

constexpr int WATCH_INTERVAL_MS = 100;

} // namespace

TaskStatusPanel::TaskStatusPanel(QWidget* parent)
    : QFrame(parent)
    , m_failure(new QLabel(this))
    , m_watch(new QTimer(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_failure->palette();
    palette.setColor(QPalette::WindowText, QColor(220, 0, 0));
    m_failure->setPalette(palette);
    m_failure->hide();
    layout->addWidget(m_failure);
    m_watch->setInterval(WATCH_INTERVAL_MS);
    connect(m_watch, &QTimer::timeout, this, &TaskStatusPanel::check);
    hide();
}

TaskStatusPanel::~TaskStatusPanel() = default;

ProgressPanel* TaskStatusPanel::progressPanel() const
{
    return m_progress.data();
}

void TaskStatusPanel::showTask(std::shared_ptr<Core::TaskBase> task)
{
    clear();
    m_task = std::move(task);
    if (!m_task)
        return;
    // A progress panel follows one task for its whole life: a new task gets a new one.
    m_progress = new ProgressPanel(this, m_task, [] {});
    m_progress->hidePauseButton();
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_progress);
    show();
    // Started before the first check, so that check can stop it again when the task has already
    // ended; the other order would restart the watch for a finished task.
    m_watch->start();
    check();
}

void TaskStatusPanel::clear()
{
    m_watch->stop();
    m_task.reset();
    // The QPointer turns null with the deletion, so a second clear, or one after check removed the
    // progress, deletes null and does nothing.
    delete m_progress.data();
    m_failure->clear();
    m_failure->hide();
    hide();
}

void TaskStatusPanel::check()
{
    if (!m_task)
        return;
    const Core::TaskStatus status = m_task->taskStatus();
    if (status.state != Core::TaskState::FAILED) {
        if (Core::isTerminal(status.state))
            m_watch->stop();
        return;
    }
    // The failure takes the place of the progress.
    m_watch->stop();
    delete m_progress.data();
    m_failure->setText(status.text);
    m_failure->show();
}

} // namespace Kelvane::Ui
