#pragma once

#include <core/compare/compare_export.h>

#include <QStringView>

namespace Kelvane::Compare {

/// The equality of the items of two sequences; the item of sequence A is always the first
/// argument. A matcher must be a pure function of its two items.
template<typename T>
class KELVANE_CORE_COMPARE_EXPORT ItemMatcher
{
public:
    virtual ~ItemMatcher() = default;

    virtual bool equal(const T& itemA, const T& itemB) const = 0;

    /// True when `key` decides equality: equal(a, b) holds exactly when key(a) == key(b).
    /// The differ then compares keys once per item instead of calling `equal` per pair.
    virtual bool hasKey() const { return false; }
    /// The text that decides equality; a view into the item, valid as long as the item is.
    virtual QStringView key(const T& item) const
    {
        Q_UNUSED(item);
        return {};
    }
};

} // namespace Kelvane::Compare
