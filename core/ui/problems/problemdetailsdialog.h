#pragma once

#include <core/ui/kit/shelldialog.h>
#include <core/ui/ui_export.h>

namespace Kelvane::Ui {

class ProblemDialog;

/// The full problem text (problemText) of a problem dialog's failure, with a close button.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT ProblemDetailsDialog : public ShellDialog
{
    Q_OBJECT

public:
    /// `owner` must outlive this dialog; it does when it is the parent.
    ProblemDetailsDialog(QWidget* parent, const ProblemDialog& owner);
    ~ProblemDetailsDialog() override;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

private:
    const ProblemDialog& m_owner;
};

} // namespace Kelvane::Ui
