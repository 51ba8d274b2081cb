#pragma once

#include <core/services/collections/treeaccessor.h>
#include <core/ui/ui_export.h>

class QWidget;

namespace Kelvane::Ui {

/// The tree of controls seen upwards only: a control's parent is its parent widget. Asking
/// for children fails with Checks::unsupported; the walks that find common ancestors never
/// ask. Stateless; one shared instance serves everyone. UI thread only.
class KELVANE_CORE_UI_EXPORT ControlParentAccessor : public Core::TreeAccessor<QWidget*>
{
public:
    ~ControlParentAccessor() override;

    static const ControlParentAccessor& instance();

    /// The parent widget; null for a window without a parent and for null.
    QWidget* parent(QWidget* node) const override;
    /// Always fails with Checks::unsupported.
    std::vector<QWidget*> children(QWidget* node) const override;
};

} // namespace Kelvane::Ui
