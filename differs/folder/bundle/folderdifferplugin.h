#pragma once

#include <differs/folder/bundle/folderbundle_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::FolderBundle {

/// The activator of the folder comparison bundle. The bundle's module (FolderBundleModule)
/// derives from it with the bundle's metadata; while it exists it is the bundle's one
/// instance, whose data folder holds the folder differ's settings file.
class KELVANE_FOLDER_BUNDLE_EXPORT FolderDifferPlugin
    : public Core::BundleActivatorOf<FolderDifferPlugin>
{
    Q_OBJECT

public:
    /// The bundle's symbolic name, which is also the folder differ's id.
    static const QString SYMBOLIC_NAME;

protected:
    FolderDifferPlugin();
};

} // namespace Kelvane::FolderBundle
