#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/services/vfs/filesystemtype.h>

#include <atomic>
#include <memory>

namespace Kelvane::S3 {

class S3Client;
class S3SecretSource;
class S3Settings;

/// The file system of one S3 account: its buckets are the top-level folders, key prefixes
/// divided at "/" the folders below, objects the files. Its inner texts are "bucket/key"
/// (see BucketKey); the empty text is the account. Entries are never writable. Every
/// question is one or more requests to S3 on the caller's thread, which must be a worker
/// thread: on the UI thread it fails at once.
///
/// The client is built on first use from the settings' access key id (20 characters) and
/// the secret that the secret source gives for it (40 characters), and cached until
/// resetClient, which the secret source calls when that secret changes. Any thread.
class KELVANE_REMOTE_S3_EXPORT S3FileSystemType : public Core::FileSystemType
{
public:
    static const QString ID;
    static const QString NAME;
    /// The delimiter that divides keys into folder levels.
    static const QString DELIMITER;
    /// The most keys of one listing page.
    static constexpr int PAGE_SIZE = 200;
    /// A listing that receives this many empty pages in a row is given up. Real servers
    /// send a few empty truncated pages over runs of deleted keys, never a thousand.
    static constexpr int MAX_EMPTY_PAGES = 1000;

    S3FileSystemType();
    ~S3FileSystemType() override;

    /// The type made last and still alive. Throws UncheckedFailure when there is none.
    static S3FileSystemType& instance();

    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;

    /// The root, a bucket and a prefix that holds keys are folders of unknown time; an
    /// object is a file with its time and size; anything else is missing. Asks HeadObject
    /// first, then lists the prefix "key/" for one key; a key that ends with "/" names a
    /// folder and is only listed. Throws what S3 and the client throw.
    std::shared_ptr<Core::FileEntry> stat(const QString& innerText,
                                          Core::ProgressMonitor& monitor) override;
    /// The object's bytes, streamed into a temporary file (at most 1 GB; a failed download
    /// leaves no file).
    std::shared_ptr<Core::StreamEntry> content(const QString& innerText,
                                               Core::ProgressMonitor& monitor) override;
    /// The bucket names at the root; below, the sub-folders and the files of the prefix in
    /// S3's order, page by page. The folder's own marker object (the key "prefix/") is no
    /// file of it, whether it is empty or not.
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor& monitor) override;
    /// True.
    bool canList() const override;
    /// False.
    bool canBrowse() const override;

    /// The cached client, built on first use. Throws CoreFailure on the UI thread, when the
    /// access key id is
    /// not 20 characters (before the secret is asked), when there is no secret source, when
    /// the secret is not 40 characters (before any request), and what the secret source
    /// throws.
    std::shared_ptr<S3Client> clientFor();
    /// Forgets the cached client and stops listening to its secret.
    void resetClient();
    /// Asks S3 for the account's owner (ListBuckets) and discards it; every failure reaches
    /// the caller.
    void checkAccount();

    /// Where secrets come from; a type made while the bundle is loaded starts with the
    /// bundle's source, the application's secure store.
    void setSecretSource(std::shared_ptr<S3SecretSource> source);
    /// The settings (settings() of the type).
    S3Settings& s3Settings();

    static const QString ID_LENGTH_FAILURE;
    static const QString SECRET_LENGTH_FAILURE;
    static const QString NO_SECRET_SOURCE;
    static const QString PROMPT;

protected:
    /// The delete operation (S3ObjectOperation).
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list) override;

private:
    struct CachedClient;

    std::atomic<std::shared_ptr<CachedClient>> m_client;
    std::atomic<std::shared_ptr<S3SecretSource>> m_secrets;
    /// How often a client's secret has changed.
    std::atomic<quint64> m_secretChanges = 0;
};

} // namespace Kelvane::S3
