/*
 * Sends each use of the language registry through a single runner, so that callers handle a
 * registry used directly and a shared one alike.
 */
#include "registryaccess.h"

#include <core/services/failures/failures.h>

namespace Kelvane::TextView {

// The lambda keeps only a reference: the registry must outlive this object and its copies.
RegistryAccess::RegistryAccess(LanguageRegistry& registry)
    : m_runner([&registry](const Work& work) {
        work(registry);
        return true;
    })
{ }

RegistryAccess::RegistryAccess(Runner runner)
    : m_runner(std::move(runner))
{ }

void RegistryAccess::run(const Work& work) const
{
    if (!m_runner || !m_runner(work))
        throw Core::CoreFailure(QStringLiteral("The highlighting languages are not loaded."));
}

} // namespace Kelvane::TextView
