/*
 * Keeps a value beside the dialog and makes button actions that replace it.
 */
#include "shelldialogvariant.h"

namespace Kelvane::Ui {

ShellDialogVariant::ShellDialogVariant(QWidget* parent, ShellStyles style, QVariant initialResult)
    : ShellDialog(parent, style)
    , m_result(std::move(initialResult))
{ }

ShellDialogVariant::~ShellDialogVariant() = default;

QVariant ShellDialogVariant::getResult() const
{
    return m_result;
}

ShellDialog::Action ShellDialogVariant::resultAction(const QVariant& value)
{
    return [this, value] {
        // Stored before closing, so that slots on closed() already read the new value.
        m_result = value;
        close();
    };
}

} // namespace Kelvane::Ui
