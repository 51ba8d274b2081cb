// Kelvane-desktop: starts the bundles of the installation, runs the contributed
// application with the program's arguments, stops the bundles and exits with the
// application's status. When the application asks for a restart, the program starts again
// from the same argument vector and its own absolute path: no shell, no search.

#include <platform/application.h>
#include <platform/bundle.h>
#include <platform/framework.h>

#include <QApplication>
#include <QMessageBox>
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

/// The reason the core bundle did not start, when a start with a window ends there: the
/// user who started it from a launcher sees no standard error, so the reason is shown on
/// screen as well. Nothing for a run without a window or when the core runs.
QString refusalToShow(const Kelvane::Platform::Framework& framework, const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("-nowindow")))
        return {};
    const Kelvane::Platform::Bundle* core
        = framework.findBundle(Kelvane::Platform::Framework::coreBundleName());
    if (!core || core->state() != Kelvane::Platform::BundleState::Failed)
        return {};
    return core->failure();
}

/// Shows the message in a box of its own and waits until it is closed. Nothing else runs
/// by now: the program ends after it.
void showRefusal(const QString& message)
{
    int argc = 1;
    char name[] = "Kelvane-desktop";
    char* argv[] = {name, nullptr};
    const QApplication application(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvane"),
                    QStringLiteral("Kelvane could not start.\n\n") + message, QMessageBox::Ok);
    box.exec();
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
        const QString refusal = refusalToShow(framework, arguments);
        framework.stop();
        if (!refusal.isEmpty())
            showRefusal(refusal);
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
