// Kelvane-desktop: starts the bundles of the installation, runs the contributed
// application with the program's arguments, stops the bundles and exits with the
// application's status.

#include <platform/framework.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>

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
        return exitCode;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Kelvane-desktop: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "Kelvane-desktop: an unknown failure ended the program.\n");
    }
    return Framework::failureExitCode;
}
