#pragma once

#include <core/services/services_export.h>

class QString;
class QVariant;

namespace Kelvane::Core {

/// Gives the display text of an element. Views and the core's text helpers take one to
/// turn elements into the texts the user sees.
class KELVANE_CORE_SERVICES_EXPORT LabelProvider
{
public:
    virtual ~LabelProvider();

    /// The display text of the element; a null text stands for none.
    virtual QString text(const QVariant& element) const = 0;
};

} // namespace Kelvane::Core
