#pragma once

#include <core/compare/compare_export.h>
#include <core/services/failures/failures.h>

namespace Kelvane::Compare {

/// The failure of a comparison stopped through its cancel flag. It is told apart from
/// ComparisonTooLarge by its type: a cancelled comparison is no problem to show the user, the
/// caller that asked for the stop simply drops it.
class KELVANE_CORE_COMPARE_EXPORT ComparisonCancelled : public Core::CoreFailure
{
public:
    ComparisonCancelled();
    ~ComparisonCancelled() override;
};

} // namespace Kelvane::Compare
