#include "progresstaskdialog.h"

#include "problemreportdialog.h"
#include "problemreporttask.h"

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/uiconstants.h>
#include <core/ui/work/progresspanel.h>
#include <core/ui/work/progressupdater.h>

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace Kelvane::Ui {

const QString ProgressTaskDialog::TITLE = QStringLiteral("Sending the Problem Report");
const QString ProgressTaskDialog::SENDING_STATUS = UiConstants::SENDING_REPORT_TEXT;
const QString ProgressTaskDialog::SENT_STATUS
    = QStringLiteral("The report has been sent. The server answered:");
const QString ProgressTaskDialog::FAILED_STATUS = QStringLiteral("The report was not sent:");
const QString ProgressTaskDialog::STILL_RUNNING_TITLE = QStringLiteral("Report Still Running");
const QString ProgressTaskDialog::STILL_RUNNING_MESSAGE
    = QStringLiteral("The report is still being sent. Stop it first, or wait until it has "
                     "ended.");

namespace {

using Core::TaskState;

QPixmap standardPixmap(const QWidget& widget, QStyle::StandardPixmap which)
{
    const int size = widget.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &widget);
    return widget.style()->standardIcon(which, nullptr, &widget).pixmap(size, size);
}

} // namespace

ProgressTaskDialog::ProgressTaskDialog(ProblemReportDialog& owner,
                                       std::shared_ptr<ProblemReport> report, ReportChannel channel)
    : ShellDialog(owner.getShell(), DEFAULT_STYLE)
    , m_owner(&owner)
    , m_report(std::move(report))
    , m_channel(std::move(channel))
{
    setObjectName(QStringLiteral("progressTaskDialog"));
    setAttribute(Qt::WA_QuitOnClose, false);
}

ProgressTaskDialog::~ProgressTaskDialog()
{
    // The task belongs to the dialog: a transfer nobody will see the end of stops. On the UI
    // thread the cancel does not wait; the task's thread keeps the task and the report
    // until the work has ended.
    if (m_task) {
        const TaskState state = m_task->state();
        if (state == TaskState::RUNNING || state == TaskState::PAUSED)
            m_task->cancelTask();
    }
}

void ProgressTaskDialog::close()
{
    if (!m_task || Core::isTerminal(m_task->state())) {
        const bool sent = m_report->isSent();
        const QPointer<ProblemReportDialog> owner = m_owner;
        ShellDialog::close();
        if (owner)
            owner->closeIfSent(sent);
        return;
    }
    UiKit::showError(STILL_RUNNING_TITLE, STILL_RUNNING_MESSAGE, this);
}

std::optional<QSize> ProgressTaskDialog::getInitialSize() const
{
    return QSize(500, 300);
}

QString ProgressTaskDialog::getTitle() const
{
    return TITLE;
}

void ProgressTaskDialog::createContents(QWidget* area)
{
    auto* layout = new GridFlowLayout(UiKit::gridLayoutColumns(1), area);
    m_task = ProblemReport::createTask(m_report, m_channel);
    m_panel = new ProgressPanel(area, m_task, [this] { taskFinished(); });
    m_panel->setObjectName(QStringLiteral("reportProgress"));
    m_panel->setCompletionMode(ProgressCompletion::CLOSE_WHEN_DONE);
    m_panel->setRemainingTimeVisible(false);
    m_panel->hidePauseButton();
    // Before its start the task cannot be cancelled; the stop button must work all the same.
    QObject::disconnect(m_panel->stopButton(), &QPushButton::clicked, m_panel, nullptr);
    connect(m_panel->stopButton(), &QPushButton::clicked, this, &ProgressTaskDialog::stopPressed);
    layout->add(m_panel, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    auto* separator = new QFrame(area);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->add(separator, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    auto* row = new QWidget(area);
    layout->add(row, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* rowLayout = new GridFlowLayout(UiKit::gridLayout(2), row);
    m_icon = new QLabel(row);
    m_icon->setPixmap(standardPixmap(*this, QStyle::SP_BrowserReload));
    rowLayout->add(m_icon);
    m_status = new QLabel(SENDING_STATUS, row);
    m_status->setObjectName(QStringLiteral("reportStatus"));
    m_status->setTextFormat(Qt::PlainText);
    rowLayout->add(m_status, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    m_answer = new QPlainTextEdit(area);
    m_answer->setObjectName(QStringLiteral("reportAnswer"));
    m_answer->setReadOnly(true);
    m_answer->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->add(m_answer, UiKit::gridDataFillBoth());

    // A child of the dialog: once the dialog is gone the task is never started.
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(START_DELAY_MS);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        if (m_task->state() == TaskState::NEW)
            m_task->startTask();
    });
    m_startTimer->start();
}

void ProgressTaskDialog::stopPressed()
{
    TaskState state = m_task->state();
    if (state == TaskState::CANCELLING)
        return; // already on its way to the end
    if (state == TaskState::NEW) {
        m_startTimer->stop();
        m_task->startTask();
        state = m_task->state();
    }
    m_panel->stopOrClose();
    // A cancel stops the panel's refreshes; they go on here so that the end of the
    // transfer, and the outcome, still show without a further press.
    if (!Core::isTerminal(state) && m_panel->updater())
        m_panel->updater()->startService();
}

void ProgressTaskDialog::taskFinished()
{
    const bool sent = m_report->isSent();
    m_icon->setPixmap(standardPixmap(
        *this, sent ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxCritical));
    m_status->setText(sent ? SENT_STATUS : FAILED_STATUS);
    m_answer->setPlainText(m_report->getMessage());
}

} // namespace Kelvane::Ui
