#include "framework.h"

#include "application.h"
#include "bundle.h"
#include "bundlemanifest.h"
#include "extensionregistry.h"
#include "failures.h"
#include "platformlogging.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace Kelvane::Platform {

namespace {

void report(const QString& message)
{
    qCWarning(lcPlatform).noquote() << message;
}

QString currentFailureText()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

bool codeUnitLess(const QString& left, const QString& right)
{
    return QString::compare(left, right, Qt::CaseSensitive) < 0;
}

} // namespace

struct Framework::Private
{
    QString folder;
    std::vector<std::unique_ptr<Bundle>> bundles; // by symbolic name
    std::unique_ptr<ExtensionRegistry> registry;
    std::vector<Bundle*> started; // in start order
    bool isStarted = false;

    // The running application and the stop requests still inside its stop, so that the
    // application is not destroyed under a stop that another thread is running.
    std::mutex applicationMutex;
    std::condition_variable stopCallsEnded;
    Application* runningApplication = nullptr; // guarded by applicationMutex
    int stopCalls = 0; // guarded by applicationMutex
};

QString Framework::coreBundleName()
{
    return QStringLiteral("kelvane.core");
}

QString Framework::installedBundleFolder()
{
    // The kernel's link to the running executable, so that neither the working folder nor
    // argv[0] can point the program at other modules; a link to the program is followed.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (executable.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(executable).absolutePath()
                           + QStringLiteral("/../lib/kelvane/bundles"));
}

Framework::Framework(const QString& bundleFolder)
    : d(new Private)
{
    if (bundleFolder.isEmpty() || QDir::isRelativePath(bundleFolder))
        throw InvalidArgument(QStringLiteral("Relative bundle folder '%1'").arg(bundleFolder));
    d->folder = QDir::cleanPath(bundleFolder);

    QList<BundleManifest> manifests;
    const QDir folder(d->folder);
    if (!folder.exists()) {
        report(QStringLiteral("The bundle folder '%1' does not exist.").arg(d->folder));
    } else {
        QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::NoSort);
        std::sort(entries.begin(), entries.end(),
                  [](const QFileInfo& left, const QFileInfo& right) {
                      return codeUnitLess(left.fileName(), right.fileName());
                  });
        for (const QFileInfo& entry : std::as_const(entries)) {
            if (!QLibrary::isLibrary(entry.fileName()))
                continue;
            auto loader = std::make_unique<QPluginLoader>(entry.absoluteFilePath());
            // Resolving every symbol of the module at load time turns a module with a
            // missing symbol into a load failure instead of a crash at its first call (the
            // libraries it needs are bound as they are called, see Bundle::load). The
            // module's code stays mapped after unloading, as Qt's plugin loader keeps it by
            // default, so that a pointer into it left behind by mistake (a vtable, a
            // registered Qt type) can't turn the program's exit into a crash.
            loader->setLoadHints(QLibrary::PreventUnloadHint | QLibrary::ResolveAllSymbolsHint);
            BundleManifest manifest;
            try {
                manifest = BundleManifest::fromPluginMetaData(loader->metaData());
            } catch (const BundleFailure& failure) {
                report(QStringLiteral("Ignoring the module '%1': %2")
                           .arg(entry.absoluteFilePath(), QString::fromUtf8(failure.what())));
                continue;
            }
            if (const Bundle* other = findBundle(manifest.symbolicName())) {
                report(QStringLiteral("Ignoring the module '%1': the bundle '%2' is already "
                                      "installed from '%3'.")
                           .arg(entry.absoluteFilePath(), manifest.symbolicName(),
                                other->modulePath()));
                continue;
            }
            // Owned before the vector grows: a failed growth must not leak the bundle.
            std::unique_ptr<Bundle> bundle(new Bundle(*this, std::move(loader), manifest));
            d->bundles.push_back(std::move(bundle));
            manifests.append(manifest);
        }
    }
    std::sort(d->bundles.begin(), d->bundles.end(),
              [](const std::unique_ptr<Bundle>& left, const std::unique_ptr<Bundle>& right) {
                  return codeUnitLess(left->symbolicName(), right->symbolicName());
              });
    d->registry = std::make_unique<ExtensionRegistry>(manifests);
}

Framework::~Framework()
{
    stop();
}

QString Framework::bundleFolder() const
{
    return d->folder;
}

std::vector<const Bundle*> Framework::bundles() const
{
    std::vector<const Bundle*> result;
    result.reserve(d->bundles.size());
    for (const auto& bundle : d->bundles)
        result.push_back(bundle.get());
    return result;
}

const Bundle* Framework::findBundle(const QString& symbolicName) const
{
    for (const auto& bundle : d->bundles) {
        if (bundle->symbolicName() == symbolicName)
            return bundle.get();
    }
    return nullptr;
}

const ExtensionRegistry& Framework::extensionRegistry() const
{
    return *d->registry;
}

void Framework::start()
{
    if (d->isStarted)
        throw InvalidArgument(QStringLiteral("Framework started twice '%1'").arg(d->folder));
    d->isStarted = true;

    std::vector<Bundle*> order;
    for (const auto& bundle : d->bundles)
        order.push_back(bundle.get());
    std::stable_partition(order.begin(), order.end(), [](const Bundle* bundle) {
        return bundle->symbolicName() == coreBundleName();
    });

    bool coreFailed = false;
    for (Bundle* bundle : order) {
        const bool isCore = bundle->symbolicName() == coreBundleName();
        const auto fail = [&](const QString& message) {
            report(message);
            bundle->fail(message);
            d->registry->withdraw(bundle->symbolicName());
            coreFailed = coreFailed || isCore;
        };
        // Every other bundle builds on the core: after the core's one reported failure they
        // stay unstarted, so the user reads that reason once rather than once per bundle.
        if (coreFailed) {
            bundle->fail(
                QStringLiteral("The core bundle '%1' did not start.").arg(coreBundleName()));
            d->registry->withdraw(bundle->symbolicName());
            continue;
        }
        try {
            bundle->load();
        } catch (...) {
            fail(QStringLiteral("The bundle '%1' could not be loaded from '%2': %3")
                     .arg(bundle->symbolicName(), bundle->modulePath(), currentFailureText()));
            continue;
        }
        try {
            bundle->start();
        } catch (...) {
            fail(QStringLiteral("The bundle '%1' failed to start: %2")
                     .arg(bundle->symbolicName(), currentFailureText()));
            continue;
        }
        d->started.push_back(bundle);
    }
}

int Framework::runApplication(const QStringList& arguments)
{
    if (!d->isStarted)
        throw InvalidArgument(QStringLiteral("Framework not started '%1'").arg(d->folder));

    const Bundle* core = findBundle(coreBundleName());
    if (!core) {
        report(QStringLiteral("The core bundle '%1' is not installed, so the program can't run.")
                   .arg(coreBundleName()));
        return failureExitCode;
    }
    // A core bundle that failed to start has said why once already; a second line would only
    // bury that reason.
    if (core->state() != BundleState::Active)
        return failureExitCode;

    const QList<Contribution> applications
        = d->registry->contributions(Application::extensionPointId());
    if (applications.isEmpty())
        return 0;
    const Contribution& chosen = applications.front();
    if (applications.size() > 1) {
        report(QStringLiteral("Several applications are contributed; running '%1' of the "
                              "bundle '%2' and ignoring the others.")
                   .arg(chosen.className(), chosen.contributorName()));
    }

    std::unique_ptr<Application> application;
    try {
        const Bundle* contributor = findBundle(chosen.contributorName());
        if (!contributor) {
            throw BundleFailure(
                QStringLiteral("The bundle '%1' is not installed.").arg(chosen.contributorName()));
        }
        application = contributor->createInstance<Application>(chosen.className());
    } catch (...) {
        report(QStringLiteral("The application '%1' of the bundle '%2' could not be created: %3")
                   .arg(chosen.className(), chosen.contributorName(), currentFailureText()));
        return failureExitCode;
    }

    {
        const std::lock_guard lock(d->applicationMutex);
        d->runningApplication = application.get();
    }
    int exitCode = failureExitCode;
    try {
        exitCode = application->start(ApplicationContext(arguments));
    } catch (...) {
        report(QStringLiteral("The application '%1' of the bundle '%2' failed: %3")
                   .arg(chosen.className(), chosen.contributorName(), currentFailureText()));
    }
    {
        std::unique_lock lock(d->applicationMutex);
        d->runningApplication = nullptr;
        d->stopCallsEnded.wait(lock, [this] { return d->stopCalls == 0; });
    }
    return exitCode;
}

void Framework::stopApplication()
{
    Application* application = nullptr;
    {
        const std::lock_guard lock(d->applicationMutex);
        if (!d->runningApplication)
            return;
        application = d->runningApplication;
        ++d->stopCalls;
    }
    // Called without the lock: a stop may wait for the thread that runs start.
    try {
        application->stop();
    } catch (...) {
        report(QStringLiteral("The application failed to stop: %1").arg(currentFailureText()));
    }
    // Notified under the lock: once the count reaches 0, runApplication may return and the
    // framework be destroyed, condition variable included, as soon as the lock is free.
    const std::lock_guard lock(d->applicationMutex);
    --d->stopCalls;
    d->stopCallsEnded.notify_all();
}

void Framework::stop()
{
    for (auto it = d->started.rbegin(); it != d->started.rend(); ++it) {
        Bundle* bundle = *it;
        try {
            bundle->stop();
        } catch (...) {
            report(QStringLiteral("The bundle '%1' failed to stop: %2")
                       .arg(bundle->symbolicName(), currentFailureText()));
        }
    }
    for (auto it = d->started.rbegin(); it != d->started.rend(); ++it)
        (*it)->unload();
    d->started.clear();
}

} // namespace Kelvane::Platform
