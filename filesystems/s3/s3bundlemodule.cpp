#include "s3bundlemodule.h"

#include <filesystems/s3/ui/s3accountssettingeditor.h>

namespace Kelvane::S3 {

S3BundleModule::S3BundleModule()
{
    // The account's page of the preference dialog.
    S3AccountsSettingEditor::registerEditors();
}

S3BundleModule::~S3BundleModule() = default;

} // namespace Kelvane::S3
