#pragma once

#include <platform/platform_export.h>

#include <QMap>
#include <QString>

namespace Kelvane::Platform {

/// One element that a bundle contributes to an extension point, as its metadata declares
/// it: the element name, an id, the name of the class it contributes and further text
/// attributes. A value type; reading it loads no code.
class KELVANE_PLATFORM_EXPORT Contribution
{
public:
    Contribution() = default;
    Contribution(const QString& contributorName, const QString& extensionPointId,
                 const QString& elementName, const QString& id, const QString& className,
                 const QMap<QString, QString>& attributes);

    /// The symbolic name of the contributing bundle.
    QString contributorName() const { return m_contributorName; }
    QString extensionPointId() const { return m_extensionPointId; }
    QString elementName() const { return m_elementName; }
    /// Empty when the contribution declares no id.
    QString id() const { return m_id; }
    /// The name under which the contributing bundle registered the class; empty when none.
    QString className() const { return m_className; }
    /// The further attribute of that name; a null text when the contribution has none.
    QString attribute(const QString& name) const { return m_attributes.value(name); }
    /// The further attributes by name.
    QMap<QString, QString> attributes() const { return m_attributes; }

    friend bool operator==(const Contribution& left, const Contribution& right) = default;

private:
    QString m_contributorName;
    QString m_extensionPointId;
    QString m_elementName;
    QString m_id;
    QString m_className;
    QMap<QString, QString> m_attributes;
};

} // namespace Kelvane::Platform
