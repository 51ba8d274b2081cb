#include <core/net/curllibrary.h>
#include <core/net/httpclient.h>

#include <tests/support/onworker.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>

namespace Kelvane::Net {
namespace {

struct UnusableLibrary
{
    const char* name;
    const char* fileName;
    const char* reason;
};

class UnusableCurlLibrary : public ::testing::TestWithParam<UnusableLibrary>
{
};

TEST_P(UnusableCurlLibrary, FailsTheRequestWithTheReason)
{
    const Internal::CurlLibrary library(GetParam().fileName);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:9/a.txt?token=secret"));
    const QString caught = Testing::onWorker([&] {
        QByteArray body;
        try {
            Internal::sendThrough(library, request, body);
        } catch (const HttpFailure& failure) {
            EXPECT_EQ(failure.address(), QStringLiteral("http://127.0.0.1:9/a.txt"));
            return failure.reason();
        }
        return QString();
    });
    EXPECT_TRUE(caught.startsWith(QString::fromUtf8(GetParam().reason))) << caught.toStdString();
}

INSTANTIATE_TEST_SUITE_P(HttpClient, UnusableCurlLibrary,
                         ::testing::Values(
                             UnusableLibrary {
                                 "Missing", "libkelvane-absent.so.4",
                                 "the network library libkelvane-absent.so.4 could not be loaded: "
                                 "libkelvane-absent.so.4: cannot open shared object file"},
                             UnusableLibrary {"WithoutCurlsFunctions", "libc.so.6",
                                              "the network library libc.so.6 has no function "
                                              "curl_global_init"}),
                         [](const ::testing::TestParamInfo<UnusableLibrary>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace Kelvane::Net
