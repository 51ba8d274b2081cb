// The running-instance link: a whole "Just Query" conversation (greeting to "Command
// handled.") for 1, 10 and 100 paths against a real server on 127.0.0.1, and a forwarded
// second start of Kelvane-desktop measured from its exec to its exit against a running
// instance without a window. HOME points at a scratch folder.

#include <core/link/lineoutput.h>
#include <core/link/linkclient.h>
#include <core/link/linkserver.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Times the link in two settings: within this process, where a server and its clients talk to each
// other, and across processes, where a spawned desktop program serves later starts of itself. The
// scratch folder ties them together: main points HOME into it before any benchmark runs, and
// spawned programs inherit that environment, so their lock file appears where the second benchmark
// waits for it. Both servers are started outside the timed loops.
extern char** environ;

namespace {

using namespace Kelvane;

// Created on the first call, which main makes, and shared from then on; the folder is deleted when
// the program exits.
QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

void BM_JustQueryConversation(benchmark::State& state)
{
    Link::DiscardedLines log;
    // This lock file lies directly in the scratch folder, apart from the home/.kelvane/.lock of
    // the spawned instance.
    Link::LinkServer server(log, log, scratch().filePath(QStringLiteral(".lock")), nullptr);
    server.startService();
    server.waitUntilUp();
    QStringList paths;
    for (int i = 0; i < state.range(0); ++i)
        paths.append(QStringLiteral("/tmp/link bench/file %1.txt").arg(i));
    for (auto _ : state) {
        Link::CapturedLines sink;
        auto client = Link::LinkClient::create(sink, true, server.port());
        client->setVerbose(false);
        client->start();
        if (!client->serverFound()) {
            // SkipWithError does not leave a range-based loop by itself, so the break has to
            // follow it.
            state.SkipWithError("no server");
            break;
        }
        client->setFiles(paths);
        client->submitSelection(QStringLiteral("Just Query"));
        client->awaitFinished();
        if (!client->succeeded()) {
            state.SkipWithError("the conversation failed");
            break;
        }
    }
}
BENCHMARK(BM_JustQueryConversation)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs arguments[0] as a path, without a PATH search, and returns the process id or -1. The list
// must not be empty, and the caller has to reap the child with waitpid.
pid_t spawn(const std::vector<QByteArray>& arguments, bool quiet)
{
    std::vector<char*> argv;
    // The pointers borrow the bytes of the arguments, which stay alive until posix_spawn has
    // returned.
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void BM_ForwardedSecondStart(benchmark::State& state)
{
    // The link resolves to this executable's folder: from /build/bench/link_bench, cleanPath makes
    // /build/bin/Kelvane-desktop.
    const QString bin = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + QStringLiteral("/../bin/Kelvane-desktop");
    const QByteArray program = QFile::encodeName(QDir::cleanPath(bin));
    const QString file = scratch().filePath(QStringLiteral("a b.txt"));
    QFile(file).open(QIODevice::WriteOnly);
    const pid_t server = spawn({program, "-nowindow", "--Abort"}, true);
    const QString lock = scratch().filePath(QStringLiteral("home/.kelvane/.lock"));
    // Waits at most 2000 x 5 ms, about 10 seconds, taking the lock file as the sign that the
    // instance is up.
    for (int i = 0; i < 2000 && !QFileInfo::exists(lock); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (server < 0 || !QFileInfo::exists(lock)) {
        state.SkipWithError("the serving instance did not start");
        return;
    }
    const std::vector<QByteArray> second {program, QFile::encodeName(file), "--Just Query"};
    for (auto _ : state) {
        const pid_t pid = spawn(second, true);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal counts as failed too, not just one with a non-zero exit
        // status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the second start failed");
            break;
        }
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}
// Wall-clock time is used because the work happens in child processes, whose CPU time is not this
// thread's.
BENCHMARK(BM_ForwardedSecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    const QByteArray home = QFile::encodeName(scratch().filePath(QStringLiteral("home")));
    QDir().mkpath(QString::fromLocal8Bit(home));
    ::setenv("HOME", home.constData(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
