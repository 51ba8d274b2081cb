/*
 * Keeps the throw out of the list template, so its header needs no failure types.
 */
#include "versionedlist.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core::Internal {

void failVersionOutOfOrder()
{
    throw UncheckedFailure(
        QStringLiteral("A versioned list takes its versions in ascending order."));
}

} // namespace Kelvane::Core::Internal
