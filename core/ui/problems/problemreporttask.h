#pragma once

#include "problemreport.h"

#include <core/services/tasks/backgroundtask.h>
#include <core/ui/ui_export.h>

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace Kelvane::Ui {

/// Sends one report through its channel on a thread of its own and reads the answer into
/// the report. Ends FINISHED when the server confirmed the report, FAILED otherwise (a
/// refusal, a failed transfer, a cancel); the report's message then says why. Cancelling
/// ends the transfer within about a second.
class KELVANE_CORE_UI_EXPORT ProblemReportTask : public Core::BackgroundTask
{
public:
    /// The status texts, in the order the work shows them.
    static const QString CONNECTING_TEXT;
    static const QString SENDING_TEXT;
    static const QString READING_TEXT;
    static const QString DONE_TEXT;
    /// The status text of a report that the server did not confirm.
    static const QString NOT_SENT_TEXT;
    /// The report's message after a cancel.
    static const QString CANCELLED_MESSAGE;

    ProblemReportTask(std::shared_ptr<ProblemReport> report, ReportChannel channel);
    ~ProblemReportTask() override;

    const std::shared_ptr<ProblemReport>& report() const { return m_report; }

    void fillStatus(Core::TaskStatus& status) const override;

    /// The message of a failed transfer: what failed, and what the user may do.
    static QString failureMessage(const QString& typeName, const QString& message);

protected:
    void work() override;

private:
    void show(double progress, const QString& text);
    void chunkArrived();
    /// Ends a transfer that failed or was cancelled.
    void endFailed(const QString& message);

    std::shared_ptr<ProblemReport> m_report;
    ReportChannel m_channel;
    std::atomic<double> m_progress {0};
    mutable std::mutex m_textMutex;
    QString m_statusText; // guarded by m_textMutex
};

} // namespace Kelvane::Ui
