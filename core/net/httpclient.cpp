#include "httpclient.h"

#include "curllibrary.h"
#include "urltext.h"

#include <core/services/failures/failures.h>

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace Kelvane::Net {

namespace {

constexpr qsizetype s_errorBodyCap = 64 * 1024;
// The most body bytes gathered before they are written to a sink device.
constexpr size_t s_sinkBlockBytes = 256 * 1024;

const QLatin1String s_uiThread("network requests are not made on the UI thread");
const QLatin1String s_notHttp("only http and https addresses can be opened");
const QLatin1String s_plainHttp("plain http is only used with this machine");
const QLatin1String s_tooLarge("the answer is larger than the limit of %1 bytes");
const QLatin1String s_failed("Could not read %1: %2");
const QLatin1String s_stalled("less than %1 bytes arrived in %2 seconds");
const QLatin1String s_tooSlow("the answer arrived at %1 bytes/s, below the least of %2; given up");
const QLatin1String s_lowered("an https address is never redirected to another kind of address");
const QLatin1String s_notStored("the received bytes could not be stored");

using Internal::CurlLibrary;

struct CurlDeleter
{
    const CurlLibrary* library = nullptr;
    void operator()(CURL* handle) const { library->easyCleanup(handle); }
};
struct SlistDeleter
{
    const CurlLibrary* library = nullptr;
    void operator()(curl_slist* list) const { library->slistFreeAll(list); }
};

struct Transfer
{
    const CurlLibrary* library = nullptr;
    CURL* handle = nullptr;
    const std::function<bool(const char*, size_t)>* sink = nullptr;
    const HttpRequest* request = nullptr;
    HttpResponse response;
    bool tooLarge = false;
    bool sinkFailed = false;
    bool stopped = false;
    bool tooSlow = false;
    // The mean rate, in bytes a second, of a transfer given up as too slow.
    qint64 meanRate = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    long currentStatus() const
    {
        long status = 0;
        library->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

size_t onHeader(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A status line starts the headers of a new response (after a redirect or a 100).
    if (line.startsWith("HTTP/")) {
        transfer->response.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->response.headers.append(
            {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t length = size * count;
    const long status = transfer->currentStatus();
    if (status >= 300) {
        // Error pages and the bodies of redirects are never content.
        HttpResponse& response = transfer->response;
        const qsizetype room = s_errorBodyCap - response.errorBody.size();
        if (room > 0)
            response.errorBody.append(data, std::min(qsizetype(length), room));
        return length;
    }
    if (transfer->response.bodyBytes + qint64(length) > transfer->request->limits.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    if (!(*transfer->sink)(data, length)) {
        transfer->sinkFailed = true;
        return 0;
    }
    transfer->response.bodyBytes += qint64(length);
    return length;
}

int onProgress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* transfer = static_cast<Transfer*>(context);
    if (transfer->request->keepGoing && !transfer->request->keepGoing()) {
        transfer->stopped = true;
        return 1;
    }
    const HttpLimits& limits = transfer->request->limits;
    if (limits.minMeanBytesPerSecond <= 0)
        return 0;
    const qint64 elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - transfer->start)
                                 .count();
    if (elapsedMs < qint64(std::max(limits.meanRateGraceSeconds, 0)) * 1000 || elapsedMs <= 0)
        return 0;
    // Bytes either way count: an upload is as much a transfer as a download.
    const qint64 moved = qint64(received) + qint64(sent);
    if (moved * 1000 >= limits.minMeanBytesPerSecond * elapsedMs)
        return 0;
    transfer->tooSlow = true;
    transfer->meanRate = moved * 1000 / elapsedMs;
    return 1;
}

[[noreturn]] void fail(const QString& address, const QString& cause)
{
    throw HttpFailure(address, cause);
}

HttpResponse performWith(const CurlLibrary* given, const HttpRequest& request,
                         const std::function<bool(const char*, size_t)>& sink);

HttpResponse collect(const CurlLibrary* library, const HttpRequest& request, QByteArray& body)
{
    return performWith(library, request, [&body](const char* data, size_t length) {
        body.append(data, qsizetype(length));
        return true;
    });
}

} // namespace

HttpFailure::HttpFailure(const QString& address, const QString& reason)
    : CoreFailure(QString(s_failed).arg(address, reason))
    , m_address(address)
    , m_reason(reason)
{ }

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return QByteArray();
}

void HttpClient::requireWorkerThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // No address yet: the message says what was refused, never the program's name.
    if (application && QThread::currentThread() == application->thread())
        throw Core::CoreFailure(QStringLiteral("Network requests are not made on the UI thread."));
}

HttpResponse HttpClient::send(const HttpRequest& request, QIODevice& sink)
{
    // libcurl hands a body over in pieces of at most 16 KB. Written one by one, each piece
    // costs a system call and a copy through QFile's own buffer of the same size; gathered
    // into blocks, a 100 MB body is written in 400 calls instead of 6,400.
    std::unique_ptr<char[]> block;
    size_t filled = 0;
    const auto writeBlock = [&] {
        const bool written
            = filled == 0 || sink.write(block.get(), qint64(filled)) == qint64(filled);
        filled = 0;
        return written;
    };
    HttpResponse response = perform(request, [&](const char* data, size_t length) {
        if (filled + length > s_sinkBlockBytes && !writeBlock())
            return false;
        if (length >= s_sinkBlockBytes)
            return sink.write(data, qint64(length)) == qint64(length);
        if (!block)
            block = std::make_unique_for_overwrite<char[]>(s_sinkBlockBytes);
        std::memcpy(block.get() + filled, data, length);
        filled += length;
        return true;
    });
    if (!writeBlock())
        fail(UrlText::forMessage(request.url), s_notStored);
    return response;
}

HttpResponse HttpClient::send(const HttpRequest& request, QByteArray& body)
{
    return collect(nullptr, request, body);
}

HttpResponse HttpClient::perform(const HttpRequest& request, const Sink& sink)
{
    return performWith(nullptr, request, sink);
}

HttpResponse Internal::sendThrough(const CurlLibrary& library, const HttpRequest& request,
                                   QByteArray& body)
{
    return collect(&library, request, body);
}

namespace {

// Through the library given, or else the shared one, which the first request that passes
// the checks loads.
HttpResponse performWith(const CurlLibrary* given, const HttpRequest& request,
                         const std::function<bool(const char*, size_t)>& sink)
{
    const QString shown = UrlText::forMessage(request.url);
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || request.url.host().isEmpty())
        fail(shown, s_notHttp);
    if (request.requireTls && scheme == QLatin1String("http")
        && !UrlText::isLoopback(request.url.host()))
        fail(shown, s_plainHttp);
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && QThread::currentThread() == application->thread())
        fail(shown, s_uiThread);

    const CurlLibrary& library = given ? *given : CurlLibrary::shared();
    if (!library.failure().isEmpty())
        fail(shown, library.failure());
    std::unique_ptr<CURL, CurlDeleter> handle(library.easyInit(), CurlDeleter {&library});
    if (!handle)
        fail(shown, QStringLiteral("no transfer could be set up"));
    CURL* curl = handle.get();
    const auto setopt = library.easySetopt;

    Transfer transfer;
    transfer.library = &library;
    transfer.handle = curl;
    transfer.sink = &sink;
    transfer.request = &request;

    std::unique_ptr<curl_slist, SlistDeleter> headers(nullptr, SlistDeleter {&library});
    for (const auto& [name, value] : request.headers) {
        const QByteArray line = name + ": " + value;
        curl_slist* appended = library.slistAppend(headers.get(), line.constData());
        if (!appended)
            fail(shown, QStringLiteral("out of memory"));
        (void)headers.release();
        headers.reset(appended);
    }

    const QByteArray url = request.url.toEncoded();
    const QByteArray method = request.method;
    const HttpLimits& limits = request.limits;
    const QByteArray trusted = request.trustedCertificates.toLocal8Bit();
    char errorText[CURL_ERROR_SIZE] = {};

    setopt(curl, CURLOPT_URL, url.constData());
    setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never lowers an https transfer to plain http, where anyone on the way could
    // read or change it.
    const bool secure = scheme == QLatin1String("https");
    setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    setopt(curl, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    setopt(curl, CURLOPT_MAXREDIRS, long(limits.maxRedirects));
    setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trusted.isEmpty())
        setopt(curl, CURLOPT_CAINFO, trusted.constData());
    setopt(curl, CURLOPT_CONNECTTIMEOUT, long(limits.connectSeconds));
    // libcurl gives up when the average speed stays below the limit for the whole time:
    // less than stallBytes in stallSeconds.
    const long stallSeconds = std::max(limits.stallSeconds, 1);
    const long stallSpeed
        = long(std::max<qint64>((limits.stallBytes + stallSeconds - 1) / stallSeconds, 1));
    setopt(curl, CURLOPT_LOW_SPEED_LIMIT, stallSpeed);
    setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    setopt(curl, CURLOPT_TIMEOUT, long(std::max(limits.totalSeconds, 0)));
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Large bodies arrive in fewer, larger pieces.
    setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    // Object keys may hold "." and ".." segments: send the path as it is.
    setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (!request.body.isEmpty()) {
        // The body stays with the request, which outlives the transfer.
        setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    }
    if (method == "HEAD")
        setopt(curl, CURLOPT_NOBODY, 1L);
    else if (method != "GET" || !request.body.isEmpty())
        setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    setopt(curl, CURLOPT_HEADERDATA, &transfer);
    setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    setopt(curl, CURLOPT_WRITEDATA, &transfer);
    setopt(curl, CURLOPT_NOPROGRESS, 0L);
    setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    transfer.start = std::chrono::steady_clock::now();
    const CURLcode result = library.easyPerform(curl);
    if (transfer.tooSlow)
        fail(shown, QString(s_tooSlow).arg(transfer.meanRate).arg(limits.minMeanBytesPerSecond));
    if (transfer.tooLarge)
        fail(shown, QString(s_tooLarge).arg(limits.maxBodyBytes));
    if (transfer.sinkFailed)
        fail(shown, s_notStored);
    if (transfer.stopped)
        fail(shown, QStringLiteral("cancelled"));
    if (result == CURLE_OPERATION_TIMEDOUT
        && QByteArray(errorText).startsWith("Operation too slow"))
        fail(shown, QString(s_stalled).arg(limits.stallBytes).arg(stallSeconds));
    if (result == CURLE_UNSUPPORTED_PROTOCOL && secure)
        fail(shown, s_lowered);
    if (result != CURLE_OK) {
        QString cause = QString::fromUtf8(errorText).trimmed();
        if (cause.isEmpty())
            cause = QString::fromUtf8(library.easyStrerror(result));
        // libcurl's own texts may quote the address it was sent to (a redirect's target).
        cause.replace(QString::fromUtf8(url), shown);
        fail(shown, cause);
    }
    transfer.response.status = int(transfer.currentStatus());
    return transfer.response;
}

} // namespace

} // namespace Kelvane::Net
