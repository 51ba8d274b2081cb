#include "webbundlemodule.h"

namespace Kelvane::Web {

WebBundleModule::WebBundleModule() = default;

WebBundleModule::~WebBundleModule() = default;

} // namespace Kelvane::Web
