// Two folders opened in the real program by a user who looks elsewhere and back, as users
// do: no problem dialog and no change dialog meet them, and a change on disk that they keep
// leaves the tab clean (a folder comparison has nothing to save).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

namespace {

// The path is taken relative to the folder of the test binary, and cleanPath folds the "..": with
// the binary in /b/bin, "lib/x.so" gives /b/lib/x.so.
QString builtPath(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

// A failing ASSERT here returns from this helper only, so the test records the failure and still
// goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FolderProgramTest, TwoFoldersOpenWithoutDialogsAndAKeptChangeLeavesTheTabClean)
{
    QTemporaryDir home;
    QTemporaryDir files;
    ASSERT_TRUE(home.isValid() && files.isValid());
    const QString left = files.filePath(QStringLiteral("old"));
    const QString right = files.filePath(QStringLiteral("new"));
    writeFile(left + QStringLiteral("/same.txt"), "same\n");
    writeFile(right + QStringLiteral("/same.txt"), "same\n");
    writeFile(left + QStringLiteral("/sub/changed.txt"), "left\n");
    // The two versions differ in length as well, 5 bytes against 7, so the pair is unequal by size
    // as much as by content.
    writeFile(right + QStringLiteral("/sub/changed.txt"), "right!\n");
    writeFile(right + QStringLiteral("/added.txt"), "new\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       builtPath(QStringLiteral("lib/libKelvaneTestFolderWatch.so")));
    // The file doesn't exist yet. The preloaded user creates it after the quiet phase, and that is
    // the change on disk.
    environment.insert(QStringLiteral("KELVANE_FOLDER_TOUCH"), left + QStringLiteral("/late.txt"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(files.path());
    process.start(builtPath(QStringLiteral("bin/Kelvane-desktop")),
                  {left, right, QStringLiteral("--Open")});
    // This is longer than the 40 s after which the preloaded user gives up with exit code 3, so a
    // stuck run normally ends by itself and its output tells how far it came.
    EXPECT_TRUE(process.waitForFinished(60000));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    const QString output = QString::fromUtf8(process.readAllStandardError());
    SCOPED_TRACE(output.toStdString());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    QStringList steps;
    QStringList dialogs;
    QStringList tabs;
    for (const QString& line : output.split(u'\n')) {
        // This matches "dialog: " and "dialog text: " but not "change dialog: ", the line printed
        // for the one dialog that is expected and answered with Keep.
        if (line.startsWith(QStringLiteral("dialog")))
            dialogs.append(line);
        else if (line.startsWith(QStringLiteral("tab: ")))
            tabs.append(line.mid(5));
        else if (line == QStringLiteral("trees shown") || line == QStringLiteral("quiet")
                 || line == QStringLiteral("kept"))
            steps.append(line);
    }
    // The order counts too. A run that met no change dialog lacks "kept" and fails here.
    EXPECT_EQ(steps,
              (QStringList {QStringLiteral("trees shown"), QStringLiteral("quiet"),
                            QStringLiteral("kept")}));
    EXPECT_EQ(dialogs, QStringList());
    // Without any tab the loop below would check nothing and pass.
    ASSERT_FALSE(tabs.isEmpty());
    for (const QString& tab : tabs)
        EXPECT_FALSE(tab.startsWith(u'*')) << tab.toStdString();
}

} // namespace
