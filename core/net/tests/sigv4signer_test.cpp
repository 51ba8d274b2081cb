#include <core/net/sigv4signer.h>

#include <gtest/gtest.h>

#include <QTimeZone>

namespace Kelvane::Net {
namespace {

// AWS's published example account and request time of its S3 signing examples.
const QString s_keyId = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
const QString s_secret = QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
const QDateTime s_time(QDate(2013, 5, 24), QTime(0, 0), QTimeZone::utc());

SigV4Signer::Request exampleRequest(const QByteArray& path, const SigV4Signer::Pairs& query,
                                    SigV4Signer::Pairs extraHeaders)
{
    SigV4Signer::Request request;
    request.method = "GET";
    request.path = path;
    request.query = query;
    request.payloadHash = SigV4Signer::EMPTY_PAYLOAD_HASH;
    request.headers = {{"Host", "examplebucket.s3.amazonaws.com"},
                       {"x-amz-date", "20130524T000000Z"},
                       {"x-amz-content-sha256", SigV4Signer::EMPTY_PAYLOAD_HASH}};
    request.headers.append(extraHeaders);
    return request;
}

TEST(SigV4Signer, EmptyPayloadHashIsTheHashOfNothing)
{
    EXPECT_EQ(SigV4Signer::sha256Hex(QByteArray()), SigV4Signer::EMPTY_PAYLOAD_HASH);
}

struct PublishedExample
{
    const char* name;
    QByteArray path;
    SigV4Signer::Pairs query;
    SigV4Signer::Pairs extraHeaders;
    QByteArray signedHeaders;
    QByteArray signature;
};

TEST(SigV4Signer, ReproducesThePublishedExampleSignatures)
{
    const PublishedExample examples[] = {
        {"GET object with a range",
         "/test.txt",
         {},
         {{"Range", "bytes=0-9"}},
         "host;range;x-amz-content-sha256;x-amz-date",
         "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"ListObjects with a query",
         "/",
         {{"prefix", "J"}, {"max-keys", "2"}},
         {},
         "host;x-amz-content-sha256;x-amz-date",
         "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7"},
    };
    const SigV4Signer signer(s_keyId, s_secret, QStringLiteral("us-east-1"));
    for (const PublishedExample& example : examples) {
        SCOPED_TRACE(example.name);
        const auto request = exampleRequest(example.path, example.query, example.extraHeaders);
        EXPECT_EQ(signer.signature(request, s_time), example.signature);
        EXPECT_EQ(signer.authorization(request, s_time),
                  "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/"
                  "aws4_request,SignedHeaders="
                      + example.signedHeaders + ",Signature=" + example.signature);
    }
}

TEST(SigV4Signer, CanonicalQueryIsSortedAndEncoded)
{
    const auto request
        = exampleRequest("/bucket/a b/ü", {{"prefix", "a/b c"}, {"delimiter", "/"}}, {});
    const QByteArrayList lines = SigV4Signer::canonicalRequest(request).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "/bucket/a%20b/%C3%BC");
    EXPECT_EQ(lines[2], "delimiter=%2F&prefix=a%2Fb%20c");
}

TEST(SigV4Signer, HeaderValuesAreTrimmedAndNamesLowered)
{
    auto request = exampleRequest("/", {}, {{"X-Custom", "  a   b  "}});
    EXPECT_TRUE(SigV4Signer::canonicalRequest(request).contains("\nx-custom:a b\n"));
    EXPECT_EQ(SigV4Signer::signedHeaders(request), "host;x-amz-content-sha256;x-amz-date;x-custom");
}

} // namespace
} // namespace Kelvane::Net
