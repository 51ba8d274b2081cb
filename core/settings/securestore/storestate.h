#pragma once

#include <core/services/failures/enums.h>
#include <core/settings/securestore/securestore_export.h>

namespace Kelvane::Settings {

/// The states of the secure store: no password set; a password set but not in memory; a
/// password set and in memory.
KELVANE_ENUM(StoreState, NO_PASSWORD, LOCKED, UNLOCKED)

/// What the store holds, as far as its state allows or needs it.
struct StoreMaterial
{
    bool password;
    bool salt;
    bool verifier;
    bool entries;
};

/// Throws UncheckedFailure when the material breaks the state: no password, salt, verifier
/// or entry without a password; the salt and verifier with one; the password in memory only
/// while unlocked.
KELVANE_SECURE_STORE_EXPORT void checkStoreInvariant(StoreState state,
                                                     const StoreMaterial& material);

} // namespace Kelvane::Settings
