#pragma once

#include "labelprovider.h"

#include <core/services/services_export.h>

namespace Kelvane::Core {

/// The label provider whose text of an element is the element's own text form.
class KELVANE_CORE_SERVICES_EXPORT SimpleLabelProvider : public LabelProvider
{
public:
    SimpleLabelProvider();
    /// The argument is not used.
    explicit SimpleLabelProvider(const QVariant& ignored);
    ~SimpleLabelProvider() override;

    /// The element's text form; an absent (invalid) element is an UncheckedFailure.
    QString text(const QVariant& element) const override;
};

} // namespace Kelvane::Core
