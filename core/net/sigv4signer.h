#pragma once

#include <core/net/net_export.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace Kelvane::Net {

/// Signs requests to S3 with AWS Signature Version 4 (HMAC-SHA256 over a canonical form
/// of the request), the only signature S3 accepts in every region. The secret is held only
/// here and wiped when the signer goes; neither it nor a signature is ever put into a
/// message. Immutable after construction; any thread.
class KELVANE_CORE_NET_EXPORT SigV4Signer
{
public:
    using Pairs = QList<QPair<QByteArray, QByteArray>>;

    /// The hash of an empty body, sent with every request that has none.
    static const QByteArray EMPTY_PAYLOAD_HASH;
    /// The name of the signing algorithm, first word of the Authorization header.
    static const QByteArray ALGORITHM;

    /// A request as it is signed: the method, the path (not yet encoded), the query
    /// parameters (not yet encoded) and the headers, which must hold host, x-amz-date and
    /// x-amz-content-sha256 with the payload's hash.
    struct Request
    {
        QByteArray method;
        QByteArray path;
        Pairs query;
        Pairs headers;
        QByteArray payloadHash;
    };

    SigV4Signer(const QString& accessKeyId, const QString& secret, const QString& region,
                const QString& service = QStringLiteral("s3"));
    ~SigV4Signer();

    SigV4Signer(const SigV4Signer&) = delete;
    SigV4Signer& operator=(const SigV4Signer&) = delete;

    /// The value of the Authorization header for the request at that time (UTC).
    QByteArray authorization(const Request& request, const QDateTime& time) const;
    /// The signature alone (64 hexadecimal digits).
    QByteArray signature(const Request& request, const QDateTime& time) const;

    /// The canonical request: method, encoded path, sorted encoded query, canonical
    /// headers, signed header names and payload hash, one a line.
    static QByteArray canonicalRequest(const Request& request);
    /// The lower-case header names, sorted and joined by ";".
    static QByteArray signedHeaders(const Request& request);
    /// "20130524T000000Z".
    static QByteArray amzDate(const QDateTime& time);
    /// Percent-encodes every byte but the unreserved ones (letters, digits, "-._~"), and
    /// "/" too unless `keepSlash`; hexadecimal digits upper case.
    static QByteArray uriEncode(const QByteArray& bytes, bool keepSlash);
    /// SHA-256 of the bytes, 64 lower-case hexadecimal digits.
    static QByteArray sha256Hex(const QByteArray& bytes);
    /// HMAC-SHA256 of the data under the key, raw 32 bytes.
    static QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);

    QString accessKeyId() const { return m_accessKeyId; }
    QString region() const { return m_region; }

private:
    QByteArray stringToSign(const Request& request, const QDateTime& time) const;
    QByteArray scope(const QDateTime& time) const;

    QString m_accessKeyId;
    QByteArray m_secret;
    QString m_region;
    QString m_service;
};

} // namespace Kelvane::Net
