/*
 * Maps a side to its opposite and an object's address to its side.
 */
#include "diffside.h"

namespace Kelvane::Compare {

DiffSide other(DiffSide side)
{
    switch (side) {
    case DiffSide::LEFT:
        return DiffSide::RIGHT;
    case DiffSide::RIGHT:
        return DiffSide::LEFT;
    }
    throw Core::Checks::unhandledValue(side);
}

DiffSide sideOfAddress(const void* object, const void* first, const void* second,
                       const QString& objectText)
{
    // Only addresses are compared, so a null object gives LEFT when first is null.
    if (object == first)
        return DiffSide::LEFT;
    if (object == second)
        return DiffSide::RIGHT;
    throw Core::Checks::badObject(objectText);
}

} // namespace Kelvane::Compare
