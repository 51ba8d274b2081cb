#pragma once

#include "contribution.h"
#include "version.h"

#include <platform/platform_export.h>

#include <QList>
#include <QString>

class QJsonObject;

/// The interface id of every bundle module's plugin metadata:
/// Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "<bundle>.json").
#define KELVANE_BUNDLE_IID "org.kelvane.Bundle/1"

namespace Kelvane::Platform {

/// What a bundle module's metadata declares: its symbolic name, its version and its
/// contributions to extension points, read without loading the module's code.
///
/// The metadata file of a bundle is a JSON object:
/// {
///   "symbolicName": "kelvane.text",
///   "version": "1.0.0",
///   "contributions": [
///     { "extensionPoint": "kelvane.core.differs", "element": "differ", "id": "text",
///       "class": "TextDifferType", "attributes": { "icon": "icons/text.png" } }
///   ]
/// }
/// "contributions" may be left out; in a contribution "id", "class" and "attributes" may be
/// left out, and attribute values are texts.
class KELVANE_PLATFORM_EXPORT BundleManifest
{
public:
    BundleManifest() = default;
    BundleManifest(const QString& symbolicName, const Version& version,
                   const QList<Contribution>& contributions);

    /// Reads the metadata that QPluginLoader::metaData() returns for a module. Throws
    /// BundleFailure, with a message that names what is wrong, when the module is not a
    /// bundle or its metadata is broken.
    static BundleManifest fromPluginMetaData(const QJsonObject& pluginMetaData);

    /// True for a name of dot-separated words of ASCII letters, digits, '_' and '-'. The
    /// name also names the bundle's folder, so it can never be a path.
    static bool isValidSymbolicName(const QString& name);

    QString symbolicName() const { return m_symbolicName; }
    Version version() const { return m_version; }
    /// In declaration order.
    QList<Contribution> contributions() const { return m_contributions; }

private:
    QString m_symbolicName;
    Version m_version;
    QList<Contribution> m_contributions;
};

} // namespace Kelvane::Platform
