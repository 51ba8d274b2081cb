// The secure store in the real program: a store file that does not read is reported once,
// kept as "<file>.damaged-<time>", and left byte for byte as it was, in a run with the
// window and in one without.

#include <core/settings/securestore/securestore.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kelvane::Settings::SecureStore;

QString built(const QString& relative)
{
    // Leads from the folder of the test's executable to its parent and down again: from
    // /build/tests, "bin/x" gives /build/bin/x.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncating matters when a longer store is already there, as the rest of it would stay
    // behind. The file is closed on return, so a program started afterwards reads all the bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Damage
{
    const char* name;
    // Gets the bytes of a good store and returns the damaged ones; the good bytes stay as they are
    // for the next damage.
    std::function<QByteArray(const QByteArray&)> apply;
};

QByteArray replaced(QByteArray bytes, const char* pattern, const QByteArray& by)
{
    const QRegularExpression expression(QString::fromLatin1(pattern));
    const QRegularExpressionMatch match = expression.match(QString::fromUtf8(bytes));
    EXPECT_TRUE(match.hasMatch()) << pattern;
    // Replaces only what the first group of the first match holds: data="abc" becomes
    // data="%%not*base64%%" with its quotes kept. The positions count characters of the decoded
    // text but are used as byte offsets, so everything up to the end of the value has to be ASCII.
    return bytes.replace(match.capturedStart(1), match.capturedLength(1), by);
}

// The first damage cuts the file in half; the other two change a single value and leave the text
// around it intact.
const Damage s_damages[] = {
    {"truncated file",
     [](const QByteArray& bytes) {
         return bytes.left(bytes.size() / 2);
     }},
    {"bad Base64",
     [](const QByteArray& bytes) {
         return replaced(bytes, "data=\"([^\"]+)\"", "%%not*base64%%");
     }},
    {"broken verifier",
     [](const QByteArray& bytes) {
         return replaced(bytes, "hash=\"([^\"]+)\"", "$2b$10$broken");
     }},
};

class SecureStoreProgramTest : public ::testing::Test
{
protected:
    // Both temporary folders are new for each test. The store's folder is made first, because the
    // permissions are set on a parent that mkpath() creates on the way.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        // The data folder as the program makes it: for the user alone.
        ASSERT_TRUE(QFile::setPermissions(m_home.filePath(QStringLiteral(".kelvane")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner));
        writeBytes(m_files.filePath(QStringLiteral("a.txt")), "a\n");
        writeBytes(m_files.filePath(QStringLiteral("b.txt")), "b\n");
    }

    QString folder() const
    {
        return m_home.filePath(QStringLiteral(".kelvane/bundles/kelvane.core"));
    }
    QString storePath() const { return folder() + u'/' + SecureStore::FILE_NAME; }

    /// A store with a password and two secrets, as the program writes it.
    QByteArray goodStore()
    {
        {
            // The inner scope ends the store object before its file is read back.
            SecureStore store(storePath());
            EXPECT_TRUE(store.setPassword(QStringLiteral("pässword")));
            EXPECT_TRUE(store.putSecret(QStringLiteral("s3.secretAccessKey.A"), QString(40, u'x')));
            EXPECT_TRUE(store.putSecret(QStringLiteral("s3.secretAccessKey.B"), QString(40, u'y')));
        }
        const QByteArray bytes = readBytes(storePath());
        // The good store is returned only as bytes; each test decides what to write at the path
        // before it runs the program.
        QFile::remove(storePath());
        return bytes;
    }

    /// Runs the program with or without its window; returns its standard error.
    QString runProgram(bool windowed, const QStringList& watch = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each entry is NAME=value, split at the first '=' so that the value may contain more of
        // them: KELVANE_WATCH_CTRL_K=1 sets that variable to 1.
        for (const QString& setting : watch)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        // Set after the watch entries, so none of them can lead the program to another home.
        environment.insert(QStringLiteral("HOME"), m_home.path());
        QStringList arguments;
        if (windowed) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // The preloaded library writes the dialogs it sees to standard error, and the tests
            // read those lines.
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               built(QStringLiteral("lib/libKelvaneTestDialogWatch.so")));
            arguments = {QStringLiteral("--Just Start")};
        } else {
            // No display at all: a window would fail the program.
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            arguments = {QStringLiteral("-nowindow"), QStringLiteral("-exitafter"),
                         m_files.filePath(QStringLiteral("a.txt")),
                         m_files.filePath(QStringLiteral("b.txt")), QStringLiteral("--Just Query")};
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_files.path());
        process.start(built(QStringLiteral("bin/Kelvane-desktop")), arguments);
        // A run that hangs is killed after a minute, so it fails the test and does not block it.
        // The second wait lets the killed process end before the QProcess object is destroyed.
        EXPECT_TRUE(process.waitForFinished(60000));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromUtf8(process.readAllStandardError());
    }

    QStringList damagedCopies() const
    {
        return QDir(folder()).entryList({SecureStore::FILE_NAME + QStringLiteral(".damaged-*")},
                                        QDir::Files);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
};

// The parameter is added in a class of its own, so that the plain fixture stays usable with
// TEST_F. True means a run with the window.
class DamagedStoreTest : public SecureStoreProgramTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DamagedStoreTest, ADamagedStoreIsReportedOnceKeptAsACopyAndLeftAlone)
{
    const bool windowed = GetParam();
    const QByteArray good = goodStore();
    for (const Damage& damage : s_damages) {
        SCOPED_TRACE(damage.name);
        // The copies of the previous damage are removed, so that the single copy counted below
        // comes from this run.
        for (const QString& copy : damagedCopies())
            QFile::remove(folder() + u'/' + copy);
        const QByteArray damaged = damage.apply(good);
        // A damage that changed nothing would let the program start normally and fail further down
        // for a misleading reason.
        ASSERT_NE(damaged, good);
        writeBytes(storePath(), damaged);

        const QString err = runProgram(windowed);
        // One report, naming the file: in a problem dialog, or on standard error.
        if (windowed) {
            EXPECT_EQ(err.count(QStringLiteral("dialog: ")), 1) << err.toStdString();
            // The path is escaped because its dots would otherwise match any character.
            const QStringList texts = err.split(u'\n').filter(QRegularExpression(
                QStringLiteral("^dialog text: .*") + QRegularExpression::escape(storePath())));
            EXPECT_EQ(texts.size(), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("main window"))) << err.toStdString();
        } else {
            // The closing quote is part of the search: the copy's name starts with the same path
            // but goes on with ".damaged-", so a mention of the copy is not counted as a second
            // report.
            EXPECT_EQ(err.count(storePath() + u'\''), 1) << err.toStdString();
        }
        const QStringList copies = damagedCopies();
        ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
        EXPECT_EQ(readBytes(folder() + u'/' + copies.front()), damaged);
        // Together with the check before it, this shows that the store was copied and not moved or
        // written anew.
        EXPECT_EQ(readBytes(storePath()), damaged);
    }
}

TEST_F(SecureStoreProgramTest, ThePasswordIsAskedOnceAfterStartUpAndCtrlKOpensTheManager)
{
    writeBytes(storePath(), goodStore());
    const QString err = runProgram(true, {QStringLiteral("KELVANE_WATCH_CTRL_K=1")});
    const QStringList dialogs
        = err.split(u'\n').filter(QRegularExpression(QStringLiteral("^dialog: ")));
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(dialogs.size(), 2) << err.toStdString();
    EXPECT_TRUE(dialogs[0].contains(QStringLiteral(" unlockDialog "))) << err.toStdString();
    EXPECT_TRUE(dialogs[1].contains(QStringLiteral(" secureStoreWindow "))) << err.toStdString();
    EXPECT_LT(err.indexOf(QStringLiteral("pressed Ctrl+K")), err.indexOf(dialogs[1]));
}

INSTANTIATE_TEST_SUITE_P(Runs, DamagedStoreTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& run) {
                             // Names the cases Windowed and Windowless in place of 0 and 1.
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return run.param ? std::string("Windowed") : std::string("Windowless");
                         });

} // namespace
