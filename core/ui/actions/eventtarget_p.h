#pragma once

#include <QAbstractScrollArea>
#include <QWidget>

namespace Kelvane::Ui::Internal {

/// The widget that gets a control's mouse, context-menu and drop events: a scroll area's
/// viewport, else the control itself.
inline QWidget* eventTarget(QWidget* control)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        return area->viewport();
    return control;
}

} // namespace Kelvane::Ui::Internal
