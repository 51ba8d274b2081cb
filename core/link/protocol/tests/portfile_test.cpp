/*
 * Tests how a port number is read from a small file and how a file still held by a server is told
 * from one left behind. Two readers are compared: one wants the whole first line to be a number,
 * the other takes the digits at the start. The fixture gives each test a fresh folder and removes
 * it afterwards.
 */
#include <core/link/protocol/portfile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Link {
namespace {

class PortFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kelvane-portfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    std::string write(const std::string& content)
    {
        const std::string path = m_folder + "/.lock";
        // Truncation drops the content of the previous case. The temporary stream is closed at the
        // end of this statement, so the content is in the file before a reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

    std::string m_folder;
};

TEST_F(PortFileTest, BothReadersAgreeOnWhatTheServerWrites)
{
    struct Case
    {
        const char* content;
        std::optional<int> firstLine;
        std::optional<int> leadingDigits;
    };
    // Valid ports run from 1 to 65535, and both readers keep to that. They differ only for "47x",
    // where the strict one finds nothing and the other 47.
    const Case cases[] = {
        {"4711", 4711, 4711},
        {"4711\r\n", 4711, 4711},
        {"4711\n9", 4711, 4711},
        {"+4711", 4711, 4711},
        {"47x", std::nullopt, 47},
        {"", std::nullopt, std::nullopt},
        {"x47", std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"0", std::nullopt, std::nullopt},
        {"-4711", std::nullopt, std::nullopt},
        {"65536", std::nullopt, std::nullopt},
        {"65535", 65535, 65535},
        {"1", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = write(c.content);
        EXPECT_EQ(PortFile::readFirstLine(path), c.firstLine);
        EXPECT_EQ(PortFile::readLeadingDigits(path), c.leadingDigits);
    }
}

TEST_F(PortFileTest, OnlyARegularFileIsReadAndNeverThroughALink)
{
    const std::string missing = m_folder + "/missing";
    EXPECT_FALSE(PortFile::readFirstLine(missing));
    const std::string fifo = m_folder + "/fifo";
    // A plain open for reading would block on a pipe that has no writer, so the readers must not
    // wait in open().
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(PortFile::readFirstLine(fifo)) << "and it does not hang";
    EXPECT_FALSE(PortFile::readLeadingDigits(fifo));
    // The target is a valid port file, so the link itself is the only reason for the refusal
    // below.
    const std::string target = write("4711");
    const std::string link = m_folder + "/link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(PortFile::readFirstLine(link));
    EXPECT_FALSE(PortFile::readFirstLine("/dev/zero"));
}

TEST_F(PortFileTest, AHeldFileIsToldFromALeftOverOneAlsoAfterItWasRenamedIntoPlace)
{
    const std::string path = write("4711");
    PortFile::Announcement left = PortFile::readAnnouncement(path);
    EXPECT_EQ(left.port, 4711);
    EXPECT_EQ(left.holder, PortFile::Holder::Free);
    EXPECT_EQ(PortFile::readAnnouncement(m_folder + "/missing").port, std::nullopt);

    // A server writes a new file beside the path, holds it, and renames it over the path.
    const std::string fresh = m_folder + "/.lock.new";
    std::ofstream(fresh, std::ios::binary) << "4712";
    // The hold is taken under the old name. The rename changes the name and not the file, so the
    // hold must show under the new path.
    const int hold = ::open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(hold, 0);
    ASSERT_TRUE(PortFile::hold(hold));
    ASSERT_EQ(::rename(fresh.c_str(), path.c_str()), 0);
    const PortFile::Announcement held = PortFile::readAnnouncement(path);
    EXPECT_EQ(held.port, 4712);
    EXPECT_EQ(held.holder, PortFile::Holder::Held);
    // Readers keep nobody out: a second reading while the first one's test runs agrees.
    EXPECT_EQ(PortFile::readAnnouncement(path).holder, PortFile::Holder::Held);
    // Another process's file is not to be held a second time.
    const int second = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The hold goes with the opened file and not with the process: a second open is refused even
    // within this test.
    EXPECT_FALSE(PortFile::hold(second));
    ::close(second);

    ::close(hold);
    // Closing the descriptor is all it takes to release the hold, so a server that dies also
    // leaves its file free.
    EXPECT_EQ(PortFile::readAnnouncement(path).holder, PortFile::Holder::Free);
}

} // namespace
} // namespace Kelvane::Link
