// Kelvane-desktop: starts the bundles of the installation, runs the contributed
// application with the program's arguments, stops the bundles and exits with the
// application's status. When the application asks for a restart, the program starts again
// from the same argument vector and its own absolute path: no shell, no search.

#include <platform/application.h>
#include <platform/framework.h>

#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <limits.h>
#include <unistd.h>

namespace {

/// Replaces this process by a new run of the same program file with the same arguments;
/// returns only when that fails.
void restart(char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "Kelvane-desktop: cannot find the program to start again: %s\n",
                     std::strerror(errno));
        return;
    }
    self[length] = '\0';
    std::fflush(nullptr);
    ::execv(self, argv);
    std::fprintf(stderr, "Kelvane-desktop: cannot start again: %s\n", std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    using Kelvane::Platform::Framework;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Framework reports what goes wrong with a bundle or the application and goes on; what
    // reaches this point means the platform itself could not run.
    try {
        Framework framework(Framework::installedBundleFolder());
        framework.start();
        const int exitCode = framework.runApplication(arguments);
        framework.stop();
        if (exitCode != Kelvane::Platform::Application::EXIT_RESTART)
            return exitCode;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Kelvane-desktop: %s\n", failure.what());
        return Framework::failureExitCode;
    } catch (...) {
        std::fprintf(stderr, "Kelvane-desktop: an unknown failure ended the program.\n");
        return Framework::failureExitCode;
    }
    // Everything of this run has stopped; the next run begins afresh.
    restart(argv);
    return Framework::failureExitCode;
}
