#include "webfilesystemtype.h"

#include "webplugin.h"
#include "websettings.h"

#include <core/net/urltext.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/linkentry.h>
#include <core/services/vfs/tempfile.h>
#include <core/services/vfs/tempfolder.h>

#include <QDateTime>
#include <QFile>
#include <QUrl>

namespace Kelvane::Web {

const QString WebFileSystemType::ID = QStringLiteral("web");
const QString WebFileSystemType::NAME = QStringLiteral("Web addresses");
const QString WebFileSystemType::DOWNLOAD_FAILURE = QStringLiteral("Could not download ");

namespace {

const QLatin1String s_settingsFileName("web.settings");
const QLatin1String s_status("the server answered with status %1");

[[noreturn]] void failDownload(const QString& address, const QString& cause)
{
    throw Core::CoreFailure(std::make_exception_ptr(
        WebDownloadFailure(WebFileSystemType::DOWNLOAD_FAILURE + Net::UrlText::forMessage(address)
                           + u' ' + u'(' + cause + u')')));
}

} // namespace

WebDownloadFailure::WebDownloadFailure(const QString& message)
    : std::runtime_error(message.toStdString())
{ }

WebFileSystemType::WebFileSystemType()
    : FileSystemType(NAME, ID)
{
    m_limits.maxRedirects = 5;
}

WebFileSystemType::~WebFileSystemType() = default;

QString WebFileSystemType::settingsFile() const
{
    return WebPlugin::dataFolderPath() + u'/' + s_settingsFileName;
}

std::unique_ptr<Core::SettingsInterface> WebFileSystemType::createSettings() const
{
    return std::make_unique<WebSettings>();
}

std::shared_ptr<Core::FileEntry> WebFileSystemType::stat(const QString& address,
                                                         Core::ProgressMonitor& monitor)
{
    const qint64 time = timeOf(address);
    const qint64 size = sizeOf(address, monitor);
    return std::make_shared<Core::FileEntry>(time, false, true, size, false);
}

std::shared_ptr<Core::StreamEntry> WebFileSystemType::content(const QString& address,
                                                              Core::ProgressMonitor& monitor)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    Net::HttpRequest request;
    {
        std::lock_guard lock(m_mutex);
        request.limits = m_limits;
        request.trustedCertificates = m_trustedCertificates;
    }
    request.url = QUrl(address, QUrl::StrictMode);
    request.keepGoing = [&monitor] {
        return monitor.shouldContinue();
    };
    std::shared_ptr<Core::TempFile> file;
    try {
        file = Core::FileResolver::instance().tempFolder().newTempFile();
        std::unique_ptr<QFile> output = file->openRandomAccess();
        const Net::HttpResponse response = Net::HttpClient::send(request, *output);
        if (!response.succeeded())
            failDownload(address, QString(s_status).arg(response.status));
        if (!output->flush())
            failDownload(address, output->errorString());
        output->close();
    } catch (const Net::HttpFailure& failure) {
        file.reset(); // a failed download leaves no file
        failDownload(address, failure.reason());
    } catch (const Core::CoreFailure& failure) {
        if (failure.cause())
            throw;
        file.reset();
        failDownload(address, failure.message());
    }
    const qint64 size = file->length();
    recordInfo(address, start, size);
    return std::make_shared<Core::LinkEntry>(start, std::move(file));
}

std::shared_ptr<Core::FolderContents> WebFileSystemType::listing(const QString& /*address*/,
                                                                 Core::ProgressMonitor& /*monitor*/)
{
    throw Core::Checks::unsupported();
}

bool WebFileSystemType::canList() const
{
    return false;
}

bool WebFileSystemType::canBrowse() const
{
    return false;
}

qint64 WebFileSystemType::timeOf(const QString& address)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_times.constFind(address);
    if (found != m_times.constEnd())
        return *found;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_times.insert(address, now);
    return now;
}

qint64 WebFileSystemType::sizeOf(const QString& address, Core::ProgressMonitor& monitor)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sizes.constFind(address);
        if (found != m_sizes.constEnd())
            return *found;
    }
    content(address, monitor);
    std::lock_guard lock(m_mutex);
    return m_sizes.value(address);
}

void WebFileSystemType::recordInfo(const QString& address, qint64 time, qint64 size)
{
    std::lock_guard lock(m_mutex);
    m_times.insert(address, time);
    m_sizes.insert(address, size);
}

void WebFileSystemType::setLimits(const Net::HttpLimits& limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void WebFileSystemType::setTrustedCertificates(const QString& pemFile)
{
    std::lock_guard lock(m_mutex);
    m_trustedCertificates = pemFile;
}

void WebFileSystemType::declareOperations(
    std::vector<std::unique_ptr<Core::FileOperation>>& /*list*/)
{ }

} // namespace Kelvane::Web
