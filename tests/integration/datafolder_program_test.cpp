// The data folder in the real program: a link planted in place of one of its files is
// replaced or set aside, never written through, and a folder in place of the core settings
// is reported once and kept aside while the program runs on.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

namespace {

QString builtPath(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray victimText(const QString& planted)
{
    return QStringLiteral("the user's file %1\n").arg(planted).toUtf8();
}

struct WindowedRun
{
    int exitCode = -1;
    /// What the preloaded user saw: "dialog: …", "dialog text: …", "main window".
    QString seen;
};

class DataFolderProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(QDir().mkpath(data(QStringLiteral("bundles/kelvane.core"))));
        ASSERT_TRUE(QDir().mkpath(data(QStringLiteral("images"))));
        ASSERT_TRUE(QFile::setPermissions(data(QString()),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner));
    }

    QString data(const QString& relative) const
    {
        return m_home.filePath(QStringLiteral(".kelvane/") + relative);
    }

    /// A start with the window, played by a user who reads and closes every dialog and then
    /// the main window.
    WindowedRun runWindowed()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           builtPath(QStringLiteral("lib/libKelvaneTestDialogWatch.so")));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_files.path());
        process.start(builtPath(QStringLiteral("bin/Kelvane-desktop")),
                      {QStringLiteral("--Just Start")});
        EXPECT_TRUE(process.waitForFinished(60000));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
};

TEST_F(DataFolderProgramTest, ALinkAtADataFileIsNeverWrittenThrough)
{
    const QStringList planted = {
        QStringLiteral(".lock"),
        QStringLiteral("images/Stop.bmp"),
        QStringLiteral("images/AppIcon.bmp"),
        QStringLiteral("version.txt"),
        QStringLiteral("bundles/kelvane.core/core.settings"),
        QStringLiteral("bundles/kelvane.core/filelists.txt"),
        QStringLiteral("bundles/kelvane.core/associations.settings"),
        QStringLiteral("bundles/kelvane.core/securestore.dat"),
    };
    QStringList victims;
    for (const QString& relative : planted) {
        const QString victim = m_files.filePath(QString::number(victims.size()) + u".txt");
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(victimText(relative));
        file.close();
        ASSERT_TRUE(QFile::link(victim, data(relative)));
        victims.append(victim);
    }

    const WindowedRun run = runWindowed();
    EXPECT_EQ(run.exitCode, 0) << run.seen.toStdString();
    EXPECT_TRUE(run.seen.contains(QStringLiteral("main window"))) << run.seen.toStdString();
    for (qsizetype i = 0; i < planted.size(); ++i) {
        SCOPED_TRACE(planted[i].toStdString());
        EXPECT_EQ(contentOf(victims[i]), victimText(planted[i]));
    }
    // What the start writes is the program's own again: the bitmaps and the version.
    for (const QString& written :
         {QStringLiteral("images/Stop.bmp"), QStringLiteral("images/AppIcon.bmp"),
          QStringLiteral("version.txt")}) {
        SCOPED_TRACE(written.toStdString());
        EXPECT_FALSE(QFileInfo(data(written)).isSymLink());
        EXPECT_TRUE(QFileInfo(data(written)).isFile());
    }
    EXPECT_TRUE(contentOf(data(QStringLiteral("images/Stop.bmp"))).startsWith("BM"));
}

TEST_F(DataFolderProgramTest, AFolderInPlaceOfTheCoreSettingsIsReportedOnceAndKeptAside)
{
    const QString settings = data(QStringLiteral("bundles/kelvane.core/core.settings"));
    ASSERT_TRUE(QDir().mkpath(settings + QStringLiteral("/inside")));

    const WindowedRun run = runWindowed();
    EXPECT_EQ(run.exitCode, 0) << run.seen.toStdString();
    EXPECT_TRUE(run.seen.contains(QStringLiteral("main window"))) << run.seen.toStdString();
    EXPECT_EQ(run.seen.count(QStringLiteral("dialog: ")), 1) << run.seen.toStdString();
    const QStringList texts = run.seen.split(u'\n').filter(QRegularExpression(
        QStringLiteral("^dialog text: .*") + QRegularExpression::escape(settings)));
    EXPECT_EQ(texts.size(), 1) << run.seen.toStdString();

    const QStringList kept = QFileInfo(settings).dir().entryList(
        {QStringLiteral("core.settings.damaged-*")}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QFileInfo(settings).isFile());
    EXPECT_TRUE(
        QFileInfo(QFileInfo(settings).dir().filePath(kept.front() + QStringLiteral("/inside")))
            .isDir());
}

/// A folder of another user that anyone may write in, put where the program keeps its data:
/// the data folder itself, or a link below it to such a folder. Only root can give a folder
/// away.
struct ForeignPlace
{
    const char* name;
    /// Relative to the data folder; empty for the data folder itself.
    const char* planted;
    bool programRuns;
    const char* reason;
};

void PrintTo(const ForeignPlace& place, std::ostream* out)
{
    *out << place.name;
}

class ForeignFolderProgramTest : public DataFolderProgramTest,
                                 public ::testing::WithParamInterface<ForeignPlace>
{
};

TEST_P(ForeignFolderProgramTest, IsRefusedOnScreenNamingThePathAndNothingIsWrittenThere)
{
    const ForeignPlace& place = GetParam();
    QTemporaryDir foreign;
    ASSERT_TRUE(foreign.isValid());
    ASSERT_TRUE(QFile::setPermissions(foreign.path(), QFileDevice::Permissions(0x7777)));
    if (::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString planted = data(QString::fromLatin1(place.planted));
    if (QString::fromLatin1(place.planted).isEmpty()) {
        ASSERT_EQ(::chown(QFile::encodeName(data(QString())).constData(), 65534, 65534), 0);
    } else {
        ASSERT_TRUE(QDir(planted).removeRecursively());
        ASSERT_TRUE(QFile::link(foreign.path(), planted));
    }

    const WindowedRun run = runWindowed();
    if (place.programRuns) {
        EXPECT_EQ(run.exitCode, 0) << run.seen.toStdString();
        EXPECT_TRUE(run.seen.contains(QStringLiteral("main window"))) << run.seen.toStdString();
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.seen.toStdString();
        EXPECT_FALSE(run.seen.contains(QStringLiteral("main window"))) << run.seen.toStdString();
    }
    // A start that ends tells the user who started it from a launcher on screen; the
    // bitmaps' refusal is reported as the start goes on.
    const QStringList texts = run.seen.split(u'\n').filter(
        place.programRuns ? QStringLiteral("Cannot make") : QStringLiteral("dialog text: "));
    const QStringList naming = texts.filter(QDir::cleanPath(planted) + u'\'');
    ASSERT_FALSE(naming.isEmpty()) << run.seen.toStdString();
    EXPECT_TRUE(naming.join(u'\n').contains(QString::fromLatin1(place.reason)))
        << run.seen.toStdString();
    EXPECT_TRUE(QDir(foreign.path()).isEmpty()) << "nothing was written in the foreign folder";
}

INSTANTIATE_TEST_SUITE_P(
    Places, ForeignFolderProgramTest,
    ::testing::Values(ForeignPlace {"DataFolder", "", false, "belongs to another user"},
                      ForeignPlace {"BundlesFolder", "bundles", false, "it is a link"},
                      ForeignPlace {"CoreBundleFolder", "bundles/kelvane.core", false,
                                    "it is a link"},
                      ForeignPlace {"Images", "images", true, "it is a link"}),
    [](const ::testing::TestParamInfo<ForeignPlace>& row) { return std::string(row.param.name); });

} // namespace
