#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/settings/settings/mapsettings.h>

#include <memory>

namespace Kelvane::S3 {

/// The account of the S3 file system: its access key id (the secret lives in the secure
/// store), its region and its endpoint. Defaults: no id, us-east-1 and AWS's endpoint.
class KELVANE_REMOTE_S3_EXPORT S3Settings : public Settings::MapSettings
{
public:
    static const QString ACCESS_KEY_ID_KEY;
    static const QString REGION_KEY;
    static const QString ENDPOINT_KEY;
    static const QString DEFAULT_REGION;
    static const QString DEFAULT_ENDPOINT;

    S3Settings();
    ~S3Settings() override;

    /// A new S3Settings over a copy of the values.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// The stored access key id; empty when none is stored.
    QString accessKeyId() const;
    QString region() const;
    /// The address requests go to, bucket and key appended as path ("path style").
    QString endpoint() const;

protected:
    void initialiseDefaults() override;

private:
    explicit S3Settings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::S3
