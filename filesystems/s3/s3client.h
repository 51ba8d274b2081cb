#pragma once

#include <filesystems/s3/s3_export.h>

#include <core/net/httpclient.h>
#include <core/services/failures/failures.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace Kelvane::Net {
class SigV4Signer;
}

namespace Kelvane::S3 {

/// A failure that S3 answered: its error code ("NoSuchKey", "SignatureDoesNotMatch"), the
/// status and S3's message. Never holds a header or a signature.
class KELVANE_REMOTE_S3_EXPORT S3ServiceError : public Core::CoreFailure
{
public:
    S3ServiceError(const QString& code, int status, const QString& message);

    QString code() const { return m_code; }
    int status() const { return m_status; }

private:
    QString m_code;
    int m_status;
};

/// One object of a listing or a metadata answer.
struct KELVANE_REMOTE_S3_EXPORT S3Object
{
    QString key;
    qint64 size = 0;
    /// Milliseconds since 1970.
    qint64 lastModified = 0;
};

/// One page of a ListObjects answer.
struct KELVANE_REMOTE_S3_EXPORT S3ListPage
{
    QStringList commonPrefixes;
    QList<S3Object> objects;
    bool truncated = false;
    /// Where the next page starts: the answer's NextMarker, else its last key or prefix.
    QString nextMarker;
};

/// The answer of ListBuckets.
struct KELVANE_REMOTE_S3_EXPORT S3BucketList
{
    QString owner;
    QStringList buckets;
};

/// Our own S3 client: signed (Signature Version 4) path-style requests over libcurl, the
/// replies read with QXmlStreamReader. HTTPS only, except with an endpoint on this machine's
/// loopback interface. Each call is one request on the caller's thread, which must not be
/// the UI thread. Immutable; any thread.
class KELVANE_REMOTE_S3_EXPORT S3Client
{
public:
    /// The most bytes an object read may have.
    static constexpr qint64 MAX_OBJECT_BYTES = qint64(1) << 30;

    /// Throws CoreFailure for an endpoint that is not an https address, or an http address
    /// of another machine.
    S3Client(const QUrl& endpoint, const QString& region, const QString& accessKeyId,
             const QString& secret);
    ~S3Client();

    S3Client(const S3Client&) = delete;
    S3Client& operator=(const S3Client&) = delete;

    /// Each throws S3ServiceError for a failure that S3 answered, CoreFailure for one of the
    /// transfer or an answer that can't be read.
    S3BucketList listBuckets() const;
    S3ListPage listObjects(const QString& bucket, const QString& prefix, const QString& marker,
                           const QString& delimiter, int maxKeys) const;
    /// The object's size and time; none when there is no such object.
    std::optional<S3Object> headObject(const QString& bucket, const QString& key) const;
    /// Streams the object into the sink (at most MAX_OBJECT_BYTES) and gives its size and
    /// time.
    /// `keepGoing`, when set, is asked now and then; false ends the transfer with a failure.
    S3Object getObject(const QString& bucket, const QString& key, QIODevice& sink,
                       const std::function<bool()>& keepGoing = {}) const;
    void deleteObject(const QString& bucket, const QString& key) const;

private:
    Net::HttpRequest request(const QByteArray& method, const QString& bucket, const QString& key,
                             const QList<QPair<QByteArray, QByteArray>>& query) const;
    QByteArray fetch(const Net::HttpRequest& request) const;
    [[noreturn]] void failWith(const Net::HttpResponse& response, const QString& what) const;

    QUrl m_endpoint;
    std::unique_ptr<Net::SigV4Signer> m_signer;
};

} // namespace Kelvane::S3
