#pragma once

#include <platform/workbench/workbench_export.h>

#include <QIcon>
#include <QString>

namespace Kelvane::Workbench {

/// What an editor part shows. The part that is opened with it owns it.
class KELVANE_WORKBENCH_EXPORT EditorInput
{
public:
    virtual ~EditorInput();

    /// Whether the input still exists outside the workbench.
    virtual bool exists() const = 0;
    /// The input's image; a null icon for none.
    virtual QIcon getImageDescriptor() const = 0;
    /// The input's name.
    virtual QString getName() const = 0;
    /// The tool tip of the part's tab.
    virtual QString getToolTipText() const = 0;
};

} // namespace Kelvane::Workbench
