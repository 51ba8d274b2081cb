#pragma once

#include "s3plugin.h"

namespace Kelvane::S3 {

/// The S3 bundle's module root: the bundle's activator with the bundle's metadata; it
/// registers the account's page.
class S3BundleModule : public S3Plugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "s3bundle.json")

public:
    S3BundleModule();
    ~S3BundleModule() override;
};

} // namespace Kelvane::S3
