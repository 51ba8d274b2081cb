/*
 * Stores the six values as given, without checking them; the checks on required and empty texts
 * happen in the manifest reader before it constructs a contribution.
 */
#include "contribution.h"

namespace Kelvane::Platform {

Contribution::Contribution(const QString& contributorName, const QString& extensionPointId,
                           const QString& elementName, const QString& id, const QString& className,
                           const QMap<QString, QString>& attributes)
    : m_contributorName(contributorName)
    , m_extensionPointId(extensionPointId)
    , m_elementName(elementName)
    , m_id(id)
    , m_className(className)
    , m_attributes(attributes)
{ }

} // namespace Kelvane::Platform
