#pragma once

#include <filesystems/s3/s3_export.h>

#include <QString>

namespace Kelvane::S3 {

/// A path of the S3 file system split at its first "/": the bucket before it, the object
/// key after it (which may hold further "/"). A path without "/" is a bucket with the empty
/// key; the empty path is the account's root.
class KELVANE_REMOTE_S3_EXPORT BucketKey
{
public:
    explicit BucketKey(const QString& path);

    const QString& bucket() const { return m_bucket; }
    const QString& key() const { return m_key; }

private:
    QString m_bucket;
    QString m_key;
};

} // namespace Kelvane::S3
