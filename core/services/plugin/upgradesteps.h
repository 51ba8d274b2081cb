#pragma once

#include "versionedlist.h"
#include <core/services/failures/problemhook.h>

#include <core/services/services_export.h>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace Kelvane::Core {

namespace Internal {
/// The last-run version and the running version; none when the last-run version is not
/// known (its file could not be read).
KELVANE_CORE_SERVICES_EXPORT std::optional<std::pair<Platform::Version, Platform::Version>>
versionsSinceLastRun();
} // namespace Internal

/// Steps that bring a target up to the running version, each filed under the version that
/// needs it; a start runs the steps of every version after the one that ran last, in order.
/// A step is any callable taking the target.
///
///     UpgradeSteps<FileListStore> steps;
///     steps.addVersion(QStringLiteral("1.2.0"), [](FileListStore& store) { ... });
///     steps.applySinceLastRun(store);
template<typename Target>
class UpgradeSteps : public VersionedList<std::function<void(Target&)>>
{
public:
    using Step = std::function<void(Target&)>;

    /// Runs on the target the steps after the version that ran last
    /// (CoreBundleActivator::lastRunVersion) up to the running version (RunningVersion).
    /// The first step that fails is reported through ProblemHook and ends the run: the
    /// later steps are skipped. Runs nothing when the last-run version is not known, as
    /// there is no telling which steps the target still needs.
    virtual void applySinceLastRun(Target& target) const
    {
        const auto versions = Internal::versionsSinceLastRun();
        if (!versions)
            return;
        try {
            applyBetween(target, versions->first, versions->second);
        } catch (...) {
            ProblemHook::report(std::current_exception());
        }
    }

    /// Runs on the target the steps of the versions after `from` up to `to`, in order; the
    /// failure of a step reaches the caller, and the later steps don't run.
    void applyBetween(Target& target, const Platform::Version& from,
                      const Platform::Version& to) const
    {
        for (const Step& step : this->valuesBetween(from, to))
            step(target);
    }
};

} // namespace Kelvane::Core
