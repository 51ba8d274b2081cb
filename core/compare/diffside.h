#pragma once

#include <core/compare/compare_export.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>

#include <QString>

namespace Kelvane::Compare {

/// The side of a comparison: LEFT is sequence A (the first input), RIGHT sequence B.
KELVANE_ENUM(DiffSide, LEFT, RIGHT)

/// The other side; throws Checks::unhandledValue for an unknown value.
KELVANE_CORE_COMPARE_EXPORT DiffSide other(DiffSide side);

/// `first` for LEFT, `second` for RIGHT; throws Checks::unhandledValue for an unknown value.
template<typename T>
const T& pick(DiffSide side, const T& first, const T& second)
{
    switch (side) {
    case DiffSide::LEFT:
        return first;
    case DiffSide::RIGHT:
        return second;
    }
    throw Core::Checks::unhandledValue(side);
}

/// LEFT when `object` is `first` itself, RIGHT when it is `second` (identity, and the first
/// test wins); otherwise Checks::badObject quoting `objectText`.
KELVANE_CORE_COMPARE_EXPORT DiffSide sideOfAddress(const void* object, const void* first,
                                                   const void* second, const QString& objectText);

/// sideOfAddress for objects of one type; the failure quotes the object's text form when the
/// type has a toString(), else its address.
template<typename T>
DiffSide sideOf(const T* object, const T* first, const T* second)
{
    QString text;
    if (object == first || object == second)
        return sideOfAddress(object, first, second, text);
    if constexpr (requires { object->toString(); }) {
        text = object ? QString(object->toString()) : QString();
    } else if (object) {
        text = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(object), 16);
    }
    return sideOfAddress(object, first, second, text);
}

} // namespace Kelvane::Compare
