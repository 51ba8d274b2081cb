#pragma once

#include "problemreport.h"

#include <core/ui/kit/shelldialog.h>
#include <core/ui/ui_export.h>

#include <exception>

class QPlainTextEdit;

namespace Kelvane::Ui {

/// Shows what a problem report sends (the full problem text) and takes the user's comment;
/// Send opens a ProgressTaskDialog that sends the report, and the dialog stays open until
/// the report has been confirmed or the user closes it. Nothing is sent before Send is
/// pressed. UI thread only.
class KELVANE_CORE_UI_EXPORT ProblemReportDialog : public ShellDialog
{
    Q_OBJECT

public:
    /// The fixed texts of the dialog.
    static const QString TITLE;
    static const QString SEND_BUTTON;
    static const QString CLOSE_BUTTON;
    /// Put between the details and the user's comment.
    static const QString COMMENT_SEPARATOR;

    /// A dialog window of `parent` for the problem; the report goes through the channel.
    ProblemReportDialog(QWidget* parent, std::exception_ptr problem, ReportChannel channel);
    ~ProblemReportDialog() override;

    void addButtons() override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// Builds the report from the texts and opens its progress dialog without waiting.
    void send();
    /// Closes the dialog when the report was sent.
    virtual void closeIfSent(bool sent);

    /// The summary a report gives for the problem: the first two lines of the failure trace
    /// of its direct cause, or of the problem itself when it has none, each ending with a
    /// line feed.
    static QString summaryOf(const std::exception_ptr& problem);

    std::exception_ptr problem() const { return m_problem; }
    QPlainTextEdit* detailsText() const { return m_detailsText; }
    QPlainTextEdit* commentText() const { return m_commentText; }

private:
    std::exception_ptr m_problem;
    ReportChannel m_channel;
    QPlainTextEdit* m_detailsText = nullptr;
    QPlainTextEdit* m_commentText = nullptr;
};

} // namespace Kelvane::Ui
