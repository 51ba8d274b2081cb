#pragma once

#include <filesystems/s3/s3_export.h>

#include <QString>

#include <functional>

namespace Kelvane::S3 {

/// Where the S3 file system gets the account's secret access key: the application's secure
/// store, which answers from its contents or asks the user on the UI thread. The secret
/// lives under STORE_KEY_PREFIX followed by the access key id. Any thread.
class KELVANE_REMOTE_S3_EXPORT S3SecretSource
{
public:
    /// The prefix of the store key of every S3 secret.
    static const QString STORE_KEY_PREFIX;

    virtual ~S3SecretSource();

    /// The text stored under the key; when there is none the user is asked with the prompt.
    /// Throws CoreFailure when no text is obtained.
    virtual QString getSecretOrAsk(const QString& key, const QString& prompt) = 0;
    /// Calls the listener whenever the value under the key changes or is removed, until it
    /// is removed; returns its handle.
    virtual quint64 addKeyListener(const QString& key, std::function<void()> listener) = 0;
    /// Stops calling the listener of that handle.
    virtual void removeKeyListener(quint64 handle) = 0;

    /// The store key of the secret of an access key id.
    static QString storeKey(const QString& accessKeyId) { return STORE_KEY_PREFIX + accessKeyId; }
};

} // namespace Kelvane::S3
