/*
 * Turns an element into its label by handing it to Objects::text.
 */
#include "simplelabelprovider.h"

#include "objects.h"
#include <core/services/failures/failures.h>

#include <QString>
#include <QVariant>

namespace Kelvane::Core {

SimpleLabelProvider::SimpleLabelProvider() = default;

SimpleLabelProvider::SimpleLabelProvider(const QVariant& /*ignored*/) { }

SimpleLabelProvider::~SimpleLabelProvider() = default;

QString SimpleLabelProvider::text(const QVariant& element) const
{
    // The check comes first, so an invalid QVariant ends in an UncheckedFailure here and is not
    // passed on.
    if (!element.isValid())
        throw UncheckedFailure(QStringLiteral("A label needs an element; the element is absent."));
    return Objects::text(element);
}

} // namespace Kelvane::Core
