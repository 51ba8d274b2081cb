#pragma once

#include <filesystems/s3/s3_export.h>

#include <QString>

#include <functional>

namespace Kelvane::S3 {

/// Where the S3 file system gets the account's secret access key: the application's secure
/// store, which answers from its contents or asks the user on the UI thread. The secret
/// lives under the store's S3 prefix followed by the access key id (storeKey). Any thread.
class KELVANE_REMOTE_S3_EXPORT S3SecretSource
{
public:
    virtual ~S3SecretSource();

    /// The text stored under the key; when there is none the user is asked with the prompt.
    /// Throws CoreFailure when no text is obtained.
    virtual QString getSecretOrAsk(const QString& key, const QString& prompt) = 0;
    /// Calls the listener whenever the value under the key changes or is removed, until it
    /// is removed; returns its handle.
    virtual quint64 addKeyListener(const QString& key, std::function<void()> listener) = 0;
    /// Stops calling the listener of that handle.
    virtual void removeKeyListener(quint64 handle) = 0;

    /// The store key of the secret of an access key id: SecureStore::S3_SECRET_PREFIX
    /// followed by the id.
    static QString storeKey(const QString& accessKeyId);
};

} // namespace Kelvane::S3
