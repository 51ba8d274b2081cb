/*
 * Pairs the version recorded by the last run with the running one, or gives nothing when the
 * former is unknown, so callers skip upgrading.
 */
#include "upgradesteps.h"

#include "corebundleactivator.h"
#include "lastrunversion.h"
#include "runningversion.h"

namespace Kelvane::Core::Internal {

std::optional<std::pair<Platform::Version, Platform::Version>> versionsSinceLastRun()
{
    const std::optional<Platform::Version>& lastRun
        = CoreBundleActivator::lastRunVersion().previousVersion();
    if (!lastRun)
        return std::nullopt;
    return std::make_pair(*lastRun, RunningVersion::version());
}

} // namespace Kelvane::Core::Internal
