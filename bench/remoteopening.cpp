// How long Kelvane-desktop takes from the user's choice to a painted text comparison of an S3
// object (from the S3 test server, behind its signature check) and a local file of the same
// size, and how long its window waits meanwhile. The object is as large as the text differ
// takes (just under 1,000,000 bytes; a larger one goes to the differ choice and is compared
// byte for byte), unless BYTES says otherwise. The probe library plays the user: it picks
// "Compare with options..." in the Tallylist's menu and presses Compare; it reports the time
// of that press, the first paint of both text panes, and the longest lateness of a 10 ms
// timer from the press to the paint. Prints each run and the medians; targets: painted
// within 1 s, no wait over 50 ms.
//
//     remoteopening [RUNS] [BYTES]
//
// Needs the S3 test server (scripts/install-deps.sh) and the program's build tree.

#include <filesystems/s3/tests/s3testserver.h>

#include <core/app/filelists.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/services/vfs/fileitem.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Kelvane;

namespace {

const QString s_password = QStringLiteral("bench password");

QByteArray bigText(bool local, qint64 bytes)
{
    QByteArray text;
    for (int i = 0; text.size() < bytes - 100; ++i) {
        text += "line " + QByteArray::number(i) + " of the object, with some words to compare";
        if (local && i % 5000 == 7)
            text += " changed";
        text += '\n';
    }
    return text;
}

QString built(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qint64 bytes = argc > 2 ? std::atoll(argv[2]) : 990000;
    const QByteArray object = bigText(false, bytes);
    std::unique_ptr<Testing::S3TestServer> server;
    try {
        server = std::make_unique<Testing::S3TestServer>(QJsonObject {
            {QStringLiteral("buckets"),
             QJsonArray {QJsonObject {
                 {QStringLiteral("name"), QStringLiteral("bucket")},
                 {QStringLiteral("objects"),
                  QJsonObject {{QStringLiteral("big.txt"), QString::fromUtf8(object)}}}}}}});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    QTemporaryDir home;
    QTemporaryDir files;
    const QString data = home.filePath(QStringLiteral(".kelvane"));
    const QStringList folders {data, data + QStringLiteral("/bundles"),
                               data + QStringLiteral("/bundles/kelvane.core"),
                               data + QStringLiteral("/bundles/kelvane.s3")};
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    {
        S3::S3Settings settings;
        settings.bindFile(data + QStringLiteral("/bundles/kelvane.s3/s3.settings"));
        settings.table().putValue(S3::S3Settings::ACCESS_KEY_ID_KEY,
                                  Testing::S3TestServer::keyId());
        settings.table().putValue(S3::S3Settings::ENDPOINT_KEY, server->endpoint());
        if (!settings.storeSettings())
            return 1;
        Settings::SecureStore store(data + QStringLiteral("/bundles/kelvane.core/")
                                    + Settings::SecureStore::FILE_NAME);
        if (!store.setPassword(s_password)
            || !store.putSecret(S3::S3SecretSource::storeKey(Testing::S3TestServer::keyId()),
                                Testing::S3TestServer::secret()))
            return 1;
        const QString local = files.filePath(QStringLiteral("big.txt"));
        QFile file(local);
        if (!file.open(QIODevice::WriteOnly) || file.write(bigText(true, bytes)) < 0)
            return 1;
        file.close();
        App::FileListStore lists(data + QStringLiteral("/bundles/kelvane.core/")
                                 + App::FileListStore::FILE_NAME);
        lists.tallylist().addItems(
            {Core::FileItem(Core::ItemPath(QStringLiteral("s3|bucket/big.txt"))),
             Core::FileItem(Tree::LocalFileSystemType::localItemPath(local))},
            false);
        if (!lists.save())
            return 1;
    }

    std::vector<double> painted;
    std::vector<double> stalls;
    const QRegularExpression chose(QStringLiteral("^probe: chose (\\d+)$"));
    const QRegularExpression paint(QStringLiteral("^probe: painted (\\d+)$"));
    const QRegularExpression stall(QStringLiteral("^probe: longest stall (\\d+) ms$"));
    for (int run = 0; run < runs; ++run) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           built(QStringLiteral("lib/libKelvaneTestAppProbe.so")));
        for (const char* setting :
             {"KELVANE_PROBE_PASSWORD=bench password", "KELVANE_PROBE_KEYS_MS=300",
              "KELVANE_PROBE_TALLY_MS=1500", "KELVANE_PROBE_ENTRY=Compare with options",
              "KELVANE_PROBE_BUTTON=Compare", "KELVANE_PROBE_DIFFER=Text",
              "KELVANE_PROBE_PAINTED=1", "KELVANE_PROBE_EXIT_ON_PAINT=1",
              "KELVANE_PROBE_LIST_MS=8000", "KELVANE_PROBE_PANES=1",
              "KELVANE_PROBE_CLOSE_MS=20000"}) {
            const QString text = QString::fromLatin1(setting);
            environment.insert(text.section(u'=', 0, 0), text.section(u'=', 1));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(built(QStringLiteral("bin/Kelvane-desktop")),
                      {QStringLiteral("--Just Start")});
        if (!process.waitForFinished(60000))
            process.kill();
        process.waitForFinished();
        qint64 choseAt = -1;
        qint64 paintedAt = -1;
        qint64 longest = -1;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        for (const QString& line : err.split(u'\n')) {
            if (const auto match = chose.match(line); match.hasMatch())
                choseAt = match.captured(1).toLongLong();
            if (const auto match = paint.match(line); match.hasMatch())
                paintedAt = match.captured(1).toLongLong();
            if (const auto match = stall.match(line); match.hasMatch())
                longest = match.captured(1).toLongLong();
        }
        if (choseAt < 0 || paintedAt < 0) {
            std::printf("run %d: not painted; the program said:\n%s\n", run + 1,
                        qPrintable(err.right(3000)));
            continue;
        }
        const double ms = double(paintedAt - choseAt) / 1e6;
        painted.push_back(ms);
        stalls.push_back(double(longest));
        std::printf("run %d: painted %.0f ms after the choice, longest wait %lld ms\n", run + 1, ms,
                    static_cast<long long>(longest));
        std::fflush(stdout);
    }
    std::printf("median over %lld bytes: painted %.0f ms after the choice (target 1000), longest "
                "wait %.0f ms (target 50), %zu of %d runs painted\n",
                static_cast<long long>(object.size()), median(painted), median(stalls),
                painted.size(), runs);
    return painted.size() == std::size_t(runs) ? 0 : 1;
}
