/*
 * Starts the main program as a separate process for a menu selection. launchWithoutServer turns
 * the selection into a command, and buildAndLaunch gathers the program path and arguments into a
 * LaunchJob, which a new thread runs through spawn. A failed step ends the start quietly: the
 * caller gets no result.
 */
#include "launcher.h"

#include "threads.h"

#include <shellext/win32/text.h>

#include <core/link/protocol/menuvocabulary.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace Kelvane::ShellEx {

namespace {

constexpr char PROGRAM_WORD[] = "Kelvane";

struct LaunchJob
{
    std::string program;
    std::vector<std::string> arguments;
};

void launchJob(void* argument)
{
    // Takes over the pointer buildAndLaunch passed, so the job is freed when the thread's work
    // ends, also on an exception.
    const std::unique_ptr<LaunchJob> job(static_cast<LaunchJob*>(argument));
    Launcher::spawn(job->program, job->arguments);
}

} // namespace

std::u16string Launcher::commandFor(const std::u16string& selection)
{
    using Link::MenuVocabulary;
    const std::u16string startPath = std::u16string(MenuVocabulary::ROOT_TITLE)
        + std::u16string(MenuVocabulary::SEPARATOR) + std::u16string(MenuVocabulary::START_ENTRY);
    return selection == startPath ? std::u16string(MenuVocabulary::JUST_START) : selection;
}

void Launcher::launchWithoutServer(const std::vector<std::u16string>& files,
                                   const std::u16string& selection)
{
    buildAndLaunch({}, files, commandFor(selection));
}

void Launcher::buildAndLaunch(const std::vector<std::u16string>& options,
                              const std::vector<std::u16string>& files,
                              const std::u16string& command)
{
    // Until a thread has started, the unique_ptr owns the job, so an early return or a failed
    // start frees it. After a successful start release() only forgets the pointer, which works
    // even if the thread has already deleted the job.
    auto job = std::make_unique<LaunchJob>();
    job->program = programPath();
    if (job->program.empty())
        return;
    job->arguments = buildArguments(options, files, command);
    // Each start has its own copy of what it runs, so two starts share nothing.
    if (Thread::start(&launchJob, job.get()))
        static_cast<void>(job.release()); // the thread owns the job now
}

std::vector<std::string> Launcher::buildArguments(const std::vector<std::u16string>& options,
                                                  const std::vector<std::u16string>& files,
                                                  const std::u16string& command)
{
    // Option "x", file "/a/b" and command "Go" give "Kelvane", "-x", "/a/b", "--Go". Each stays
    // one argument, so spaces in a path need no quoting.
    std::vector<std::string> arguments {PROGRAM_WORD};
    for (const std::u16string& option : options)
        arguments.push_back(std::string("-").append(narrowUtf8(option)));
    for (const std::u16string& file : files)
        arguments.push_back(narrowUtf8(file));
    arguments.push_back(std::string("--").append(narrowUtf8(command)));
    return arguments;
}

std::string Launcher::programPath()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&Launcher::programPath), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string folder(resolved);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/opt/k/lib/a.so" becomes "/opt/k/lib" here, and the result is "/opt/k/lib/../bin/Kelvane".
    folder.resize(slash);
    return folder + "/../bin/" + PROGRAM_WORD;
}

int Launcher::spawn(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty() || program.front() != '/' || arguments.empty())
        return -1;
    // The pointers refer into the caller's strings, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // The file actions run in the child in the order added: 0, 1 and 2 are opened on /dev/null
    // first, then everything from 3 up is closed. Once one call fails, ready skips the rest and
    // nothing is started.
    bool ready = true;
    for (const int fd : {0, 1, 2})
        ready = ready
            && ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                                  fd == 0 ? O_RDONLY : O_WRONLY, 0)
                == 0;
    ready = ready && ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    ready = ready && ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
    pid_t pid = -1;
    if (ready
        && ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace Kelvane::ShellEx
