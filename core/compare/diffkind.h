#pragma once

#include <core/compare/compare_export.h>
#include <core/services/failures/enums.h>

namespace Kelvane::Compare {

/// The kind of one difference: both sides equal, both present but different, only one side
/// present, or equal in itself with a difference somewhere below it (in a tree).
KELVANE_ENUM(DiffKind, SAME, CHANGED, ONE_SIDED, CONTAINS_CHANGES)

/// True for CHANGED and ONE_SIDED; throws Checks::unhandledValue for an unknown value.
KELVANE_CORE_COMPARE_EXPORT bool isDifference(DiffKind kind);

} // namespace Kelvane::Compare
