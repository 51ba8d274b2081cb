#include "sigv4signer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace Kelvane::Net {

const QByteArray SigV4Signer::EMPTY_PAYLOAD_HASH(
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QByteArray SigV4Signer::ALGORITHM("AWS4-HMAC-SHA256");

namespace {

const QByteArray s_terminator("aws4_request");

// A header value as it is signed: outer blanks dropped, inner runs of blanks made one.
QByteArray trimmedValue(const QByteArray& value)
{
    return value.simplified();
}

SigV4Signer::Pairs canonicalHeaders(const SigV4Signer::Request& request)
{
    SigV4Signer::Pairs headers;
    headers.reserve(request.headers.size());
    for (const auto& [name, value] : request.headers)
        headers.append({name.toLower(), trimmedValue(value)});
    std::stable_sort(headers.begin(), headers.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    return headers;
}

} // namespace

SigV4Signer::SigV4Signer(const QString& accessKeyId, const QString& secret, const QString& region,
                         const QString& service)
    : m_accessKeyId(accessKeyId)
    , m_secret(secret.toUtf8())
    , m_region(region)
    , m_service(service)
{ }

SigV4Signer::~SigV4Signer()
{
    if (!m_secret.isEmpty())
        OPENSSL_cleanse(m_secret.data(), size_t(m_secret.size()));
}

QByteArray SigV4Signer::amzDate(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray SigV4Signer::uriEncode(const QByteArray& bytes, bool keepSlash)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
            || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' || u == '~'
            || (keepSlash && u == '/');
        if (unreserved) {
            out.append(c);
        } else {
            out.append('%');
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xF]);
        }
    }
    return out;
}

QByteArray SigV4Signer::sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray SigV4Signer::hmacSha256(const QByteArray& key, const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), digest,
         &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

QByteArray SigV4Signer::signedHeaders(const Request& request)
{
    QByteArrayList names;
    for (const auto& header : canonicalHeaders(request))
        names.append(header.first);
    return names.join(';');
}

QByteArray SigV4Signer::canonicalRequest(const Request& request)
{
    Pairs query;
    query.reserve(request.query.size());
    for (const auto& [name, value] : request.query)
        query.append({uriEncode(name, false), uriEncode(value, false)});
    std::sort(query.begin(), query.end());
    QByteArrayList queryParts;
    for (const auto& [name, value] : query)
        queryParts.append(name + '=' + value);

    QByteArray headerBlock;
    for (const auto& [name, value] : canonicalHeaders(request))
        headerBlock += name + ':' + value + '\n';

    const QByteArray path = request.path.isEmpty() ? QByteArray("/") : request.path;
    return request.method + '\n' + uriEncode(path, true) + '\n' + queryParts.join('&') + '\n'
        + headerBlock + '\n' + signedHeaders(request) + '\n' + request.payloadHash;
}

QByteArray SigV4Signer::scope(const QDateTime& time) const
{
    return amzDate(time).left(8) + '/' + m_region.toUtf8() + '/' + m_service.toUtf8() + '/'
        + s_terminator;
}

QByteArray SigV4Signer::stringToSign(const Request& request, const QDateTime& time) const
{
    return ALGORITHM + '\n' + amzDate(time) + '\n' + scope(time) + '\n'
        + sha256Hex(canonicalRequest(request));
}

QByteArray SigV4Signer::signature(const Request& request, const QDateTime& time) const
{
    QByteArray seed = "AWS4" + m_secret;
    QByteArray key = hmacSha256(seed, amzDate(time).left(8));
    OPENSSL_cleanse(seed.data(), size_t(seed.size()));
    key = hmacSha256(key, m_region.toUtf8());
    key = hmacSha256(key, m_service.toUtf8());
    key = hmacSha256(key, s_terminator);
    const QByteArray result = hmacSha256(key, stringToSign(request, time)).toHex();
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return result;
}

QByteArray SigV4Signer::authorization(const Request& request, const QDateTime& time) const
{
    return ALGORITHM + " Credential=" + m_accessKeyId.toUtf8() + '/' + scope(time)
        + ",SignedHeaders=" + signedHeaders(request) + ",Signature=" + signature(request, time);
}

} // namespace Kelvane::Net
