#include "problemtext.h"

#include <core/services/corelogging.h>
#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>
#include <core/services/plugin/runningversion.h>

#include <platform/version.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

#include <mutex>

namespace Kelvane::Ui {

namespace {

const QString s_causedBy = QStringLiteral("Caused by: ");
const QString s_systemHeader = QStringLiteral("System:");
const QString s_bundlesHeader = QStringLiteral("Installed bundles:");
const QString s_processorsLabel = QStringLiteral("Processors: ");
const QString s_totalMemoryLabel = QStringLiteral("Total memory: ");
const QString s_freeMemoryLabel = QStringLiteral("Free memory: ");
const QString s_noBundles = QStringLiteral("(The installed bundles are not known.)");
const QString s_null = QStringLiteral("null");
const QString s_unknownFailure = QStringLiteral("Unknown failure");
const QChar s_lineEnd = QLatin1Char('\n');
// A cause chain that loops must still give a finite text.
constexpr int s_maxCauses = 32;

std::mutex s_listingMutex;
BundleListing s_listing; // guarded by s_listingMutex

QString environment(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString();
}

QString platformName()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::platformName()
        : QString();
}

/// The facts about the running system that a report carries: names and how to get each.
/// A fact that is not known gives a null text. Nothing personal (user or host names,
/// folders) is in the list: the text is meant to be sent.
const std::vector<std::pair<QString, std::function<QString()>>>& systemProperties()
{
    static const std::vector<std::pair<QString, std::function<QString()>>> properties = {
        {QStringLiteral("application.name"),
         [] {
             return QCoreApplication::applicationName();
         }},
        {QStringLiteral("application.version"),
         [] {
             // The program's own version, which the platform does not hand to Qt.
             return Core::RunningVersion::version().toString();
         }},
        {QStringLiteral("qt.version"),
         [] {
             return QString::fromLatin1(qVersion());
         }},
        {QStringLiteral("qt.build"),
         [] {
             return QString::fromLatin1(QLibraryInfo::build());
         }},
        {QStringLiteral("os.type"),
         [] {
             return QSysInfo::productType();
         }},
        {QStringLiteral("os.version"),
         [] {
             return QSysInfo::productVersion();
         }},
        {QStringLiteral("os.name"),
         [] {
             return QSysInfo::prettyProductName();
         }},
        {QStringLiteral("os.kernel"),
         [] {
             return QSysInfo::kernelType();
         }},
        {QStringLiteral("os.kernel.version"),
         [] {
             return QSysInfo::kernelVersion();
         }},
        {QStringLiteral("cpu.architecture"),
         [] {
             return QSysInfo::currentCpuArchitecture();
         }},
        {QStringLiteral("build.cpu.architecture"),
         [] {
             return QSysInfo::buildCpuArchitecture();
         }},
        {QStringLiteral("build.abi"),
         [] {
             return QSysInfo::buildAbi();
         }},
        {QStringLiteral("ui.platform"),
         [] {
             return platformName();
         }},
        {QStringLiteral("ui.locale"),
         [] {
             return QLocale().name();
         }},
        {QStringLiteral("env.LANG"),
         [] {
             return environment("LANG");
         }},
        {QStringLiteral("env.XDG_CURRENT_DESKTOP"),
         [] {
             return environment("XDG_CURRENT_DESKTOP");
         }},
        {QStringLiteral("env.XDG_SESSION_TYPE"),
         [] {
             return environment("XDG_SESSION_TYPE");
         }},
    };
    return properties;
}

/// A figure of /proc/meminfo in bytes, or an empty text when it cannot be read.
QString memoryFigure(const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith(QByteArray(key + ':')))
            continue;
        const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong kilobytes = fields.value(0).toULongLong(&ok);
        if (ok)
            return QString::number(kilobytes * 1024);
    }
    return QString();
}

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

} // namespace

std::exception_ptr directCause(const std::exception_ptr& failure)
{
    if (!failure)
        return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const Core::CoreFailure& core) {
        if (core.cause())
            return core.cause();
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&core))
            return nested->nested_ptr();
    } catch (const std::nested_exception& nested) {
        return nested.nested_ptr();
    } catch (...) { }
    return nullptr;
}

QString failureTypeName(const std::exception_ptr& failure)
{
    if (!failure)
        return s_null;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return QString::fromStdString(Core::typeName(typeid(caught)));
    } catch (...) {
        return s_unknownFailure;
    }
}

QString failureMessageOrNull(const std::exception_ptr& failure)
{
    if (!failure)
        return s_null;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        const QString message = Core::failureMessage(caught);
        return message.isEmpty() ? s_null : message;
    } catch (...) {
        return s_null;
    }
}

QString failureTrace(const std::exception_ptr& failure)
{
    QString text = Core::failureText(failure) + s_lineEnd;
    std::exception_ptr cause = directCause(failure);
    for (int depth = 0; cause && depth < s_maxCauses; ++depth) {
        text += s_causedBy + Core::failureText(cause) + s_lineEnd;
        cause = directCause(cause);
    }
    return text;
}

void printFailureTrace(const std::exception_ptr& failure)
{
    QString trace = failureTrace(failure);
    if (trace.endsWith(s_lineEnd))
        trace.chop(1); // the log ends the message's line itself
    qCWarning(Core::lcProblems).noquote() << trace;
}

QString problemText(const std::exception_ptr& problem)
{
    QString text = failureTrace(problem);
    text += s_lineEnd + s_systemHeader + s_lineEnd;
    for (const auto& [name, value] : systemProperties()) {
        const QString known = value();
        text += name + QLatin1Char('=') + (known.isEmpty() ? s_null : known) + s_lineEnd;
    }
    text += s_processorsLabel + QString::number(QThread::idealThreadCount()) + s_lineEnd;
    text += s_totalMemoryLabel + orUnknown(memoryFigure("MemTotal")) + s_lineEnd;
    text += s_freeMemoryLabel + orUnknown(memoryFigure("MemAvailable")) + s_lineEnd;
    text += s_lineEnd + s_bundlesHeader + s_lineEnd;

    BundleListing listing;
    {
        const std::lock_guard lock(s_listingMutex);
        listing = s_listing;
    }
    const auto bundles = listing ? listing() : std::nullopt;
    if (!bundles) {
        text += s_noBundles + s_lineEnd;
        return text;
    }
    for (const auto& [name, version] : *bundles)
        text += name + QLatin1Char('=') + version + s_lineEnd;
    return text;
}

void setBundleListing(BundleListing listing)
{
    const std::lock_guard lock(s_listingMutex);
    s_listing = std::move(listing);
}

const std::vector<QString>& systemPropertyNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> all;
        for (const auto& property : systemProperties())
            all.push_back(property.first);
        return all;
    }();
    return names;
}

} // namespace Kelvane::Ui
