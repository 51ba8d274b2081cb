/*
 * Checks how a menu choice becomes a process: the argument list, the command text, the program
 * path and the start itself. The first three are compared as plain values. The start is proved by
 * a shell script that writes what it sees to a record file, which the test waits for and reads.
 */
#include <shellext/launcher.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Kelvane::ShellEx {
namespace {

TEST(LauncherTest, TheArgumentsAreTheProgramWordOptionsPathsAndTheCommand)
{
    // Quotes, blanks and a trailing backslash pass unescaped, since each path is an argument of
    // its own. Only the encoding changes: U+6587 U+4EF6 become the six UTF-8 bytes E6 96 87 E4 BB
    // B6.
    EXPECT_EQ(
        Launcher::buildArguments({}, {u"/a b/c.txt", u"/d\"e", u"/\u6587\u4EF6\\"}, u"Just Start"),
        (std::vector<std::string> {"Kelvane", "/a b/c.txt", "/d\"e", "/\xE6\x96\x87\xE4\xBB\xB6\\",
                                   "--Just Start"}));
    EXPECT_EQ(Launcher::buildArguments({u"nowindow"}, {}, u"Add to Tallylist"),
              (std::vector<std::string> {"Kelvane", "-nowindow", "--Add to Tallylist"}));
}

TEST(LauncherTest, TheStartEntryBecomesJustStartAndEveryOtherSelectionIsTheCommand)
{
    EXPECT_EQ(Launcher::commandFor(u"Kelvane...,Start Kelvane"), u"Just Start");
    EXPECT_EQ(Launcher::commandFor(u"Add to Tallylist"), u"Add to Tallylist");
    EXPECT_EQ(Launcher::commandFor(u"Kelvane...,Compare"), u"Kelvane...,Compare");
}

TEST(LauncherTest, TheProgramIsTheKelvaneBesideTheModulesFolder)
{
    const std::string program = Launcher::programPath();
    EXPECT_EQ(program.substr(program.size() - std::string("/../bin/Kelvane").size()),
              "/../bin/Kelvane");
    EXPECT_EQ(program.front(), '/');
}

TEST(LauncherTest, TheStartedProcessHasItsOwnSessionAndNoInheritedDescriptors)
{
    QTemporaryDir folder;
    const std::string record = folder.filePath(QStringLiteral("record")).toStdString();
    const std::string script = folder.filePath(QStringLiteral("probe")).toStdString();
    {
        QFile file(QString::fromStdString(script));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The record is renamed into place once complete, so the waiting test never reads it half
        // written. Field 6 of the stat line is the session, which equals the process id only in a
        // session leader.
        file.write("#!/bin/sh\n"
                   "{ echo \"$0|$1|$2\"; echo \"$$ $(cut -d' ' -f6 /proc/$$/stat)\";\n"
                   "  [ -e /proc/$$/fd/77 ] && echo leaked || echo closed; } > \"$1.part\"\n"
                   "mv \"$1.part\" \"$1\"\n");
    }
    ::chmod(script.c_str(), 0755);
    // A descriptor that a careless start would hand on.
    const int leak = ::open("/dev/null", O_RDONLY);
    // A descriptor made by dup2 has no close-on-exec flag, so 77 reaches the new program unless
    // spawn prevents it.
    ASSERT_EQ(::dup2(leak, 77), 77);
    const int pid = Launcher::spawn(script, {"Kelvane", record, "two words"});
    ::close(77);
    ::close(leak);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && !QFileInfo::exists(QString::fromStdString(record)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile file(QString::fromStdString(record));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The first field is the script's path and not "Kelvane", because the kernel replaces the
    // first argument when it starts a script through its interpreter line.
    EXPECT_EQ(lines[0].toStdString(), script + "|" + record + "|two words");
    const QList<QByteArray> ids = lines[1].split(' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]) << "the process leads its own session";
    EXPECT_EQ(lines[2], "closed");
    ::waitpid(pid, nullptr, 0);
}

TEST(LauncherTest, OnlyAnAbsoluteProgramIsStarted)
{
    EXPECT_EQ(Launcher::spawn("Kelvane", {"Kelvane"}), -1);
    EXPECT_EQ(Launcher::spawn("", {"Kelvane"}), -1);
    // This path is absolute, so here the empty argument list is what yields -1.
    EXPECT_EQ(Launcher::spawn("/bin/true", {}), -1);
}

} // namespace
} // namespace Kelvane::ShellEx
