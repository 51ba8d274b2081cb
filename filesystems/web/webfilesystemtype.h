#pragma once

#include <filesystems/web/web_export.h>

#include <core/net/httpclient.h>
#include <core/services/vfs/filesystemtype.h>

#include <QHash>

#include <mutex>
#include <stdexcept>

namespace Kelvane::Web {

/// The failure of a download: a fixed text, the address (without user-info and query) and
/// the cause. It reaches callers wrapped in a CoreFailure.
class KELVANE_REMOTE_WEB_EXPORT WebDownloadFailure : public std::runtime_error
{
public:
    explicit WebDownloadFailure(const QString& message);
};

/// The file system of web addresses: an inner text is a whole http or https address. An
/// address is read by downloading its body into a temporary file; its entry has the time of
/// its first question or download and the size of its last download. Nothing lists.
///
/// Downloads follow at most 5 redirects (http and https only, also after a redirect), check
/// certificates and host names, give up after 10 s without a connection or 30 s below one
/// byte a second, and refuse bodies above 1 GB; a failed download leaves no file. Every
/// question runs on the caller's thread, which must be a worker thread. Any thread.
class KELVANE_REMOTE_WEB_EXPORT WebFileSystemType : public Core::FileSystemType
{
public:
    static const QString ID;
    static const QString NAME;
    /// The text that begins the message of every failed download.
    static const QString DOWNLOAD_FAILURE;

    WebFileSystemType();
    ~WebFileSystemType() override;

    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;

    /// A file with timeOf and then sizeOf the address (which downloads it when it has no
    /// size yet); never writable.
    std::shared_ptr<Core::FileEntry> stat(const QString& address,
                                          Core::ProgressMonitor& monitor) override;
    /// Downloads the address again into a new temporary file: its content, with the time
    /// the download started. Throws CoreFailure wrapping a WebDownloadFailure.
    std::shared_ptr<Core::StreamEntry> content(const QString& address,
                                               Core::ProgressMonitor& monitor) override;
    /// Throws the unsupported-operation failure: addresses can't be listed.
    std::shared_ptr<Core::FolderContents> listing(const QString& address,
                                                  Core::ProgressMonitor& monitor) override;
    /// False.
    bool canList() const override;
    /// False.
    bool canBrowse() const override;

    /// The time recorded for the address; when none is, now, which is recorded.
    qint64 timeOf(const QString& address);
    /// The size recorded for the address; when none is, the address is downloaded first.
    qint64 sizeOf(const QString& address, Core::ProgressMonitor& monitor);
    /// Records the time and the size of an address.
    void recordInfo(const QString& address, qint64 time, qint64 size);

    /// The bounds of downloads (for tests: shorter waits, smaller caps).
    void setLimits(const Net::HttpLimits& limits);
    /// A PEM file of certificates to trust instead of the system's (for tests).
    void setTrustedCertificates(const QString& pemFile);

protected:
    /// None.
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list) override;

private:
    mutable std::mutex m_mutex;
    QHash<QString, qint64> m_times; // guarded by m_mutex
    QHash<QString, qint64> m_sizes; // guarded by m_mutex
    Net::HttpLimits m_limits; // guarded by m_mutex
    QString m_trustedCertificates; // guarded by m_mutex
};

} // namespace Kelvane::Web
