#pragma once

#include "sequencediffer.h"

#include <core/compare/compare_export.h>

namespace Kelvane::Compare {

/// A sequence differ sized to two whole lists and computed by its constructor; subclasses
/// receive the events and call emitDifferences. The lists may be any contiguous containers
/// (std::vector, QList, arrays). The differ reads the lists in place, without a copy: they must
/// stay unchanged and alive as long as the differ is used.
template<typename T>
class KELVANE_CORE_COMPARE_EXPORT ListDiffer : public SequenceDiffer<T>
{
public:
    /// Throws ComparisonTooLarge when the lists are beyond the work limit, and
    /// ComparisonCancelled when `cancelFlag` (read from this thread, set from any) is set
    /// before or during the computation.
    ListDiffer(std::span<const T> listA, std::span<const T> listB, const ItemMatcher<T>& matcher,
               qint64 workLimit = SequenceDifferBase::defaultWorkLimit,
               const std::atomic<bool>* cancelFlag = nullptr)
        : SequenceDiffer<T>(static_cast<int>(listA.size()), static_cast<int>(listB.size()), matcher,
                            typename SequenceDiffer<T>::BorrowItems {})
    {
        this->setWorkLimit(workLimit);
        this->setCancelFlag(cancelFlag);
        this->borrowSequences(listA, listB);
        this->computeLcs();
    }
};

} // namespace Kelvane::Compare
