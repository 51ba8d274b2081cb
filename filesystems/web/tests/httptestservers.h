/*
 * Answers HTTP requests with canned replies, so that tests can run a client against known bodies,
 * slow or stuck transfers, redirects and certificates. In the plain server an acceptor thread
 * starts one thread per connection, which reads the request header, counts the path and writes the
 * reply with blocking calls. The TLS server instead handles its sockets through signals in the
 * event loop of one thread. Both constructors return only when the port is listening, so url() can
 * be used at once, and both destructors wait for their threads before the members go.
 */
#pragma once

// Servers of the web tests on 127.0.0.1: a plain HTTP server on its own threads with a few
// fixed answers, and an HTTPS server (QSslServer) on a thread of its own with a certificate
// made for the test.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kelvane::Testing {

/// Answers by path: /a.txt (a short text), /missing (404), /stall (10 of 100 bytes, then
/// nothing), /drip (2 bytes every half second for 30 seconds), /trickle (of a 1 GiB body, 4
/// bytes every 100 ms for 60 seconds, until the client goes), /slow-later (TEXT the first
/// time, then as /trickle), /big (2 MB), /pattern (patternBody()
/// in pieces of odd sizes), /to-a (302 to /a.txt), /to-file (302 to a file: address), /loop (302 to
/// itself).
class PlainHttpServer
{
public:
    static constexpr const char* TEXT = "hello web\n";

    /// A little over 2 MB of bytes in which a piece shifted, repeated or lost shows.
    static QByteArray patternBody()
    {
        QByteArray body(2 * 1024 * 1024 + 123, Qt::Uninitialized);
        // Each run of 251 bytes steps by 7 modulo 251, and i / 251 makes each run start one higher
        // than the last: byte 0 is 0, byte 1 is 7, byte 251 is 1. Without that second term the
        // runs would be identical, and a shift by 251 bytes would not show. The whole pattern
        // repeats only after 251 * 251 = 63001 bytes.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 7 + i / 251) % 251);
        return body;
    }

    PlainHttpServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port lets the system choose a free one, so servers can run side by side;
        // getsockname then tells which it was.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_socket, 16) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the test HTTP server can't listen");
        m_port = ntohs(address.sin_port);
        // The thread starts last, when the socket listens and m_port is set, so it needs no lock
        // for either.
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~PlainHttpServer()
    {
        // The flag goes up first so that the slow answers leave their loops at the next check,
        // about 100 ms later at most. The shutdown then wakes the acceptor out of its blocking
        // accept4, which a close alone would not do on Linux.
        m_stopping = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        // Once the acceptor has ended nothing adds to m_connections, so the loop below can go
        // without the lock. Holding it there would deadlock, because each connection thread takes
        // m_mutex to finish its counting.
        m_acceptor.join();
        for (std::thread& thread : m_connections)
            thread.join();
    }

    QString url(const char* path) const
    {
        // The path is put in last, so a percent escape in it, such as %20, is not taken for a
        // place marker by a later arg.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path));
    }
    // Requests whose header arrived in full for that path, without its query; 0 for a path never
    // asked for. The count goes up before the answer is sent, so a client that has its answer
    // finds its request counted.
    int hits(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_hits.find(path);
        return found == m_hits.end() ? 0 : found->second;
    }
    /// The connections of that path still open.
    int open(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_open.find(path);
        return found == m_open.end() ? 0 : found->second;
    }

private:
    void acceptLoop()
    {
        for (;;) {
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            // The shutdown in the destructor ends the loop this way.
            if (connection < 0)
                return;
            // The new thread may reach its own counting at once; it then waits until the vector
            // has been changed.
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, connection] { serve(connection); });
        }
    }

    // Sends the bytes in as many calls as it takes, since send may accept only part of them. False
    // means that the connection no longer takes data, which /trickle uses to notice that the
    // client went.
    static bool sendAll(int connection, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written
                = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += size_t(written);
        }
        return true;
    }

    void serve(int connection)
    {
        std::string request;
        char buffer[4096];
        // A header may come in several pieces, so reading goes on until the blank line that ends
        // it. A client that leaves before that is neither counted nor answered.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                ::close(connection);
                return;
            }
            request.append(buffer, size_t(got));
        }
        // The path lies between the first two spaces: "GET /a.txt?x=1 HTTP/1.1" gives
        // "/a.txt?x=1", and the cut at the question mark leaves "/a.txt". With no question mark,
        // find gives npos and the whole path stays.
        const size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        path = path.substr(0, path.find('?'));
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            // Counting and testing under one lock lets exactly one of several simultaneous
            // requests be the first.
            first = ++m_hits[path] == 1;
            ++m_open[path];
        }
        // Only the answer is swapped for /slow-later; both counts stay under the path the client
        // asked for. The lock is not held here, as an answer can last a minute.
        answer(connection, path == "/slow-later" ? (first ? "/a.txt" : "/trickle") : path);
        ::close(connection);
        // The count falls after the close, so a client can see the end of the connection a moment
        // before open() shows it.
        std::lock_guard lock(m_mutex);
        --m_open[path];
    }

    void answer(int connection, const std::string& path)
    {
        const std::string text = TEXT;
        if (path == "/a.txt") {
            sendAll(connection,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size())
                        + "\r\nConnection: close\r\n\r\n" + text);
        } else if (path == "/stall") {
            sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            // Holds the connection open for up to 300 * 100 ms = 30 seconds, so the client sees
            // silence and not an early end.
            for (int i = 0; i < 300 && !m_stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else if (path == "/drip") {
            sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
            for (int i = 0; i < 60 && !m_stopping; ++i) {
                sendAll(connection, "dd");
                // The half second is cut into five waits so that a stopping server is noticed
                // within 100 ms. All 60 rounds send 120 of the 1000 bytes promised.
                for (int wait = 0; wait < 5 && !m_stopping; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } else if (path == "/trickle") {
            bool going
                = sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            // At most 600 * 4 = 2400 bytes go out, so the body never completes. A failed send ends
            // the loop early, which lets open() drop soon after the client leaves.
            for (int i = 0; i < 600 && going && !m_stopping; ++i) {
                going = sendAll(connection, "tttt");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } else if (path == "/big") {
            const std::string chunk(64 * 1024, 'b');
            // The length is 32 * 65536 = 2097152 bytes, matching the 32 rounds of the loop below.
            sendAll(connection,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(32 * chunk.size())
                        + "\r\nConnection: close\r\n\r\n");
            for (int i = 0; i < 32 && !m_stopping; ++i)
                sendAll(connection, chunk);
        } else if (path == "/pattern") {
            const QByteArray body = patternBody();
            sendAll(connection,
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size())
                        + "\r\nConnection: close\r\n\r\n");
            // The pieces run 1000, 3001, 9004, 27013, 81040, 43139 and so on; the added 1 keeps a
            // piece from being empty, which would stall the loop. sent must grow by the old piece
            // before the next one is worked out. mid cuts the last piece at the end of the body.
            for (qsizetype sent = 0, piece = 1000; sent < body.size() && !m_stopping;
                 sent += piece, piece = piece * 3 % 99991 + 1)
                sendAll(connection, body.mid(sent, piece).toStdString());
        } else if (path == "/to-a" || path == "/to-file" || path == "/loop") {
            const std::string target = path == "/to-a" ? "/a.txt"
                : path == "/to-file"                   ? "file:///etc/hostname"
                                                       : "/loop";
            sendAll(connection,
                    "HTTP/1.1 302 Found\r\nLocation: " + target
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            sendAll(connection,
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: "
                    "close\r\n\r\nnope");
        }
    }

    int m_socket = -1;
    int m_port = 0;
    // Set by the destructor and read by the connection threads without the mutex.
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connections; // guarded by m_mutex until the acceptor ends
    std::map<std::string, int> m_hits; // guarded by m_mutex
    std::map<std::string, int> m_open; // guarded by m_mutex
};

/// An HTTPS server that answers every request with TEXT (or, given `redirectTo`, with a
/// redirect there), on a thread of its own, with a self-signed certificate for the given
/// subject alternative name ("IP:127.0.0.1", "DNS:other.example") made by the openssl
/// program.
class TlsHttpServer
{
public:
    static constexpr const char* TEXT = "hello tls\n";

    // Returns when the server is listening, and throws when the certificate, the key or the port
    // can't be had. It waits up to 60 seconds for the openssl program, which must be on the search
    // path.
    explicit TlsHttpServer(const QString& subjectAltName, const QByteArray& redirectTo = {})
        : m_redirectTo(redirectTo)
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             keyFile(), QStringLiteral("-out"), certificateFile(), QStringLiteral("-days"),
             QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=kelvane test"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + subjectAltName});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate");

        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // value(0) gives a null certificate, not a failed index, when the file holds none.
        configuration.setLocalCertificate(QSslCertificate::fromPath(certificateFile()).value(0));
        QFile key(keyFile());
        if (!key.open(QIODevice::ReadOnly))
            throw std::runtime_error("the test key can't be read");
        // The key was written without a passphrase (-nodes), so none is passed here.
        configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        // The server asks the client for no certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);

        m_server = new QSslServer;
        m_server->setSslConfiguration(configuration);
        // The server has no parent, which moveToThread requires, and is moved before the thread
        // starts. From then on it is used in that thread, and its deletion is queued there too
        // when the thread finishes.
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        // Listening has to happen in the server's own thread, whose event loop then delivers the
        // connections. The blocking call makes the constructor wait, so m_port is final when it is
        // tested below; a failed listen leaves it 0.
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server,
                                 [this] { accept(); });
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        if (m_port == 0)
            throw std::runtime_error("the test HTTPS server can't listen");
    }

    ~TlsHttpServer()
    {
        // The thread must be over before the members go, because the handlers running in it use
        // m_redirectTo and m_server.
        m_thread.quit();
        m_thread.wait();
    }

    QString url(const char* path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(path));
    }
    /// The certificate, to be trusted by the client.
    QString certificateFile() const { return m_folder.filePath(QStringLiteral("cert.pem")); }

private:
    QString keyFile() const { return m_folder.filePath(QStringLiteral("key.pem")); }

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied until it
        // gives null.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // Each connection has its own buffer, shared with the handler and freed when the
            // socket, and the handler with it, is deleted.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // The header is not complete yet; the next readyRead adds to the same buffer.
                if (!buffer->contains("\r\n\r\n"))
                    return;
                if (!m_redirectTo.isEmpty()) {
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_redirectTo
                                  + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                const QByteArray text(TEXT);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: "
                              + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n"
                              + text);
                // The socket closes only after the bytes still waiting have been written, so the
                // reply is not cut short.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    const QByteArray m_redirectTo;
    QTemporaryDir m_folder;
    QThread m_thread;
    QSslServer* m_server = nullptr;
    // Written in the server's thread and read by the thread that calls url().
    std::atomic<int> m_port = 0;
};

} // namespace Kelvane::Testing
