#pragma once

// The S3 test server (s3testserver.js over s3rver, installed by scripts/install-deps.sh into
// npm/s3server of the build tree) on 127.0.0.1, for the life of one object. Shared by the
// S3 tests and the remote-file benchmarks.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace Kelvane::Testing {

class S3TestServer
{
public:
    /// A 20-character key id and a 40-character secret, registered with the server.
    static QString keyId() { return QStringLiteral("KELVANETESTKEY000001"); }
    static QString secret() { return QStringLiteral("kelvaneTestSecret/0123456789abcdefghijkl"); }

    /// The folder of the installed server: npm/s3server of the build tree.
    static QString serverFolder()
    {
        QString programFolder = QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        if (!QCoreApplication::instance())
            programFolder = QFileInfo(programFolder).path();
        return QDir::cleanPath(programFolder + QStringLiteral("/../npm/s3server"));
    }

    /// Starts the server with the buckets of the seed (see s3testserver.js). Throws
    /// std::runtime_error, saying what is missing, when it can't start: the tests then fail.
    explicit S3TestServer(const QJsonObject& seed)
    {
        const QString folder = serverFolder();
        if (!QFile::exists(folder + QStringLiteral("/node_modules/s3rver/package.json"))
            || !QFile::exists(folder
                              + QStringLiteral("/node_modules/@smithy/signature-v4/package.json")))
            fail(QStringLiteral("the S3 test server is not installed in ") + folder
                 + QStringLiteral("; run scripts/install-deps.sh"));
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            fail(QStringLiteral("node is not installed"));
        if (!m_folder.isValid())
            fail(QStringLiteral("no temporary folder"));
        const QString seedFile = m_folder.filePath(QStringLiteral("seed.json"));
        QFile file(seedFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(seed).toJson()) < 0)
            fail(QStringLiteral("the seed can't be written"));
        file.close();
        m_log = m_folder.filePath(QStringLiteral("requests.log"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setWorkingDirectory(folder);
        m_process.start(
            node,
            {folder + QStringLiteral("/s3testserver.js"), keyId(), secret(), seedFile, m_log});
        if (!m_process.waitForStarted(10000))
            fail(QStringLiteral("node did not start"));
        QByteArray line;
        while (!line.contains('\n')) {
            if (!m_process.waitForReadyRead(120000))
                fail(QStringLiteral("the S3 test server did not start"));
            line += m_process.readAllStandardOutput();
        }
        if (!line.startsWith("READY "))
            fail(QStringLiteral("the S3 test server said ") + QString::fromUtf8(line));
        m_port = line.mid(6).trimmed().toInt();
    }

    ~S3TestServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    S3TestServer(const S3TestServer&) = delete;
    S3TestServer& operator=(const S3TestServer&) = delete;

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }

    /// The requests that reached the server since the seeding, "METHOD PATH" each.
    QStringList requests() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void clearRequests() const { QFile(m_log).resize(0); }

private:
    [[noreturn]] static void fail(const QString& message)
    {
        throw std::runtime_error(message.toStdString());
    }

    QTemporaryDir m_folder;
    QString m_log;
    QProcess m_process;
    int m_port = 0;
};

} // namespace Kelvane::Testing
