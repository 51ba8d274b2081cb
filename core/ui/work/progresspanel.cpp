/*
 * Shows a task's progress as a bar, elapsed and remaining times and a status line, with one button
 * to pause and one to stop or close. An updater calls refresh, which takes one status from the
 * task and shows it; a finished or failed state leads on to finished, which ends the refreshes and
 * sets the final look. The stop button has two uses: it cancels a task that is still going, and
 * runs the completion action once the task has ended. That action may delete the panel, so code
 * that can lead to it must not touch members afterwards.
 */
#include "progresspanel.h"

#include "progressupdater.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/backgroundtask.h>
#include <core/services/tasks/taskstatus.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Kelvane::Ui {

using Core::TaskState;

// The pause button's tool tip also holds its mode: togglePause compares it with this text and the
// next, so the button must carry exactly one of the two.
const QString ProgressPanel::PAUSE_TOOL_TIP = QStringLiteral("Pause");
const QString ProgressPanel::RESUME_TOOL_TIP = QStringLiteral("Resume");
const QString ProgressPanel::STOP_TOOL_TIP = QStringLiteral("Stop, or close once done");
const QString ProgressPanel::PAUSE_IMAGE = QStringLiteral("progress-pause.svg");
const QString ProgressPanel::RESUME_IMAGE = QStringLiteral("progress-resume.svg");
const QString ProgressPanel::STOP_IMAGE = QStringLiteral("progress-stop.svg");
const QString ProgressPanel::SUCCESS_IMAGE = QStringLiteral("progress-success.svg");
const QString ProgressPanel::FAILURE_IMAGE = QStringLiteral("progress-failure.svg");
const QString ProgressPanel::NOT_STARTED_TEXT = QStringLiteral("Waiting for the task to start.");
const QString ProgressPanel::UNKNOWN_DURATION_TEXT = QStringLiteral("--:--:--");
const QString ProgressPanel::ENDED_REMAINING_TEXT = QStringLiteral("00:00:00");

namespace {

// The bar counts in tenths of a percent: a progress of 42.5 becomes 425, and 100 fills it.
constexpr int BAR_MAXIMUM = 1000;
constexpr int BUTTON_SIZE = 20;
/// About three million years, in seconds.
constexpr double LONGEST_DURATION = 1e14;

QPushButton* makeButton(QWidget* parent, const QString& imageKey, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setIcon(NamedResource::coreImageDescriptor(imageKey));
    button->setToolTip(toolTip);
    return button;
}

/// The colour of the bar's filled part in the state; none for the inherited one.
std::optional<QColor> barColor(ProgressBarState state)
{
    // A value outside the enumeration matches no case and reaches the throw below.
    switch (state) {
    case ProgressBarState::NORMAL:
        return std::nullopt;
    case ProgressBarState::ERROR:
        return QColor(0xd9, 0x53, 0x4f);
    case ProgressBarState::PAUSED:
        return QColor(0xe0, 0xa8, 0x20);
    }
    throw Core::Checks::unhandledValue(state);
}

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent, std::shared_ptr<Core::TaskBase> task,
                             std::function<void()> onDone)
    : QWidget(parent)
    , m_onDone(std::move(onDone))
    , m_task(std::move(task))
{
    if (!m_task)
        throw Core::Checks::badNullArgument();

    GridLayout panelLayout = UiKit::gridLayout(1);
    panelLayout.verticalSpacing = 0;
    auto* layout = new GridFlowLayout(panelLayout, this);

    auto* barRow = new QWidget(this);
    layout->add(barRow, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    // Three columns: the bar, which takes the spare width, and the two buttons.
    auto* barLayout = new GridFlowLayout(UiKit::gridLayout(3), barRow);
    m_bar = new QProgressBar(barRow);
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setRange(0, BAR_MAXIMUM);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    barLayout->add(m_bar, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_pauseButton = makeButton(barRow, PAUSE_IMAGE, PAUSE_TOOL_TIP);
    barLayout->add(m_pauseButton);
    m_stopButton = makeButton(barRow, STOP_IMAGE, STOP_TOOL_TIP);
    barLayout->add(m_stopButton);
    for (QPushButton* button : {m_pauseButton, m_stopButton})
        button->setFixedSize(BUTTON_SIZE, BUTTON_SIZE);
    connect(m_pauseButton, &QPushButton::clicked, this, &ProgressPanel::togglePause);
    connect(m_stopButton, &QPushButton::clicked, this, &ProgressPanel::stopOrClose);

    auto* timeRow = new QWidget(this);
    layout->add(timeRow, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* timeLayout = new GridFlowLayout(UiKit::gridLayout(4), timeRow);
    m_elapsedCaption = new QLabel(QStringLiteral("Elapsed:"), timeRow);
    m_elapsedValue = new QLabel(formatDuration(0), timeRow);
    m_remainingCaption = new QLabel(QStringLiteral("Remaining:"), timeRow);
    m_remainingValue = new QLabel(UNKNOWN_DURATION_TEXT, timeRow);
    for (QLabel* label : {m_elapsedCaption, m_elapsedValue, m_remainingCaption, m_remainingValue})
        timeLayout->add(label);

    m_statusLabel = new QLabel(this);
    layout->add(m_statusLabel, UiKit::gridDataFillBoth());

    // A child of the panel: disposing of the panel stops the refreshes with it.
    m_updater = new ProgressUpdater([this] { refresh(); }, this);
    // Started last, because a refresh uses the bar, labels and buttons made above.
    m_updater->startService();
}

ProgressPanel::~ProgressPanel() = default;

void ProgressPanel::hidePauseButton()
{
    m_pauseButton->hide();
}

void ProgressPanel::setCompletionMode(ProgressCompletion mode)
{
    m_completion = mode;
}

void ProgressPanel::setRemainingTimeVisible(bool visible)
{
    m_remainingCaption->setVisible(visible);
    m_remainingValue->setVisible(visible);
}

void ProgressPanel::togglePause()
{
    // The mode is read from the button, not from the task. In both branches the task is told
    // first, so if that call throws, the button keeps its old mode.
    const QString mode = m_pauseButton->toolTip();
    if (mode == PAUSE_TOOL_TIP) {
        m_task->pauseTask();
        m_pauseButton->setIcon(NamedResource::coreImageDescriptor(RESUME_IMAGE));
        m_pauseButton->setToolTip(RESUME_TOOL_TIP);
        setBarState(ProgressBarState::PAUSED);
        return;
    }
    if (mode == RESUME_TOOL_TIP) {
        m_task->resumeTask();
        m_pauseButton->setIcon(NamedResource::coreImageDescriptor(PAUSE_IMAGE));
        m_pauseButton->setToolTip(PAUSE_TOOL_TIP);
        setBarState(ProgressBarState::NORMAL);
        return;
    }
    throw Core::Checks::badText(mode);
}

// Shows the end of the task. Refreshes stop first, so that a later tick can't run this again. The
// stop button stays enabled, because from now on it closes the panel.
void ProgressPanel::finished(bool success)
{
    m_updater->stopService();
    m_remainingValue->setText(ENDED_REMAINING_TEXT);
    m_pauseButton->setEnabled(false);
    if (success) {
        // A task may end without having reported its full progress, so the bar is filled here;
        // after a failure it stays where it was.
        m_bar->setValue(BAR_MAXIMUM);
        m_stopButton->setIcon(NamedResource::coreImageDescriptor(SUCCESS_IMAGE));
        setBarState(ProgressBarState::NORMAL);
    } else {
        m_stopButton->setIcon(NamedResource::coreImageDescriptor(FAILURE_IMAGE));
        setBarState(ProgressBarState::ERROR);
    }
    update();
    // Has to stay the final step, since the completion action may delete the panel.
    if (m_completion == ProgressCompletion::CLOSE_WHEN_DONE)
        stopOrClose();
}

// Asks the task for its state on each press. A cancelled task's panel gets no more refreshes, so
// this is how a later press finds out that the task has ended and the panel can close.
void ProgressPanel::stopOrClose()
{
    if (Core::isTerminal(m_task->taskStatus().state)) {
        m_stopButton->setEnabled(false);
        // Last: the completion action may delete the panel.
        if (m_onDone)
            m_onDone();
        return;
    }
    m_pauseButton->setEnabled(false);
    // On the UI thread the cancel does not wait for the work to end: the panel stays as
    // it is, and a second press once the task has ended runs the completion action.
    m_task->cancelTask();
    // Without refreshes, finished is not reached for a cancelled task. The failure icon is
    // therefore set here, while the bar and the times stay as last shown.
    m_updater->stopService();
    m_stopButton->setIcon(NamedResource::coreImageDescriptor(FAILURE_IMAGE));
}

void ProgressPanel::refresh()
{
    // A tick that arrives after the service has stopped must not overwrite the final texts.
    if (!m_updater->isRunning())
        return;
    // A local copy, so that showState can still return its text after the panel has been deleted
    // on the way.
    const Core::TaskStatus status = m_task->taskStatus();
    m_elapsedValue->setText(formatDuration(status.elapsed));
    // Written before showState, because finished replaces this text with zeros once the task has
    // ended.
    m_remainingValue->setText(formatDuration(status.remaining));
    // The completion action that finished may run can delete the panel.
    const QPointer<QLabel> statusLabel = m_statusLabel;
    const QString text = showState(status);
    if (statusLabel)
        statusLabel->setText(text);
}

QString ProgressPanel::showState(const Core::TaskStatus& status)
{
    switch (status.state) {
    case TaskState::NEW:
        return NOT_STARTED_TEXT;
    case TaskState::FINISHED:
        finished(true);
        return status.text;
    case TaskState::FAILED:
        finished(false);
        return status.text;
    case TaskState::RUNNING:
    case TaskState::PAUSED:
    case TaskState::CANCELLING:
        // An unknown progress (-1) shows an empty bar.
        m_bar->setValue(std::clamp(static_cast<int>(status.progress * 10), 0, BAR_MAXIMUM));
        // These three states differ only in their text here; the paused colour comes from
        // togglePause.
        return status.text;
    }
    throw Core::Checks::unhandledValue(status.state);
}

// Gives hours, minutes and seconds, rounded up to whole seconds: 3661.2 becomes 3662 and shows as
// 01:01:02. Two digits are a minimum, so 360000 seconds show 100 hours. Digits follow the default
// locale.
QString ProgressPanel::formatDuration(double seconds)
{
    // A task's estimate has no meaning before any progress (0 × elapsed / 0); beyond a
    // longest duration the whole seconds would not fit the integer.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > LONGEST_DURATION)
        return UNKNOWN_DURATION_TEXT;
    // Rounding up keeps a remainder of 0.3 seconds from showing as zero. The limit checked above
    // fits a qint64 with ample room.
    const auto whole = static_cast<qint64>(std::ceil(seconds));
    const QChar zero = QLatin1Char('0');
    return QStringLiteral("%L1:%L2:%L3")
        .arg(whole / 3600, 2, 10, zero)
        .arg(whole / 60 % 60, 2, 10, zero)
        .arg(whole % 60, 2, 10, zero);
}

void ProgressPanel::setBarState(ProgressBarState state)
{
    m_barState = state;
    // Only the highlight, which draws the bar's filled part, differs from the inherited
    // palette; an empty palette gives the inherited one back.
    QPalette palette;
    if (const std::optional<QColor> color = barColor(state))
        palette.setColor(QPalette::Highlight, *color);
    m_bar->setPalette(palette);
}

} // namespace Kelvane::Ui
