#include "httptestservers.h"

#include <core/net/httpclient.h>
#include <filesystems/web/webfilesystemtype.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/streamentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <future>

namespace Kelvane::Web {
namespace {

using Testing::PlainHttpServer;
using Testing::TlsHttpServer;

template<class Function>
auto onWorker(Function&& function)
{
    return std::async(std::launch::async, std::forward<Function>(function)).get();
}

// The message of the download failure inside the CoreFailure that a call threw.
template<class Function>
QString downloadFailure(Function&& function)
{
    try {
        onWorker(std::forward<Function>(function));
    } catch (const Core::CoreFailure& failure) {
        try {
            if (failure.cause())
                std::rethrow_exception(failure.cause());
        } catch (const WebDownloadFailure& download) {
            return QString::fromStdString(download.what());
        } catch (...) { }
        return QStringLiteral("not a download failure: ") + failure.message();
    }
    return QStringLiteral("no failure");
}

qsizetype tempFileCount()
{
    return QDir(Core::FileResolver::instance().tempFolder().folder()).entryList(QDir::Files).size();
}

class WebFileSystemTest : public ::testing::Test
{
protected:
    std::shared_ptr<Core::FileEntry> stat(const QString& address)
    {
        return onWorker([&] { return m_type.stat(address, Core::NoProgress::instance()); });
    }
    std::shared_ptr<Core::StreamEntry> read(const QString& address)
    {
        return onWorker([&] { return m_type.content(address, Core::NoProgress::instance()); });
    }

    PlainHttpServer m_server;
    WebFileSystemType m_type;
};

TEST_F(WebFileSystemTest, StatDownloadsOnceAndReadsDownloadEachTime)
{
    const QString address = m_server.url("/a.txt");
    const auto first = stat(address);
    EXPECT_EQ(first->size(), qint64(strlen(PlainHttpServer::TEXT)));
    EXPECT_FALSE(first->isFolder());
    EXPECT_FALSE(first->isWritable());
    const auto second = stat(address);
    EXPECT_EQ(m_server.hits("/a.txt"), 1);
    EXPECT_EQ(second->size(), first->size());
    EXPECT_GE(second->time(), first->time());

    const auto one = read(address);
    const auto two = read(address);
    EXPECT_EQ(m_server.hits("/a.txt"), 3);
    ASSERT_TRUE(one->localFile() && two->localFile());
    EXPECT_NE(one->localFile()->path(), two->localFile()->path());
    EXPECT_EQ(two->openInput()->readAll(), QByteArray(PlainHttpServer::TEXT));
    EXPECT_EQ(m_type.timeOf(address), two->time());
}

TEST_F(WebFileSystemTest, ALargeBodyArrivesWholeInItsTemporaryFile)
{
    const QByteArray expected = PlainHttpServer::patternBody();
    const auto content = read(m_server.url("/pattern"));
    ASSERT_TRUE(content->localFile());
    EXPECT_EQ(content->localFile()->length(), expected.size());
    EXPECT_TRUE(content->openInput()->readAll() == expected); // no 2 MB dump on a failure
    EXPECT_EQ(m_type.sizeOf(m_server.url("/pattern"), Core::NoProgress::instance()),
              expected.size());
}

// A device with room for a given number of bytes, like a disk that fills up.
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray written;

protected:
    qint64 readData(char* /*data*/, qint64 /*length*/) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length > m_room - written.size())
            return -1;
        written.append(data, length);
        return length;
    }

private:
    qint64 m_room;
};

TEST_F(WebFileSystemTest, AWriteThatFailsFailsTheTransfer)
{
    const QByteArray expected = PlainHttpServer::patternBody();
    const qint64 rooms[] = {300 * 1024, expected.size() - 1, expected.size()};
    for (const qint64 room : rooms) {
        SCOPED_TRACE(room);
        LimitedDevice device(room);
        Net::HttpRequest request;
        request.url = QUrl(m_server.url("/pattern"));
        const bool fits = room >= expected.size();
        try {
            const Net::HttpResponse response
                = onWorker([&] { return Net::HttpClient::send(request, device); });
            EXPECT_TRUE(fits) << "no failure";
            EXPECT_EQ(response.bodyBytes, expected.size());
            EXPECT_TRUE(device.written == expected);
        } catch (const Net::HttpFailure& failure) {
            EXPECT_FALSE(fits) << failure.message().toStdString();
            EXPECT_TRUE(failure.reason().contains(QLatin1String("could not be stored")))
                << failure.reason().toStdString();
        }
    }
}

TEST_F(WebFileSystemTest, AnErrorStatusFailsNamingTheAddressWithoutSecrets)
{
    const QString address
        = m_server.url("/missing")
              .replace(QLatin1String("http://"), QLatin1String("http://user:password@"))
        + QStringLiteral("?token=secret");
    const qsizetype before = tempFileCount();
    const QString message = downloadFailure([&] { return stat(address); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE + m_server.url("/missing")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("404"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("password")));
    EXPECT_FALSE(message.contains(QLatin1String("secret")));
    EXPECT_EQ(tempFileCount(), before);
}

TEST_F(WebFileSystemTest, RefusedAddressesAndRedirects)
{
    const struct
    {
        QString address;
        const char* cause;
    } cases[] = {
        {QStringLiteral("ftp://127.0.0.1/a.txt"), "http and https"},
        {m_server.url("/to-file"), "file"},
        {m_server.url("/loop"), "redirect"},
        {QStringLiteral("not an address"), "http and https"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.address.toStdString());
        const QString message = downloadFailure([&] { return read(item.address); });
        EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(item.cause), Qt::CaseInsensitive))
            << message.toStdString();
    }
    EXPECT_EQ(read(m_server.url("/to-a"))->openInput()->readAll(),
              QByteArray(PlainHttpServer::TEXT));
}

TEST_F(WebFileSystemTest, AStalledServerFailsWithinTheTimeOut)
{
    Net::HttpLimits limits;
    limits.stallSeconds = 2;
    limits.maxRedirects = 5;
    m_type.setLimits(limits);
    QElapsedTimer timer;
    timer.start();
    const QString message = downloadFailure([&] { return read(m_server.url("/stall")); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE)) << message.toStdString();
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(WebFileSystemTest, ATrickleBelowTheStallLimitFailsNamingTheAddress)
{
    // 4 bytes a second against a limit of 1 KiB in 2 seconds.
    Net::HttpLimits limits;
    limits.stallSeconds = 2;
    limits.stallBytes = 1024;
    m_type.setLimits(limits);
    QElapsedTimer timer;
    timer.start();
    const QString message = downloadFailure([&] { return read(m_server.url("/drip")); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE + m_server.url("/drip")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("less than 1024 bytes arrived in 2 seconds")))
        << message.toStdString();
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(WebFileSystemTest, ADownloadBelowTheLeastMeanRateIsGivenUpSayingSo)
{
    // 40 bytes a second passes the stall check (1 KiB in 30 s) but not the mean-rate floor.
    Net::HttpLimits limits;
    limits.meanRateGraceSeconds = 2;
    limits.minMeanBytesPerSecond = 1024;
    m_type.setLimits(limits);
    QElapsedTimer timer;
    timer.start();
    const QString message = downloadFailure([&] { return read(m_server.url("/trickle")); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE + m_server.url("/trickle")))
        << message.toStdString();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("arrived at \\d+ bytes/s, below the least of 1024; given up"))
                    .match(message)
                    .hasMatch())
        << message.toStdString();
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST_F(WebFileSystemTest, AnOversizeBodyFailsAndLeavesNoTemporaryFile)
{
    Net::HttpLimits limits;
    limits.maxBodyBytes = 1024 * 1024;
    m_type.setLimits(limits);
    const qsizetype before = tempFileCount();
    const QString message = downloadFailure([&] { return read(m_server.url("/big")); });
    EXPECT_TRUE(message.contains(QLatin1String("limit"))) << message.toStdString();
    EXPECT_EQ(tempFileCount(), before);
    EXPECT_THROW(m_type.sizeOf(m_server.url("/big"), Core::NoProgress::instance()),
                 Core::CoreFailure); // nothing recorded; and on this thread nothing is sent
}

TEST_F(WebFileSystemTest, NothingListsAndNothingRunsOnTheUiThread)
{
    EXPECT_THROW(m_type.listing(m_server.url("/"), Core::NoProgress::instance()),
                 Core::IllegalArgument);
    EXPECT_FALSE(m_type.canList());
    EXPECT_THROW(m_type.content(m_server.url("/a.txt"), Core::NoProgress::instance()),
                 Core::CoreFailure);
    EXPECT_EQ(m_server.hits("/a.txt"), 0);
}

TEST(WebFileSystemTls, ATrustedCertificateForTheHostIsAccepted)
{
    TlsHttpServer server(QStringLiteral("IP:127.0.0.1"));
    WebFileSystemType type;
    type.setTrustedCertificates(server.certificateFile());
    const auto content = onWorker(
        [&] { return type.content(server.url("/a.txt"), Core::NoProgress::instance()); });
    EXPECT_EQ(content->openInput()->readAll(), QByteArray(TlsHttpServer::TEXT));
}

TEST(WebFileSystemTls, ARedirectToPlainHttpIsRefused)
{
    PlainHttpServer plain;
    TlsHttpServer server(QStringLiteral("IP:127.0.0.1"), plain.url("/a.txt").toUtf8());
    WebFileSystemType type;
    type.setTrustedCertificates(server.certificateFile());
    const QString message = downloadFailure(
        [&] { return type.content(server.url("/a.txt"), Core::NoProgress::instance()); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE + server.url("/a.txt")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("never redirected"))) << message.toStdString();
    EXPECT_EQ(plain.hits("/a.txt"), 0);
}

TEST(WebFileSystemTls, ACertificateForAnotherHostFails)
{
    TlsHttpServer server(QStringLiteral("DNS:other.example"));
    WebFileSystemType type;
    type.setTrustedCertificates(server.certificateFile());
    const QString message = downloadFailure(
        [&] { return type.content(server.url("/a.txt"), Core::NoProgress::instance()); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE)) << message.toStdString();
}

TEST(WebFileSystemTls, AnUntrustedCertificateFails)
{
    TlsHttpServer server(QStringLiteral("IP:127.0.0.1"));
    WebFileSystemType type;
    const QString message = downloadFailure(
        [&] { return type.content(server.url("/a.txt"), Core::NoProgress::instance()); });
    EXPECT_TRUE(message.startsWith(WebFileSystemType::DOWNLOAD_FAILURE)) << message.toStdString();
}

} // namespace
} // namespace Kelvane::Web
