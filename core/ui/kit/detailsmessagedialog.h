#pragma once

#include "shelldialog.h"

#include <core/ui/ui_export.h>

namespace Kelvane::Ui {

/// The smallest dialog: one message, wrapped at 300 pixels, and a close button. Not modal.
class KELVANE_CORE_UI_EXPORT DetailsMessageDialog : public ShellDialog
{
    Q_OBJECT

public:
    /// The width at which the message wraps.
    static constexpr int WRAP_WIDTH = 300;

    DetailsMessageDialog(QWidget* parent, const QString& message);
    ~DetailsMessageDialog() override;

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

private:
    QString m_message;
};

} // namespace Kelvane::Ui
