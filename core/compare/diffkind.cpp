/*
 * Sorts a DiffKind into difference or no difference.
 */
#include "diffkind.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Compare {

bool isDifference(DiffKind kind)
{
    switch (kind) {
    case DiffKind::SAME:
    case DiffKind::CONTAINS_CHANGES:
        return false;
    case DiffKind::CHANGED:
    case DiffKind::ONE_SIDED:
        return true;
    }
    // Reached only by a value outside the four enumerators.
    throw Core::Checks::unhandledValue(kind);
}

} // namespace Kelvane::Compare
