/*
 * Turns calls on buckets and objects into signed HTTP requests and the XML or headers that come
 * back into plain values. Each call has request() build and sign a fresh request; the listings
 * then go through fetch(), which returns the body, while the object calls send it themselves
 * because they need the response or stream into a sink. A refused answer ends in failWith(), which
 * always throws. The members are set at construction and only read afterwards, so the calls need
 * no order among themselves.
 */
#include "s3client.h"

#include <core/net/sigv4signer.h>
#include <core/net/urltext.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace Kelvane::S3 {

namespace {

// Listings and bucket lists are small; a larger answer is not S3's.
constexpr qint64 s_maxReplyBytes = 64 * 1024 * 1024;

const QLatin1String s_badEndpoint("The S3 endpoint must be an https address: ");
const QLatin1String s_badReply("S3 sent an answer that can't be read (%1) for %2");
const QLatin1String s_failed("S3 refused %1: %2 (status %3)");

// Tries the form with milliseconds first, then the one without. Text that fits neither gives 0,
// which a caller can't tell from the start of 1970.
qint64 isoTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// "Thu, 17 Dec 2026 03:26:18 GMT", the one date form of HTTP headers.
qint64 httpTime(const QByteArray& text)
{
    // The C locale reads the English day and month names whatever the user's locale is.
    QDateTime time = QLocale::c().toDateTime(QString::fromLatin1(text).trimmed(),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        return 0;
    // The quoted 'GMT' in the format is matched as mere text, so the parsed time counts as local.
    // Setting the zone keeps the clock reading, 03:26:18, and declares it UTC; a conversion would
    // shift it.
    time.setTimeZone(QTimeZone::utc());
    return time.toMSecsSinceEpoch();
}

// Reads the text of the current element's children named in `names` into the map.
QHash<QString, QString> childTexts(QXmlStreamReader& xml)
{
    // Expects the reader on the parent's start tag and leaves it on the parent's end tag, so a
    // caller's loop goes on with the next sibling. When a name occurs twice, the last text wins.
    QHash<QString, QString> texts;
    while (xml.readNextStartElement())
        texts.insert(xml.name().toString(),
                     xml.readElementText(QXmlStreamReader::SkipChildElements));
    return texts;
}

} // namespace

S3ServiceError::S3ServiceError(const QString& code, int status, const QString& message)
    : CoreFailure(message)
    , m_code(code)
    , m_status(status)
{ }

S3Client::S3Client(const QUrl& endpoint, const QString& region, const QString& accessKeyId,
                   const QString& secret)
    : m_endpoint(endpoint)
    , m_signer(std::make_unique<Net::SigV4Signer>(accessKeyId, secret, region))
{
    // Plain http passes only for a loopback host. The check is on the scheme and host alone; a
    // path in the endpoint is allowed and becomes the prefix of every request path.
    const QString scheme = endpoint.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    const bool local = scheme == QLatin1String("http") && Net::UrlText::isLoopback(endpoint.host());
    if (!endpoint.isValid() || endpoint.host().isEmpty() || !(secure || local))
        throw Core::CoreFailure(s_badEndpoint + Net::UrlText::forMessage(endpoint));
}

// Defined here because the header only forward-declares the signer, and unique_ptr needs the
// complete type to delete it.
S3Client::~S3Client() = default;

Net::HttpRequest S3Client::request(const QByteArray& method, const QString& bucket,
                                   const QString& key,
                                   const QList<QPair<QByteArray, QByteArray>>& query) const
{
    // The path is kept decoded until uriEncode encodes it once below; starting from the encoded
    // form would turn "%20" into "%2520". An endpoint path "/base/" with bucket "b" and key "d/x"
    // gives "/base/b/d/x", and without a bucket "/base/".
    QByteArray path = m_endpoint.path(QUrl::FullyDecoded).toUtf8();
    while (path.endsWith('/'))
        path.chop(1);
    path += '/';
    if (!bucket.isEmpty()) {
        path += bucket.toUtf8();
        if (!key.isEmpty())
            path += '/' + key.toUtf8();
    }
    // The port is part of the signed host only when the endpoint names one. The same text goes
    // into the address, so the signed host and the one contacted agree.
    QByteArray host = m_endpoint.host(QUrl::FullyEncoded).toUtf8();
    if (m_endpoint.port() != -1)
        host += ':' + QByteArray::number(m_endpoint.port());

    // One instant serves both the x-amz-date header and the signature; reading the clock twice
    // could give two different seconds and a signature that S3 rejects.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Net::SigV4Signer::Request signable;
    signable.method = method;
    signable.path = path;
    signable.query = query;
    signable.payloadHash = Net::SigV4Signer::EMPTY_PAYLOAD_HASH;
    signable.headers = {{"host", host},
                        {"x-amz-content-sha256", Net::SigV4Signer::EMPTY_PAYLOAD_HASH},
                        {"x-amz-date", Net::SigV4Signer::amzDate(now)}};

    // S3 recomputes the signature from the request it receives, so the address is encoded with the
    // signer's own encoder and handed to QUrl as already encoded text.
    QByteArray address
        = m_endpoint.scheme().toLatin1() + "://" + host + Net::SigV4Signer::uriEncode(path, true);
    QByteArrayList queryParts;
    for (const auto& [name, value] : query)
        queryParts.append(Net::SigV4Signer::uriEncode(name, false) + '='
                          + Net::SigV4Signer::uriEncode(value, false));
    if (!queryParts.isEmpty())
        address += '?' + queryParts.join('&');

    Net::HttpRequest result;
    result.url = QUrl::fromEncoded(address, QUrl::StrictMode);
    result.method = method;
    result.requireTls = true;
    result.headers = signable.headers;
    // Added after signing, as the signature can't cover the header that carries it.
    result.headers.append({"authorization", m_signer->authorization(signable, now)});
    // The signature covers the host and path, so it would not hold at a redirect's target.
    result.limits.maxRedirects = 0;
    result.limits.maxBodyBytes = s_maxReplyBytes;
    return result;
}

void S3Client::failWith(const Net::HttpResponse& response, const QString& what) const
{
    // Stays the error code when the body is empty or is no S3 error document, for example "HTTP
    // 503" for a proxy's HTML page.
    QString code = QStringLiteral("HTTP %1").arg(response.status);
    QString message;
    QXmlStreamReader xml(response.errorBody);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("Error")) {
        const QHash<QString, QString> texts = childTexts(xml);
        if (!texts.value(QStringLiteral("Code")).isEmpty())
            code = texts.value(QStringLiteral("Code"));
        message = texts.value(QStringLiteral("Message"));
    }
    QString text = QString(s_failed).arg(what, code).arg(response.status);
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    throw S3ServiceError(code, response.status, text);
}

QByteArray S3Client::fetch(const Net::HttpRequest& httpRequest) const
{
    // Holds the whole reply in memory, which the request's body limit bounds.
    QByteArray body;
    const Net::HttpResponse response = Net::HttpClient::send(httpRequest, body);
    if (!response.succeeded())
        failWith(response, Net::UrlText::forMessage(httpRequest.url));
    return body;
}

S3BucketList S3Client::listBuckets() const
{
    const Net::HttpRequest httpRequest = request("GET", QString(), QString(), {});
    QXmlStreamReader xml(fetch(httpRequest));
    S3BucketList result;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ListAllMyBucketsResult"))
        throw Core::CoreFailure(
            QString(s_badReply).arg(QStringLiteral("no bucket list"), m_endpoint.host()));
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Owner")) {
            const QHash<QString, QString> texts = childTexts(xml);
            // The ID stands in only when DisplayName is absent; a DisplayName that is present but
            // empty is kept.
            result.owner
                = texts.value(QStringLiteral("DisplayName"), texts.value(QStringLiteral("ID")));
        } else if (xml.name() == QLatin1String("Buckets")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("Bucket"))
                    result.buckets.append(childTexts(xml).value(QStringLiteral("Name")));
                else
                    xml.skipCurrentElement();
            }
        } else {
            // Without the skip, the next read would descend into the unknown element and its end
            // tag would end this loop early.
            xml.skipCurrentElement();
        }
    }
    // The loops end alike at the closing tag and at a parse error, so only this check keeps a
    // reply that was cut off from passing as a complete, shorter list.
    if (xml.hasError())
        throw Core::CoreFailure(QString(s_badReply).arg(xml.errorString(), m_endpoint.host()));
    return result;
}

S3ListPage S3Client::listObjects(const QString& bucket, const QString& prefix,
                                 const QString& marker, const QString& delimiter, int maxKeys) const
{
    // The prefix is sent even when empty, while an empty delimiter or marker is left out: no
    // delimiter means a flat listing, no marker means the first page.
    QList<QPair<QByteArray, QByteArray>> query {{"max-keys", QByteArray::number(maxKeys)},
                                                {"prefix", prefix.toUtf8()}};
    if (!delimiter.isEmpty())
        query.append({"delimiter", delimiter.toUtf8()});
    if (!marker.isEmpty())
        query.append({"marker", marker.toUtf8()});
    const Net::HttpRequest httpRequest = request("GET", bucket, QString(), query);
    QXmlStreamReader xml(fetch(httpRequest));
    S3ListPage page;
    QString nextMarker;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("ListBucketResult"))
        throw Core::CoreFailure(QString(s_badReply).arg(QStringLiteral("no listing"), bucket));
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("Contents")) {
            const QHash<QString, QString> texts = childTexts(xml);
            S3Object object;
            object.key = texts.value(QStringLiteral("Key"));
            // A missing or unreadable size becomes 0.
            object.size = texts.value(QStringLiteral("Size")).toLongLong();
            object.lastModified = isoTime(texts.value(QStringLiteral("LastModified")));
            page.objects.append(object);
        } else if (name == QLatin1String("CommonPrefixes")) {
            page.commonPrefixes.append(childTexts(xml).value(QStringLiteral("Prefix")));
        } else if (name == QLatin1String("IsTruncated")) {
            page.truncated = xml.readElementText() == QLatin1String("true");
        } else if (name == QLatin1String("NextMarker")) {
            nextMarker = xml.readElementText();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        throw Core::CoreFailure(QString(s_badReply).arg(xml.errorString(), bucket));
    if (nextMarker.isEmpty()) {
        // Without NextMarker the next page starts after the greatest name of this one.
        const QString lastKey = page.objects.isEmpty() ? QString() : page.objects.last().key;
        const QString lastPrefix
            = page.commonPrefixes.isEmpty() ? QString() : page.commonPrefixes.last();
        // An empty string sorts first, so a page with only keys or only prefixes takes its marker
        // from those. With last key "a/z.txt" and last prefix "a/m/", the marker is "a/z.txt".
        nextMarker = std::max(lastKey, lastPrefix);
    }
    page.nextMarker = nextMarker;
    // An empty marker is never sent, so a caller that followed it would get the first page again.
    if (page.truncated && page.nextMarker.isEmpty())
        throw Core::CoreFailure(
            QString(s_badReply).arg(QStringLiteral("a truncated page without a marker"), bucket));
    return page;
}

std::optional<S3Object> S3Client::headObject(const QString& bucket, const QString& key) const
{
    const Net::HttpRequest httpRequest = request("HEAD", bucket, key, {});
    QByteArray body;
    const Net::HttpResponse response = Net::HttpClient::send(httpRequest, body);
    // Tested before the general failure check, because a missing object is an ordinary answer here
    // and not an error.
    if (response.status == 404)
        return std::nullopt;
    if (!response.succeeded()) {
        // An answer to HEAD has no body to say why: ask for the key with a listing, whose
        // refusal does (a wrong signature, a missing bucket).
        (void)listObjects(bucket, key, QString(), QString(), 1);
        // Reached only when the listing succeeds, for instance where the account may list the
        // bucket but not read the object. With no body to parse, the code is then the bare status,
        // such as "HTTP 403".
        failWith(response, bucket + u'/' + key);
    }
    S3Object object;
    object.key = key;
    // HEAD sends no bytes to count, so the size comes from the header and is 0 if that is missing.
    object.size = response.header("content-length").toLongLong();
    object.lastModified = httpTime(response.header("last-modified"));
    return object;
}

S3Object S3Client::getObject(const QString& bucket, const QString& key, QIODevice& sink,
                             const std::function<bool()>& keepGoing) const
{
    Net::HttpRequest httpRequest = request("GET", bucket, key, {});
    httpRequest.keepGoing = keepGoing;
    // Replaces the limit for XML replies, which is far too small for objects.
    httpRequest.limits.maxBodyBytes = MAX_OBJECT_BYTES;
    const Net::HttpResponse response = Net::HttpClient::send(httpRequest, sink);
    // The sink may already hold part of the object when a transfer fails, so the caller must
    // discard its content on any exception.
    if (!response.succeeded())
        failWith(response, bucket + u'/' + key);
    S3Object object;
    object.key = key;
    // Counts the bytes received instead of relying on a length header.
    object.size = response.bodyBytes;
    object.lastModified = httpTime(response.header("last-modified"));
    return object;
}

void S3Client::deleteObject(const QString& bucket, const QString& key) const
{
    // S3 also reports success for a key that doesn't exist, so a return means that the key is
    // gone, not that it was there before.
    const Net::HttpRequest httpRequest = request("DELETE", bucket, key, {});
    QByteArray body;
    const Net::HttpResponse response = Net::HttpClient::send(httpRequest, body);
    if (!response.succeeded())
        failWith(response, bucket + u'/' + key);
}

} // namespace Kelvane::S3
