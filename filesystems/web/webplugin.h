#pragma once

#include <filesystems/web/web_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::Web {

/// The activator of the web bundle. The bundle's module (WebBundleModule) derives from it
/// with the bundle's metadata; while it exists it is the bundle's one instance, and its data
/// folder holds the web settings and the known addresses.
class KELVANE_REMOTE_WEB_EXPORT WebPlugin : public Core::BundleActivatorBase
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

    ~WebPlugin() override;

    /// The bundle's activator; null when the bundle is not loaded.
    static WebPlugin* instance();
    /// The bundle's folder: the activator's data folder once started, otherwise (programs
    /// and tests that run without the module platform) the bundle's folder under the data
    /// folder, made when missing.
    static QString dataFolderPath();

protected:
    WebPlugin();
};

} // namespace Kelvane::Web
