#pragma once

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// Marks what the calling thread does while it lives as work the user did not ask for in so
/// many words (looking items up while the user types a path): such work never stops to ask
/// the user anything, since a window that opens then takes the keyboard from the user's
/// typing. What would ask fails instead, and is asked when the user acts. Scopes nest.
class KELVANE_CORE_SERVICES_EXPORT UnattendedWork
{
public:
    UnattendedWork();
    ~UnattendedWork();

    UnattendedWork(const UnattendedWork&) = delete;
    UnattendedWork& operator=(const UnattendedWork&) = delete;

    /// Whether the calling thread is in such a scope.
    static bool isActive();
};

} // namespace Kelvane::Core
