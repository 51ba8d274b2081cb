// Runs the installation's bundles and the contributed application as Kelvane-desktop does,
// and, once the event loop runs, writes what the workbench shows on standard output and
// asks the platform to stop the application from a thread of its own, as a shut-down
// from outside the UI does. Exits with the application's status.

#include <platform/framework.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchwindow.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <thread>

namespace {

using Kelvane::Platform::Framework;
using Kelvane::Workbench::Workbench;

Framework* s_framework = nullptr;
std::thread s_stopper;

void print(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

void reportAndStop()
{
    const Workbench* workbench = Workbench::instance();
    if (!workbench) {
        print("no workbench");
    } else {
        for (const auto* window : workbench->getWorkbenchWindows()) {
            print("window: " + window->windowTitle().toUtf8()
                  + (window->isVisible() ? " shown" : " hidden"));
        }
    }
    s_stopper = std::thread([] {
        s_framework->stopApplication();
        print("stop returned");
    });
}

void whenTheApplicationExists()
{
    QTimer::singleShot(0, QCoreApplication::instance(), reportAndStop);
}

} // namespace

int main()
{
    Framework framework(Framework::installedBundleFolder());
    framework.start();
    s_framework = &framework;
    qAddPreRoutine(whenTheApplicationExists);
    const int exitCode = framework.runApplication({});
    if (s_stopper.joinable())
        s_stopper.join();
    framework.stop();
    print("exit code " + QByteArray::number(exitCode));
    return exitCode;
}
