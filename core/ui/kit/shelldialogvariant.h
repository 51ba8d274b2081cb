#pragma once

#include "shelldialog.h"

#include <core/ui/ui_export.h>

#include <QVariant>

namespace Kelvane::Ui {

/// A dialog with a result that its buttons set: a button made with resultAction(value)
/// stores the value and closes the dialog. Closed any other way, the dialog keeps the
/// initial result. UI thread only.
class KELVANE_CORE_UI_EXPORT ShellDialogVariant : public ShellDialog
{
    Q_OBJECT

public:
    ShellDialogVariant(QWidget* parent, ShellStyles style, QVariant initialResult);
    ~ShellDialogVariant() override;

    /// The result; still there after the dialog has closed.
    virtual QVariant getResult() const;
    /// A button action that sets the result to `value` and closes the dialog.
    virtual Action resultAction(const QVariant& value);

    /// The result as a T (for example a constant of an enumeration of outcomes).
    template<typename T>
    T result() const
    {
        return getResult().template value<T>();
    }

private:
    QVariant m_result;
};

} // namespace Kelvane::Ui
