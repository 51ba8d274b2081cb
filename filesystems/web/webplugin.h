#pragma once

#include <filesystems/web/web_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::Web {

/// The activator of the web bundle. The bundle's module (WebBundleModule) derives from it
/// with the bundle's metadata; while it exists it is the bundle's one instance, and its data
/// folder holds the web settings and the known addresses.
class KELVANE_REMOTE_WEB_EXPORT WebPlugin : public Core::BundleActivatorOf<WebPlugin>
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

protected:
    WebPlugin();
};

} // namespace Kelvane::Web
