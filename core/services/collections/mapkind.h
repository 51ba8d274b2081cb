#pragma once

#include "objects.h"
#include <core/services/failures/enums.h>

#include <core/services/services_export.h>

#include <cstddef>

class QString;

namespace Kelvane::Core {

/// How a map compares its keys: by their equality and hash, or by identity (two distinct
/// but equal objects are different keys). Values other than pointers have no identity of
/// their own, so for them both kinds compare by equality.
KELVANE_ENUM(MapKind, EQUALITY, IDENTITY)

/// The constant with the given name; an unknown name is an IllegalArgument.
KELVANE_CORE_SERVICES_EXPORT MapKind mapKindFromName(const QString& name);

namespace Internal {

/// The kind itself; a value that is not a constant of MapKind fails with unhandledValue.
KELVANE_CORE_SERVICES_EXPORT MapKind checkedMapKind(MapKind kind);

/// The hash of a map of the given kind.
template<typename T>
struct KindHash
{
    MapKind kind = MapKind::EQUALITY;
    std::size_t operator()(const T& value) const
    {
        return kind == MapKind::IDENTITY ? Objects::identityHash(value)
                                         : Objects::equalityHash(value);
    }
};

/// The key comparison of a map of the given kind.
template<typename T>
struct KindEqual
{
    MapKind kind = MapKind::EQUALITY;
    bool operator()(const T& a, const T& b) const
    {
        return kind == MapKind::IDENTITY ? Objects::same(a, b) : Objects::equal(a, b);
    }
};

} // namespace Internal

} // namespace Kelvane::Core
