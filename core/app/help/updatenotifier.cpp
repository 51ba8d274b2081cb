/*
 * Fetches one web page on a worker thread and, unless the page carries the running build's marker,
 * has it shown as an update notice. start() creates the thread, whose run() calls fetchNotice()
 * and passes a returned page to notify(), which queues the window's creation on the display's
 * thread. The addresses travel by value in an UpdateSource, so the worker reads no settings. An
 * HttpFailure or an unsuitable reply ends in a log line and no page; other exceptions go to the
 * problem hook.
 */
#include "updatenotifier.h"

#include "helplogging.h"
#include "updatedialog.h"

#include <core/net/httpclient.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/runningversion.h>
#include <core/settings/settings/coresettings.h>
#include <platform/version.h>

#include <QBuffer>
#include <QUrl>

namespace Kelvane::AppHelp {

namespace {

const QLatin1String s_html("text/html");

} // namespace

const QString UpdateNotifier::LINK_PREFIX = QStringLiteral("update:");

UpdateSource UpdateSource::fromCoreSettings()
{
    const Settings::CoreSettings settings(Settings::CoreSettings::defaultPath());
    return {settings.updateAddress().trimmed(), settings.updateLinkBase().trimmed(), QString()};
}

QString UpdateNotifier::marker()
{
    return QStringLiteral("kelvane-current-build:") + Core::RunningVersion::version().toString();
}

UpdateCheckThread::UpdateCheckThread(QObject* display, UpdateSource source)
    : m_display(display)
    , m_source(std::move(source))
{
    // The thread object belongs to the thread that created it, so its deletion runs in that
    // thread's event loop once run() has returned. A caller must not use the pointer from start()
    // after that.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

UpdateCheckThread::~UpdateCheckThread()
{
    // Destroying a QThread that still runs is fatal, so an early deletion blocks here until run()
    // has returned.
    wait();
}

void UpdateCheckThread::run()
{
    // Nothing may leave the thread's top: a failure ends the check without a notice.
    try {
        if (const std::optional<QString> page = UpdateNotifier::fetchNotice(m_source)) {
            if (m_display)
                UpdateNotifier::notify(m_display, *page, m_source);
        }
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
}

QThread* UpdateNotifier::start(QObject* display, const UpdateSource& source)
{
    if (source.address.isEmpty())
        return nullptr;
    auto* thread = new UpdateCheckThread(display, source);
    thread->start();
    return thread;
}

void UpdateNotifier::notify(QObject* display, const QString& text, const UpdateSource& source)
{
    if (!display)
        return;
    // The lambda holds its own copies because it runs after notify() has returned. Qt discards the
    // queued call when the display is destroyed first.
    QMetaObject::invokeMethod(
        display, [text, linkBase = source.linkBase] { UpdateDialog::showNotice(text, linkBase); },
        Qt::QueuedConnection);
}

std::optional<QString> UpdateNotifier::fetchNotice(const UpdateSource& source)
{
    const QUrl url(source.address);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        qCWarning(lcUpdate) << "The update address is not an https address; no check.";
        return std::nullopt;
    }
    Net::HttpRequest request;
    request.url = url;
    request.method = "GET";
    request.requireTls = true;
    request.trustedCertificates = source.trustedCertificates;
    request.limits.connectSeconds = TIMEOUT_SECONDS;
    request.limits.stallSeconds = TIMEOUT_SECONDS;
    request.limits.totalSeconds = TIMEOUT_SECONDS;
    request.limits.maxBodyBytes = MAX_REPLY_BYTES;
    request.limits.maxRedirects = 0;
    QByteArray body;
    Net::HttpResponse response;
    try {
        response = Net::HttpClient::send(request, body);
    } catch (const Net::HttpFailure& failure) {
        // No network, a refused connection, a failed certificate check, a time-out, a reply
        // above the cap: no notice and no message.
        qCInfo(lcUpdate) << "The update check failed:" << failure.reason();
        return std::nullopt;
    }
    if (response.status != 200) {
        qCInfo(lcUpdate) << "The update check was answered with status" << response.status;
        return std::nullopt;
    }
    // A value such as "Text/HTML; charset=UTF-8" is cut at the semicolon, trimmed and lowercased
    // to "text/html" before it is compared.
    const QByteArray type = response.header("content-type").split(';').value(0).trimmed().toLower();
    if (type != QByteArray(s_html.data(), s_html.size())) {
        qCInfo(lcUpdate) << "The update check was answered with type" << type;
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(body);
    if (text.contains(marker()))
        return std::nullopt;
    return text;
}

} // namespace Kelvane::AppHelp
