/*
 * Compares the presence flags of a store's material with its state and throws at the first breach,
 * with a message that names the kind of material. The checks work on flags alone, so no secret can
 * get into a message.
 */
#include "storestate.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_invariantEnd(" is not allowed in the state of the secure store.");
const QLatin1String s_materialPresent("Material present that the state forbids:");
const QLatin1String s_materialMissing("Material missing that the state needs:");
const QLatin1String s_entriesPresent("Stored secrets without a password:");

} // namespace

void checkStoreInvariant(StoreState state, const StoreMaterial& material)
{
    const auto breach = [](const QLatin1String& kind, const QLatin1String& what) {
        throw Core::UncheckedFailure(kind + QLatin1Char(' ') + what + s_invariantEnd);
    };
    switch (state) {
    case StoreState::NO_PASSWORD:
        if (material.password)
            breach(s_materialPresent, QLatin1String("a password"));
        if (material.salt || material.verifier)
            breach(s_materialPresent, QLatin1String("a salt or verifier"));
        if (material.entries)
            breach(s_entriesPresent, QLatin1String("entries"));
        return;
    case StoreState::LOCKED:
    case StoreState::UNLOCKED:
        // Both states with a password need the salt and verifier and differ only in the password
        // flag. LOCKED with password, salt and verifier all true throws here, while UNLOCKED with
        // the same flags passes. Entries are free in both.
        if (state == StoreState::LOCKED && material.password)
            breach(s_materialPresent, QLatin1String("a password"));
        if (!material.salt)
            breach(s_materialMissing, QLatin1String("the salt"));
        if (!material.verifier)
            breach(s_materialMissing, QLatin1String("the verifier"));
        if (state == StoreState::UNLOCKED && !material.password)
            breach(s_materialMissing, QLatin1String("the password"));
        return;
    }
    // Each case returns by itself, so only a value outside the three states gets here.
    throw Core::Checks::unhandledValue(state);
}

} // namespace Kelvane::Settings
