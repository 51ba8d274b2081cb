#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

namespace Kelvane::S3 {

/// The activator of the S3 bundle. The bundle's module (S3BundleModule) derives from it
/// with the bundle's metadata; while it exists it is the bundle's one instance, and its data
/// folder holds the S3 settings file.
class KELVANE_REMOTE_S3_EXPORT S3Plugin : public Core::BundleActivatorBase
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

    ~S3Plugin() override;

    /// The bundle's activator; null when the bundle is not loaded.
    static S3Plugin* instance();
    /// The bundle's folder: the activator's data folder once started, otherwise (programs
    /// and tests that run without the module platform) the bundle's folder under the data
    /// folder, made when missing.
    static QString dataFolderPath();

protected:
    S3Plugin();
};

} // namespace Kelvane::S3
