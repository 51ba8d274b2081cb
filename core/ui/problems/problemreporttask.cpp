#include "problemreporttask.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/taskstatus.h>
#include <core/ui/uiconstants.h>

#include <QUrl>

#include <typeinfo>

namespace Kelvane::Ui {

const QString ProblemReportTask::CONNECTING_TEXT = QStringLiteral("Connecting to the server...");
const QString ProblemReportTask::SENDING_TEXT = UiConstants::SENDING_REPORT_TEXT;
const QString ProblemReportTask::READING_TEXT = QStringLiteral("Reading the answer...");
const QString ProblemReportTask::DONE_TEXT = QStringLiteral("Done.");
const QString ProblemReportTask::NOT_SENT_TEXT = QStringLiteral("Not sent.");
const QString ProblemReportTask::CANCELLED_MESSAGE
    = QStringLiteral("The report was cancelled before the server confirmed it.");

namespace {

constexpr double s_readingProgress = 60;
constexpr double s_lastReadingProgress = 90;

const QString s_failureLead = QStringLiteral("The report could not be sent.\n\n");
const QString s_failureSeparator = QStringLiteral(": ");
const QString s_failureAdvice
    = QStringLiteral("\n\nPlease check the network connection and try again later. "
                     "If the problem persists, the report address in the settings may be "
                     "wrong.");
const QString s_statusFailure = QStringLiteral("The server answered with status %1.\n");

} // namespace

ProblemReportTask::ProblemReportTask(std::shared_ptr<ProblemReport> report, ReportChannel channel)
    : m_report(std::move(report))
    , m_channel(std::move(channel))
{
    if (!m_report)
        throw Core::Checks::badNullArgument();
}

ProblemReportTask::~ProblemReportTask() = default;

void ProblemReportTask::fillStatus(Core::TaskStatus& status) const
{
    status.progress = m_progress.load();
    const std::lock_guard lock(m_textMutex);
    status.text = m_statusText;
}

QString ProblemReportTask::failureMessage(const QString& typeName, const QString& message)
{
    return s_failureLead + typeName + s_failureSeparator + message + s_failureAdvice;
}

void ProblemReportTask::show(double progress, const QString& text)
{
    m_progress = progress;
    const std::lock_guard lock(m_textMutex);
    m_statusText = text;
}

void ProblemReportTask::chunkArrived()
{
    const double progress = m_progress.load();
    if (progress < s_readingProgress) {
        show(s_readingProgress, READING_TEXT);
        return;
    }
    if (progress < s_lastReadingProgress)
        m_progress = progress + 1;
}

void ProblemReportTask::endFailed(const QString& message)
{
    m_report->setSent(false);
    m_report->setMessage(message);
    show(m_progress.load(), NOT_SENT_TEXT);
    control().finish(false);
}

void ProblemReportTask::work()
{
    Core::TaskControl& taskControl = control();
    show(0, CONNECTING_TEXT);
    if (!taskControl.proceed()) {
        endFailed(CANCELLED_MESSAGE);
        return;
    }
    ReportPost post;
    post.address = QUrl(m_channel.address);
    post.timeoutSeconds = m_channel.timeoutSeconds;
    post.maxReplyBytes = ReportChannel::MAX_REPLY_BYTES;
    post.keepGoing = [&taskControl] {
        return taskControl.proceed();
    };
    post.chunkArrived = [this] {
        chunkArrived();
    };
    show(10, SENDING_TEXT);
    if (!taskControl.proceed()) {
        endFailed(CANCELLED_MESSAGE);
        return;
    }
    post.form = ProblemReport::writeForm(*m_report);

    ReportReply reply;
    try {
        if (!m_channel.post)
            throw Core::CoreFailure(QStringLiteral("No way to send reports is set up."));
        reply = m_channel.post(post);
    } catch (const std::exception& failure) {
        if (state() == Core::TaskState::CANCELLING) {
            endFailed(CANCELLED_MESSAGE);
            return;
        }
        endFailed(failureMessage(QString::fromStdString(Core::typeName(typeid(failure))),
                                 Core::failureMessage(failure)));
        return;
    }
    show(s_lastReadingProgress, READING_TEXT);
    if (!taskControl.proceed()) {
        endFailed(CANCELLED_MESSAGE);
        return;
    }
    // Whatever the server sends is text for the user, never markup.
    const QString text = QString::fromUtf8(reply.body);
    ProblemReport::readReply(text, *m_report);
    if (reply.status < 200 || reply.status >= 300) {
        // A refusal's own text, when it has one, says more than the status alone.
        m_report->setMessage(s_statusFailure.arg(reply.status) + m_report->getMessage());
        m_report->setSent(false);
    }
    const bool sent = m_report->isSent();
    show(100, sent ? DONE_TEXT : NOT_SENT_TEXT);
    taskControl.finish(sent);
}

} // namespace Kelvane::Ui
