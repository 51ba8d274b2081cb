/*
 * Defaults the special members; everything else is inherited from ImageDifferPlugin.
 */
#include "imagebundlemodule.h"

namespace Kelvane::ImageView {

ImageBundleModule::ImageBundleModule() = default;

ImageBundleModule::~ImageBundleModule() = default;

} // namespace Kelvane::ImageView
