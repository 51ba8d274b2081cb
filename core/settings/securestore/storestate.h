#pragma once

#include <core/services/failures/enums.h>

namespace Kelvane::Settings {

/// The states of the secure store: no password set; a password set but not in memory; a
/// password set and in memory.
KELVANE_ENUM(StoreState, NO_PASSWORD, LOCKED, UNLOCKED)

} // namespace Kelvane::Settings
