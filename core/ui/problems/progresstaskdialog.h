#pragma once

#include "problemreport.h"

#include <core/ui/kit/shelldialog.h>
#include <core/ui/ui_export.h>

#include <QPointer>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace Kelvane::Ui {

class ProblemReportDialog;
class ProblemReportTask;
class ProgressPanel;

/// Sends one report: shows the task's progress, then the outcome and the server's answer
/// as plain text. The task starts a second after the dialog opens, belongs to the dialog
/// and is cancelled when the dialog goes. The dialog closes only once the task has ended;
/// closing it after a confirmed report closes the report dialog as well. UI thread only.
class KELVANE_CORE_UI_EXPORT ProgressTaskDialog : public ShellDialog
{
    Q_OBJECT

public:
    static const QString TITLE;
    /// The status texts: while sending, after a confirmed report, after anything else.
    static const QString SENDING_STATUS;
    static const QString SENT_STATUS;
    static const QString FAILED_STATUS;
    /// The box shown when the dialog is closed while the task runs.
    static const QString STILL_RUNNING_TITLE;
    static const QString STILL_RUNNING_MESSAGE;
    /// How long the dialog waits before it starts the task.
    static constexpr int START_DELAY_MS = 1000;

    /// A dialog window of the owner's for the report.
    ProgressTaskDialog(ProblemReportDialog& owner, std::shared_ptr<ProblemReport> report,
                       ReportChannel channel);
    ~ProgressTaskDialog() override;

    /// Closes the dialog once the task has ended, and the owner too when the report was
    /// confirmed; before that shows an error box and stays open.
    void close() override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// Shows the outcome: the panel's completion action, on the UI thread.
    void taskFinished();

    const std::shared_ptr<ProblemReport>& report() const { return m_report; }
    const std::shared_ptr<ProblemReportTask>& task() const { return m_task; }
    ProgressPanel* panel() const { return m_panel; }
    QLabel* statusLabel() const { return m_status; }
    QPlainTextEdit* answerText() const { return m_answer; }

private:
    /// The panel's stop button: a task that has not started yet is started first, so that
    /// the cancel ends it as any other.
    void stopPressed();

    QPointer<ProblemReportDialog> m_owner;
    std::shared_ptr<ProblemReport> m_report;
    ReportChannel m_channel;
    std::shared_ptr<ProblemReportTask> m_task;
    ProgressPanel* m_panel = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_answer = nullptr;
    QTimer* m_startTimer = nullptr;
};

} // namespace Kelvane::Ui
