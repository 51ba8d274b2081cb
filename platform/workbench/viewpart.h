#pragma once

#include "workbenchpart.h"

#include <platform/workbench/workbench_export.h>

namespace Kelvane::Workbench {

/// A part opened by its view id; at most one per id and page, brought to the front when it
/// is asked for again.
class KELVANE_WORKBENCH_EXPORT ViewPart : public WorkbenchPart
{
    Q_OBJECT

public:
    ~ViewPart() override;

    /// Takes the site; throws PartInitFailure when the view cannot live there.
    virtual void init(PartSite& site);

protected:
    ViewPart();
};

} // namespace Kelvane::Workbench
