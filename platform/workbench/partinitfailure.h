#pragma once

#include <platform/workbench/workbench_export.h>

#include <QString>

#include <stdexcept>

namespace Kelvane::Workbench {

/// A part that cannot be created or initialised: no part is registered under the id, or
/// the part refused its input or site.
class KELVANE_WORKBENCH_EXPORT PartInitFailure : public std::runtime_error
{
public:
    explicit PartInitFailure(const QString& message);
    ~PartInitFailure() override;
};

} // namespace Kelvane::Workbench
