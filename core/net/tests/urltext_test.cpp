#include <core/net/urltext.h>

#include <gtest/gtest.h>

#include <QUrl>

namespace Kelvane::Net {
namespace {

TEST(UrlText, MessagesLoseUserInfoQueryAndFragment)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"https://user:pw@host.example/a/b.txt?token=secret#top", "https://host.example/a/b.txt"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        {"https://host.example/", "https://host.example/"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(UrlText::forMessage(QString::fromUtf8(item.text)), QString::fromUtf8(item.shown));
        EXPECT_EQ(UrlText::forMessage(QUrl(QString::fromUtf8(item.text))),
                  QString::fromUtf8(item.shown));
    }
}

TEST(UrlText, LoopbackHosts)
{
    for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "[::1]", "localhost"})
        EXPECT_TRUE(UrlText::isLoopback(QString::fromLatin1(host))) << host;
    for (const char* host : {"10.0.0.1", "example.com", "::2", "128.0.0.1", ""})
        EXPECT_FALSE(UrlText::isLoopback(QString::fromLatin1(host))) << host;
}

} // namespace
} // namespace Kelvane::Net
