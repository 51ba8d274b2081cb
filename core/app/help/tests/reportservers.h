#pragma once

// An HTTPS report server on 127.0.0.1 for the report tests, on a thread of its own: reads
// each posted form whole, keeps it, and answers by path: a success, a refusal, a reply far
// above any cap, or nothing at all.

#include "updateservers.h"

#include <core/ui/problems/problemreport.h>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace Kelvane::AppHelp::Testing {

class ReportServer
{
public:
    /// The paths and what they answer.
    static constexpr const char* RECEIVED = "/received"; // success with the receipt value
    static constexpr const char* THANKS = "/thanks"; // success with a text of its own
    static constexpr const char* REFUSED = "/refused"; // the error markers around a text
    static constexpr const char* FLOOD = "/flood"; // 50 MB of text
    static constexpr const char* SILENT = "/silent"; // reads the form, answers nothing

    static constexpr qint64 FLOOD_BYTES = 50LL * 1024 * 1024;

    ReportServer(const QString& certificate, const QString& key, QByteArray successText,
                 QByteArray refusalText)
        : m_success(std::move(successText))
        , m_refusal(std::move(refusalText))
        , m_tls(certificate, key, [this](QTcpSocket* socket) { accept(socket); })
    { }

    QString url(const char* path) const { return m_tls.url(path); }
    /// The bodies of the complete requests, in order of arrival.
    QList<QByteArray> forms() const
    {
        QMutexLocker lock(&m_mutex);
        return m_forms;
    }
    /// Every decrypted byte received, complete requests or not.
    qint64 receivedBytes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

private:
    struct Connection
    {
        QByteArray buffer;
        bool answered = false;
        qint64 floodLeft = 0;
    };

    void accept(QTcpSocket* socket)
    {
        auto connection = std::make_shared<Connection>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, connection] { read(socket, *connection); });
        QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encryptedBytesWritten,
                         socket, [this, socket, connection] { flood(socket, *connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void read(QTcpSocket* socket, Connection& connection)
    {
        const QByteArray bytes = socket->readAll();
        {
            QMutexLocker lock(&m_mutex);
            m_received += bytes.size();
        }
        if (connection.answered)
            return;
        connection.buffer += bytes;
        const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = connection.buffer.left(headerEnd);
        qint64 length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        const QByteArray body = connection.buffer.mid(headerEnd + 4);
        if (body.size() < length)
            return;
        connection.answered = true;
        {
            QMutexLocker lock(&m_mutex);
            m_forms << body.left(length);
        }
        const QByteArray path = head.split(' ').value(1);
        if (path == SILENT)
            return;
        if (path == FLOOD) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(FLOOD_BYTES) + "\r\nConnection: close\r\n\r\n");
            connection.floodLeft = FLOOD_BYTES;
            flood(socket, connection);
            return;
        }
        QByteArray answer = "<html><body>nothing here</body></html>";
        int status = 404;
        if (path == RECEIVED || path == THANKS) {
            status = 200;
            answer = "<html><body>" + Ui::ProblemReport::SUCCESS_BEGIN.toUtf8()
                + (path == RECEIVED ? Ui::ProblemReport::RECEIPT_VALUE.toUtf8() : m_success)
                + Ui::ProblemReport::SUCCESS_END.toUtf8() + "</body></html>";
        } else if (path == REFUSED) {
            status = 200;
            answer = "<html><body>" + Ui::ProblemReport::ERROR_BEGIN.toUtf8() + m_refusal
                + Ui::ProblemReport::ERROR_END.toUtf8() + "</body></html>";
        }
        socket->write("HTTP/1.1 " + QByteArray::number(status)
                      + " Answer\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n"
                      + answer);
        socket->disconnectFromHost();
    }

    /// Writes the flood a megabyte at a time, as the client takes it.
    static void flood(QTcpSocket* socket, Connection& connection)
    {
        constexpr qint64 piece = 1024 * 1024;
        if (connection.floodLeft <= 0 || socket->bytesToWrite() > piece)
            return;
        const qint64 size = std::min(piece, connection.floodLeft);
        connection.floodLeft -= size;
        socket->write(QByteArray(qsizetype(size), 'x'));
        if (connection.floodLeft == 0)
            socket->disconnectFromHost();
    }

    QByteArray m_success;
    QByteArray m_refusal;
    mutable QMutex m_mutex;
    QList<QByteArray> m_forms; // guarded by m_mutex
    qint64 m_received = 0; // guarded by m_mutex
    TlsServerThread m_tls; // last: its thread ends before the rest goes
};

} // namespace Kelvane::AppHelp::Testing
