#include "s3bundlemodule.h"

namespace Kelvane::S3 {

S3BundleModule::S3BundleModule() = default;

S3BundleModule::~S3BundleModule() = default;

} // namespace Kelvane::S3
