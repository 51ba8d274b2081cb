/*
 * Throws before add or remove touches the vector, so the iterators of a running fire stay valid.
 */
#include "callbacklist.h"

#include <core/services/failures/failures.h>

#include <QString>

namespace Kelvane::Core::Internal {

void failCallbackListChangedWhileFiring()
{
    throw UncheckedFailure(
        QStringLiteral("A callback list can't be changed by one of its callbacks while it fires."));
}

} // namespace Kelvane::Core::Internal
