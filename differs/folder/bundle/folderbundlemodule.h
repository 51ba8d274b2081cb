#pragma once

#include "folderdifferplugin.h"

namespace Kelvane::FolderBundle {

/// The folder bundle's module root: the bundle's activator with the bundle's metadata.
class FolderBundleModule : public FolderDifferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_BUNDLE_IID FILE "folderbundle.json")

public:
    FolderBundleModule();
    ~FolderBundleModule() override;
};

} // namespace Kelvane::FolderBundle
