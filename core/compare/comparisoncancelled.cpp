/*
 * Gives the cancel failure its fixed text; callers recognise it by its type.
 */
#include "comparisoncancelled.h"

namespace Kelvane::Compare {

ComparisonCancelled::ComparisonCancelled()
    : Core::CoreFailure(QStringLiteral("The comparison was cancelled."))
{ }

ComparisonCancelled::~ComparisonCancelled() = default;

} // namespace Kelvane::Compare
