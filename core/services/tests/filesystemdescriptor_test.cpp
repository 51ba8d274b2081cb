/*
 * Checks how file system descriptors are made from bundle contributions, with one in-memory file
 * system standing behind the single contribution that succeeds. The fixture's maker is handed to
 * loadFrom(), which must leave out the contributions whose maker throws and report each of them
 * once, however often or from however many threads it runs. Lookups afterwards go through static
 * state filled by those loads, so the fixture empties it when each test ends.
 */
#include "fakefilesystem.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/streamentry.h>

#include <platform/contribution.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <gtest/gtest.h>

#include <QIODevice>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// The id serves as the name attribute too, so one string identifies the contribution in lookups
// and in problem texts.
Platform::Contribution contribution(const QString& bundle, const QString& id)
{
    return Platform::Contribution(bundle, FileSystemDescriptor::EXTENSION_POINT,
                                  FileSystemDescriptor::ELEMENT, id, u"SomeType"_s,
                                  {{FileSystemDescriptor::NAME_ATTRIBUTE, id}});
}

class FileSystemDescriptorTest : public testing::Test
{
protected:
    FileSystemDescriptorTest()
        : m_fake(std::make_shared<Testing::FakeFileSystem>(u"fake"_s))
    {
        m_fake->putFile(u"a"_s, "bytes");
    }
    ~FileSystemDescriptorTest() override
    {
        // Descriptors and resolver are reached through static calls and outlive the fixture, so
        // without this a later test would start with the fake file system still in place.
        FileSystemDescriptor::replaceAll({}, true);
        FileResolver::instance().clear();
    }

    // Makes the fake file system, and throws for any other contribution, as a bundle whose
    // type fails to construct does.
    FileSystemDescriptor::Maker maker()
    {
        // The lambda keeps a pointer to the fixture, so it must not be used after the test ends.
        // The count goes up before the id is checked, so failed attempts count as well.
        return [this](const Platform::Contribution& made) {
            ++m_made;
            if (made.id() != m_fake->id())
                throw std::runtime_error("the type failed to start");
            return std::make_shared<const FileSystemDescriptor>(m_fake->name(), m_fake->id(),
                                                                u"test/icon.png"_s, m_fake);
        };
    }

    std::shared_ptr<Testing::FakeFileSystem> m_fake;
    // Atomic because the threaded test runs the maker on eight threads at once.
    std::atomic<int> m_made {0};
};

TEST_F(FileSystemDescriptorTest, ABrokenContributionIsReportedOnceAndLeftOut)
{
    const QList<Platform::Contribution> contributions {contribution(u"bundle.broken"_s, u"bad"_s),
                                                       contribution(u"bundle.fake"_s, u"fake"_s)};
    // Lives across all three loads, so a repeated report of the same broken contribution would
    // show up as a second text.
    const Testing::ProblemRecorder problems;
    for (int i = 0; i < 3; ++i) {
        const auto list = FileSystemDescriptor::loadFrom(contributions, maker());
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0]->id(), u"fake"_s);
    }
    ASSERT_EQ(problems.texts().size(), 1);
    const QString text = problems.texts()[0];
    EXPECT_TRUE(text.contains(u"'bad'"_s) && text.contains(u"bundle.broken"_s)
                && text.contains(u"the type failed to start"_s))
        << text.toStdString();

    // The file systems that could be made answer; the list is not made again.
    m_made = 0;
    EXPECT_EQ(FileItem(u"fake|a"_s).content()->openInput()->readAll(), "bytes");
    EXPECT_TRUE(FileSystemDescriptor::isRegistered(u"fake"_s));
    EXPECT_FALSE(FileSystemDescriptor::isRegistered(u"bad"_s));
    EXPECT_THROW(FileSystemDescriptor::find(u"bad"_s), CoreFailure);
    // Reading, asking and even the failed find() must work from the list already loaded; the
    // counter was reset after the loads, so one new call of the maker would show here.
    EXPECT_EQ(m_made, 0);
}

TEST_F(FileSystemDescriptorTest, ListsMadeFromManyThreadsAreWholeAndReportedOnce)
{
    // The good contribution stands between two failing ones, so a load has to carry on after a
    // failure to reach it.
    const QList<Platform::Contribution> contributions {contribution(u"bundle.one"_s, u"one"_s),
                                                       contribution(u"bundle.fake"_s, u"fake"_s),
                                                       contribution(u"bundle.two"_s, u"two"_s)};
    const Testing::ProblemRecorder problems;
    std::atomic<int> whole {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                const auto made = FileSystemDescriptor::loadFrom(contributions, maker());
                const auto read = FileSystemDescriptor::all();
                // Both the list just made and the shared one must hold exactly the fake file
                // system; a reader that saw a half-filled or doubled list would miss the count.
                if (made.size() == 1 && read.size() == 1)
                    ++whole;
            }
        });
    }
    // The threads use the locals by reference, and a std::thread destroyed while joinable ends the
    // process, so the joins come before any check.
    for (auto& thread : threads)
        thread.join();
    // 8 threads times 20 rounds gives 160; the two problems are those of "one" and "two", each
    // reported once over all 160 loads.
    EXPECT_EQ(whole, 160);
    EXPECT_EQ(problems.texts().size(), 2);
}

} // namespace
} // namespace Kelvane::Core
