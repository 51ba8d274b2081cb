// S3 objects and web addresses in the real program: the probe library plays the user, who
// compares an S3 object (from the S3 test server, behind its signature check) with a local
// file from the Tallylist, opens one from the path field, and opens a web address, which
// shows read-only. The program runs with the check that fails any question of the UI thread
// to a remote file system.

#include "httptestservers.h"
#include "s3testserver.h"

#include <core/app/filelists.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/services/vfs/fileitem.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/tree/local/localfilesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;

// Reaches the program twice: SetUp sets it on the secret store and run hands it over as
// KELVANE_PROBE_PASSWORD. The two must stay equal, and the ä makes both ways carry a non-ASCII
// character.
const QString s_password = QStringLiteral("pässword");

// Resolves a path against the folder above the test executable, so bin and lib must lie side by
// side there: from /build/bin, "lib/x.so" becomes "/build/bin/../lib/x.so" and then
// "/build/lib/x.so".
QString builtPath(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

/// About 3 MB of numbered lines, the S3 object; the local file differs in a few lines.
QByteArray bigText(bool local)
{
    QByteArray text;
    // The size is tested before each line is added, so the text always ends with a whole line and
    // passes 3 MB by less than one line.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) {
        text += "line " + QByteArray::number(i) + " of the object, with some words to compare";
        if (local && i % 5000 == 7)
            text += " changed";
        text += '\n';
    }
    return text;
}

// One way a user can reach a remote item: what the probe has to do and what its output must then
// show.
struct Road
{
    const char* name;
    // Environment settings of the form NAME=value, which run splits and adds to the program's
    // environment.
    QStringList probe;
    /// Lines the probe must report, each a pattern.
    QStringList expected;
};

// One S3 server serves the whole suite, while every test gets its own home and its own folder of
// local files. SetUp prepares the home, fillTallylist can add a saved list to it, and run then
// starts the program on it and returns what it printed.
class RemoteItemsProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed start is kept as text instead of leaving this function as an exception;
        // s_server stays null and SetUp fails each test with that text.
        try {
            const QJsonObject objects {
                {QStringLiteral("dir/a.txt"), QStringLiteral("one\ntwo\nthree\n")},
                {QStringLiteral("dir/big.txt"), QString::fromUtf8(bigText(false))}};
            s_server = std::make_unique<Testing::S3TestServer>(QJsonObject {
                {QStringLiteral("buckets"),
                 QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("bucket")},
                                          {QStringLiteral("objects"), objects}}}}});
        } catch (const std::exception& failure) {
            s_startFailure = failure.what();
        }
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_server) << s_startFailure;
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        const QString data = m_home.filePath(QStringLiteral(".kelvane"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/bundles/kelvane.core")));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/bundles/kelvane.s3")));
        const QStringList folders {data, data + QStringLiteral("/bundles"),
                                   data + QStringLiteral("/bundles/kelvane.core"),
                                   data + QStringLiteral("/bundles/kelvane.s3")};
        // setPermissions changes only the path it is given, not the folders above it, so every
        // level is listed.
        for (const QString& folder : folders)
            ASSERT_TRUE(QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The account as its page stores it, and its secret in the store.
        {
            // Both objects live only in this block and are gone before run starts the program on
            // the same home.
            S3::S3Settings settings;
            settings.bindFile(data + QStringLiteral("/bundles/kelvane.s3/s3.settings"));
            settings.table().putValue(S3::S3Settings::ACCESS_KEY_ID_KEY,
                                      Testing::S3TestServer::keyId());
            settings.table().putValue(S3::S3Settings::ENDPOINT_KEY, s_server->endpoint());
            ASSERT_TRUE(settings.storeSettings());
            Settings::SecureStore store(data + QStringLiteral("/bundles/kelvane.core/")
                                        + Settings::SecureStore::FILE_NAME);
            ASSERT_TRUE(store.setPassword(s_password));
            // The secret is filed under a key derived from the same key id that the settings above
            // hold; with different ids the account would not find its secret.
            ASSERT_TRUE(
                store.putSecret(S3::S3SecretSource::storeKey(Testing::S3TestServer::keyId()),
                                Testing::S3TestServer::secret()));
        }
        // Differs from the S3 object dir/a.txt only in its second line. Both begin with "one", the
        // text the comparison's pane patterns end with.
        m_local = write(QStringLiteral("b.txt"), "one\nTWO\nthree\n");
        m_bigLocal = write(QStringLiteral("big.txt"), bigText(true));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one. The file is flushed and closed when it goes out of scope at
        // the return.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Writes the list file straight into the program's home, so it must be called before run.
    // SetUp has already made the folder.
    void fillTallylist(const QStringList& items)
    {
        App::FileListStore store(m_home.filePath(QStringLiteral(".kelvane/bundles/kelvane.core/")
                                                 + App::FileListStore::FILE_NAME));
        QList<Core::FileItem> list;
        for (const QString& item : items)
            list.append(Core::FileItem(Core::ItemPath(item)));
        store.tallylist().addItems(list, false);
        ASSERT_TRUE(store.save());
    }

    /// Runs the program with the probe until it closes its window; its standard error.
    QString run(const QStringList& probe)
    {
        // Starts from the test's own environment, so settings the program needs from the system
        // remain, and replaces single values after that.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Keeps the program on the prepared home and away from the settings of whoever runs the
        // test.
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The dynamic linker loads the probe library into the unchanged program before its other
        // libraries.
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           builtPath(QStringLiteral("lib/libKelvaneTestAppProbe.so")));
        environment.insert(QStringLiteral("KELVANE_CHECK_UI_THREAD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("KELVANE_PROBE_PASSWORD"), s_password);
        // Splits at the first '=' only, so a value may contain more of them: "A=b=c" gives the
        // name "A" and the value "b=c".
        for (const QString& setting : probe)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_files.path());
        process.start(builtPath(QStringLiteral("bin/Kelvane-desktop")),
                      {QStringLiteral("--Just Start")});
        // A program that hangs is killed and waited for, so none is left running. What it printed
        // until then is still returned, and the caller's checks show how far it came.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        return QString::fromUtf8(process.readAllStandardError());
    }

    static std::unique_ptr<Testing::S3TestServer> s_server;
    static std::string s_startFailure;
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QString m_local;
    QString m_bigLocal;
};

std::unique_ptr<Testing::S3TestServer> RemoteItemsProgramTest::s_server;
std::string RemoteItemsProgramTest::s_startFailure;

TEST_F(RemoteItemsProgramTest, EveryRoadOpensRemoteItemsWithoutAskingOnTheUiThread)
{
    // Lives to the end of the test, because the last road's address points at it while the program
    // runs.
    Testing::PlainHttpServer web;
    const QString s3Item = QStringLiteral("s3|bucket/dir/a.txt");
    const QString localItem = Tree::LocalFileSystemType::localItemPath(m_local).text();
    fillTallylist({s3Item, localItem});
    // The times have to keep their order: a road acts at 1500 ms, the listing follows at 7000 and
    // the close at 7500, which leaves remote content 5.5 seconds to arrive. All lie far below the
    // 60 seconds run waits.
    const QStringList common {
        QStringLiteral("KELVANE_PROBE_KEYS_MS=300"), QStringLiteral("KELVANE_PROBE_LIST_MS=7000"),
        QStringLiteral("KELVANE_PROBE_PANES=1"), QStringLiteral("KELVANE_PROBE_CLOSE_MS=7500")};
    const Road roads[] = {
        {"the Tallylist's \"Compare with options\" (compare together)",
         {QStringLiteral("KELVANE_PROBE_TALLY_MS=1500"),
          QStringLiteral("KELVANE_PROBE_ENTRY=Compare with options"),
          QStringLiteral("KELVANE_PROBE_BUTTON=Compare"),
          QStringLiteral("KELVANE_PROBE_PAINTED=1")},
         {QStringLiteral("^probe: painted \\d+$"),
          QStringLiteral("^probe: pane .*DiffSourceViewer .* one$"),
          QStringLiteral("^probe: pane .*DiffSourceViewer .* one$")}},
        {"the path field's \"Open in\"",
         {QStringLiteral("KELVANE_PROBE_PATH_MS=1500"),
          QStringLiteral("KELVANE_PROBE_PATH=") + s3Item,
          QStringLiteral("KELVANE_PROBE_ENTRY=Open in")},
         {QStringLiteral("^probe: tab a\\.txt$"),
          QStringLiteral("^probe: pane .* read-only one$")}},
        {"a web address from the path field, read-only",
         {QStringLiteral("KELVANE_PROBE_PATH_MS=1500"),
          QStringLiteral("KELVANE_PROBE_PATH=web|") + web.url("/a.txt"),
          QStringLiteral("KELVANE_PROBE_ENTRY=Open in")},
         {QStringLiteral("^probe: pane .* read-only hello web$")}},
    };
    // Each road starts a fresh process on the same home. The checks are EXPECTs, so a failing road
    // does not keep the next ones from running.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString err = run(common + road.probe);
        const QStringList lines = err.split(u'\n');
        // Compares a whole line. Without this check a program that never started would pass the
        // two negative checks below with its empty output.
        EXPECT_TRUE(lines.contains(QStringLiteral("probe: window shown"))) << err.toStdString();
        EXPECT_FALSE(lines.contains(QStringLiteral("probe: window QMessageBox")))
            << err.toStdString();
        // Searches the whole output for a part of a line, unlike the two checks above.
        EXPECT_FALSE(err.contains(QLatin1String("The UI thread asked"))) << err.toStdString();
        for (const QString& pattern : road.expected) {
            const QRegularExpression expression(pattern);
            // The match may begin anywhere in a line, which is why the patterns bring their own ^
            // and $. The order of the lines does not matter.
            EXPECT_TRUE(
                std::any_of(lines.begin(), lines.end(),
                            [&](const QString& line) { return expression.match(line).hasMatch(); }))
                << pattern.toStdString() << "\n"
                << err.toStdString();
        }
    }
}

} // namespace
