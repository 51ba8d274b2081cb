#pragma once

#include <differs/text/view/textview_export.h>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Kelvane::TextView {

class LanguageRegistry;

/// The language registry as the language editor reaches it. Its owner may share it with
/// other threads (comparisons are chosen on link and worker threads), so every use goes
/// through the owner's runner, which holds the owner's lock for the time of one use; a use
/// must not wait for the user. UI thread.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RegistryAccess
{
public:
    using Work = std::function<void(LanguageRegistry&)>;
    /// Runs the work with the registry; false when there is none.
    using Runner = std::function<bool(const Work&)>;

    /// Uses the registry directly: for a registry no other thread sees.
    explicit RegistryAccess(LanguageRegistry& registry);
    explicit RegistryAccess(Runner runner);

    /// Runs the work with the registry and returns its result; failures of the work reach
    /// the caller. Without a registry: a CoreFailure.
    template<typename Use>
    auto with(Use&& use) const
    {
        using Result = std::invoke_result_t<Use, LanguageRegistry&>;
        if constexpr (std::is_void_v<Result>) {
            run([&](LanguageRegistry& registry) { use(registry); });
        } else {
            std::optional<Result> result;
            run([&](LanguageRegistry& registry) { result.emplace(use(registry)); });
            return std::move(*result);
        }
    }

private:
    void run(const Work& work) const;

    Runner m_runner;
};

} // namespace Kelvane::TextView
