#include "inputchangescan.h"

#include <algorithm>

namespace Kelvane::Compare {

bool InputChangeScan::anyChange() const
{
    return changed.contains(true) || missing.contains(true) || newFailures.contains(true);
}

bool InputChangeScan::anyFailure() const
{
    return std::any_of(failures.cbegin(), failures.cend(),
                       [](const QString& failure) { return !failure.isEmpty(); });
}

bool InputChangeScan::anyMissing() const
{
    return missing.contains(true);
}

} // namespace Kelvane::Compare
