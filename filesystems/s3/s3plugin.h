#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/services/plugin/bundleactivatorbase.h>

#include <memory>

namespace Kelvane::S3 {

class S3SecretSource;

/// The activator of the S3 bundle. The bundle's module (S3BundleModule) derives from it
/// with the bundle's metadata; while it exists it is the bundle's one instance, and its data
/// folder holds the S3 settings file. It wires the S3 file system to the application's
/// secure store: a type made while the bundle is loaded asks the store (StoreSecretSource).
class KELVANE_REMOTE_S3_EXPORT S3Plugin : public Core::BundleActivatorOf<S3Plugin>
{
    Q_OBJECT

public:
    /// The bundle's symbolic name.
    static const QString SYMBOLIC_NAME;

    /// The secret source of the bundle's file system: the application's secure store.
    std::shared_ptr<S3SecretSource> secretSource() const { return m_secrets; }

protected:
    S3Plugin();

private:
    std::shared_ptr<S3SecretSource> m_secrets;
};

} // namespace Kelvane::S3
