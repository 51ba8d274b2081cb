/*
 * Makes keys and certificates with the openssl command and serves HTTPS with them from a
 * background thread. TlsServerThread owns the thread and the listening server and passes each
 * connection to a callback; UpdateServer supplies one that collects the request, counts its path
 * and writes the reply. That callback runs on the server's thread, so the counts are shared with
 * the test under a mutex, while the replies need no lock because they don't change after
 * construction. Declaring the TlsServerThread last also means that the other members exist before
 * the first connection can arrive.
 */
#pragma once

// HTTPS servers of the update tests on 127.0.0.1, each on a thread of its own, answering
// fixed replies by path, with certificates made at test time: a test CA and a server
// certificate that it signed, and a self-signed certificate that no client trusts.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace Kelvane::AppHelp::Testing {

/// Runs openssl with the arguments; throws when it fails.
inline void openssl(const QStringList& arguments)
{
    // waitForFinished is false for a command that can't start as well as for one that passes 60
    // seconds, so both throw like a nonzero exit code.
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error(
            "openssl failed: "
            + QString::fromLocal8Bit(process.readAllStandardError()).toStdString());
}

/// A test CA, a certificate for 127.0.0.1 signed by it, and a self-signed one for
/// 127.0.0.1, in a temporary folder.
class TestCertificates
{
public:
    TestCertificates()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString ext = path("ext.cnf");
        QFile extFile(ext);
        if (!extFile.open(QIODevice::WriteOnly))
            throw std::runtime_error("no extension file");
        // Clients match an address against this extension and not against the common name. The
        // signing step below reads it from the file.
        extFile.write("subjectAltName=IP:127.0.0.1\n");
        extFile.close();
        // The CA comes first because the signing step needs its certificate and key. Here and
        // below, -nodes leaves the key without a passphrase, so that no step has to ask for one.
        openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                 path("ca.key"), QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                 QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=Kelvane test CA")});
        openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), serverKey(),
                 QStringLiteral("-out"), path("server.csr"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1")});
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                 path("server.csr"), QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"),
                 path("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                 serverCertificate(), QStringLiteral("-days"), QStringLiteral("1"),
                 QStringLiteral("-extfile"), ext});
        // Names the same address as the server certificate, so what sets it apart for a client is
        // that no CA vouches for it.
        openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                 selfSignedKey(), QStringLiteral("-out"), selfSignedCertificate(),
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1")});
    }

    QString caFile() const { return path("ca.pem"); }
    QString serverCertificate() const { return path("server.pem"); }
    QString serverKey() const { return path("server.key"); }
    QString selfSignedCertificate() const { return path("self.pem"); }
    QString selfSignedKey() const { return path("self.key"); }

private:
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // Removes the folder when it goes, so the paths handed out are good only while this object
    // lives.
    QTemporaryDir m_folder;
};

/// An HTTPS server on 127.0.0.1 with the given certificate and key, on a thread of its own,
/// which hands every new connection to `accept` on that thread. Its destruction ends the
/// thread: its owner declares it after everything `accept` uses.
class TlsServerThread
{
public:
    TlsServerThread(const QString& certificate, const QString& key,
                    std::function<void(QTcpSocket*)> accept)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate::fromPath(certificate).value(0));
        QFile keyFile(key);
        if (!keyFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("the test key can't be read");
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

        m_server = new QSslServer;
        m_server->setSslConfiguration(configuration);
        // The server has no parent, which moveToThread requires. From here on it is used on its
        // own thread, where it is also deleted once that thread's loop ends.
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        // The thread must be running by now: the blocking call waits for its event loop to run the
        // function, and with no loop it would wait forever. The wait also means that m_port is set
        // when the constructor goes on.
        QMetaObject::invokeMethod(
            m_server,
            [this, accept = std::move(accept)] {
                QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server,
                                 [this, accept] {
                                     // One signal can find several connections waiting, so the
                                     // queue is emptied until it gives null.
                                     while (QTcpSocket* socket = m_server->nextPendingConnection())
                                         accept(socket);
                                 });
                // Port 0 lets the system pick a free one, so several servers can run at once.
                // serverPort gives 0 when listen fails.
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        if (m_port == 0)
            throw std::runtime_error("the test HTTPS server can't listen");
    }

    ~TlsServerThread()
    {
        // quit ends the event loop and wait blocks until the thread is done, so no callback runs
        // after this.
        m_thread.quit();
        m_thread.wait();
    }

    QString url(const char* path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path));
    }

private:
    QThread m_thread;
    QSslServer* m_server = nullptr;
    std::atomic<int> m_port = 0;
};

/// One fixed reply.
struct Reply
{
    int status = 200;
    QByteArray type = "text/html; charset=utf-8";
    QByteArray body;
};

/// An HTTPS server with fixed replies by path (404 for others); counts the requests.
class UpdateServer
{
public:
    UpdateServer(const QString& certificate, const QString& key, QMap<QByteArray, Reply> replies)
        : m_replies(std::move(replies))
        , m_tls(certificate, key, [this](QTcpSocket* socket) { accept(socket); })
    { }

    QString url(const char* path) const { return m_tls.url(path); }
    int hits(const QByteArray& path) const
    {
        QMutexLocker lock(&m_mutex);
        // value gives 0 for a path that was never asked for and adds no entry.
        return m_hits.value(path);
    }
    int totalHits() const
    {
        QMutexLocker lock(&m_mutex);
        int total = 0;
        for (int each : m_hits)
            total += each;
        return total;
    }

private:
    void accept(QTcpSocket* socket)
    {
        // Belongs to one connection and lives as long as the handler below that shares it, thus as
        // long as the socket.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request can arrive in pieces. The blank line ends its headers, and nothing is
            // answered before it.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // Splitting "GET /newer HTTP/1.1" at the spaces gives the path as the second part.
            const QByteArray path = buffer->split(' ').value(1);
            {
                QMutexLocker lock(&m_mutex);
                ++m_hits[path];
            }
            const Reply reply = m_replies.value(path, Reply {404, "text/html", "<p>not here</p>"});
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status)
                          + " Something\r\nContent-Type: " + reply.type
                          + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                          + "\r\nConnection: close\r\n\r\n" + reply.body);
            // Bytes still waiting are sent before the connection closes.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QMap<QByteArray, Reply> m_replies;
    mutable QMutex m_mutex;
    QMap<QByteArray, int> m_hits; // guarded by m_mutex
    TlsServerThread m_tls; // last: its thread ends before the rest goes
};

} // namespace Kelvane::AppHelp::Testing
