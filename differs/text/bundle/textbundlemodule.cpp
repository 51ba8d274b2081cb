/*
 * Adds no behaviour of its own: registration and teardown stay in TextDifferPlugin.
 */
#include "textbundlemodule.h"

namespace Kelvane::TextBundle {

TextBundleModule::TextBundleModule() = default;

TextBundleModule::~TextBundleModule() = default;

} // namespace Kelvane::TextBundle
