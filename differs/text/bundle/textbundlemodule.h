#pragma once

#include <differs/text/bundle/textdifferplugin.h>

namespace Kelvane::TextBundle {

/// The text bundle's module root: the bundle's activator with the bundle's metadata.
class TextBundleModule : public TextDifferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "textbundle.json")

public:
    TextBundleModule();
    ~TextBundleModule() override;
};

} // namespace Kelvane::TextBundle
