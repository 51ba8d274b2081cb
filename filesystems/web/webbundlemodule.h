#pragma once

#include "webplugin.h"

namespace Kelvane::Web {

/// The web bundle's module root: the bundle's activator with the bundle's metadata.
class WebBundleModule : public WebPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "webbundle.json")

public:
    WebBundleModule();
    ~WebBundleModule() override;
};

} // namespace Kelvane::Web
