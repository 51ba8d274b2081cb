#pragma once

#include <core/ui/kit/shelldialog.h>
#include <core/ui/ui_export.h>

#include <exception>
#include <functional>

namespace Kelvane::Ui {

/// Shows one failure: an error icon, a summary of the failure (of its direct cause when it
/// has one), and Close, Details and Report buttons. Details and Report open further dialogs
/// under this one, once per press. Construction writes the failure to standard error.
/// UI thread only; open it through showProblem or showProblemUnder.
class KELVANE_CORE_UI_EXPORT ProblemDialog : public ShellDialog
{
    Q_OBJECT

public:
    /// Opens the report dialog for a problem under the given parent, without waiting.
    using ReportOpener = std::function<void(QWidget* parent, std::exception_ptr problem)>;

    /// A top-level dialog when `parent` is null.
    ProblemDialog(QWidget* parent, std::exception_ptr problem);
    ~ProblemDialog() override;

    std::exception_ptr getProblem() const { return m_problem; }
    /// The one-paragraph summary the dialog shows.
    QString summary() const;

    void addButtons() override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

    /// Where the Report button goes; until one is set, the button is disabled. UI thread.
    static void setReportOpener(ReportOpener opener);

private:
    std::exception_ptr m_problem;
};

} // namespace Kelvane::Ui
