#pragma once

#include <core/compare/ui/compareui_export.h>

#include <core/compare/diffside.h>

namespace Kelvane::CompareUi {

/// A difference as a view hands it out: the address of one of the view's own difference
/// objects, or null for none. The action set only passes it back to the view.
using Difference = const void*;

/// What a comparison view offers for walking its differences. UI thread only.
class KELVANE_CORE_COMPARE_UI_EXPORT DiffNavigation
{
public:
    virtual ~DiffNavigation();

    virtual Difference currentDiff() const = 0;
    /// The first difference, null when there is none.
    virtual Difference firstDiff() const = 0;
    virtual Difference lastDiff() const = 0;
    /// The difference after the current one, null when there is none.
    virtual Difference nextDiff() const = 0;
    virtual Difference previousDiff() const = 0;
    /// Makes the difference current and shows it; it receives what one of the queries
    /// returned, null included.
    virtual void selectDiff(Difference difference) = 0;
};

/// What a comparison view offers for copying a difference from one side to the other.
class KELVANE_CORE_COMPARE_UI_EXPORT DiffCopier
{
public:
    virtual ~DiffCopier();

    /// Whether the difference can be copied toward `side` (the side that receives it).
    virtual bool canCopy(Difference difference, Compare::DiffSide side) const = 0;
    virtual void copyDiff(Difference difference, Compare::DiffSide side) = 0;
};

} // namespace Kelvane::CompareUi
