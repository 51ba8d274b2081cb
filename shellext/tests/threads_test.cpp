// The module's own threads: the library may be unloaded only once none of them still runs
// its code, not merely once their procedures have returned.

#include <shellext/threads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Kelvane::ShellEx;

std::atomic<bool> s_threadGone {false};

/// Lives until its thread ends, after the procedure has returned, and takes its time then,
/// as the runtime's own thread end may.
struct LateEnd
{
    ~LateEnd()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s_threadGone = true;
    }
};

void procedureWithALateEnd(void*)
{
    thread_local LateEnd late;
    (void)late;
}

TEST(ModuleThreadsTest, TheModuleIsInUseUntilItsThreadHasEnded)
{
    s_threadGone = false;
    ASSERT_TRUE(Thread::start(&procedureWithALateEnd, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ModuleLock::count() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ModuleLock::count(), 0);
    EXPECT_TRUE(s_threadGone) << "the module counted as free while its thread still ran";
}

} // namespace
