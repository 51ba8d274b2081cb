#pragma once

#include <differs/image/view/imagedifferstype.h>

namespace Kelvane::ImageView {

/// The image bundle's module root: the bundle's activator with the bundle's metadata.
class ImageBundleModule : public ImageDifferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "imagebundle.json")

public:
    ImageBundleModule();
    ~ImageBundleModule() override;
};

} // namespace Kelvane::ImageView
