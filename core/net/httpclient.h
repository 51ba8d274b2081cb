#pragma once

#include <core/net/net_export.h>

#include <core/services/failures/failures.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;

namespace Kelvane::Net {

/// A transfer that failed: the address as messages show it (without user-info and query)
/// and the cause.
class KELVANE_CORE_NET_EXPORT HttpFailure : public Core::CoreFailure
{
public:
    HttpFailure(const QString& address, const QString& reason);

    QString address() const { return m_address; }
    QString reason() const { return m_reason; }

private:
    QString m_address;
    QString m_reason;
};

/// The bounds of one transfer.
struct KELVANE_CORE_NET_EXPORT HttpLimits
{
    /// Seconds to wait for a connection.
    int connectSeconds = 10;
    /// A transfer that receives less than stallBytes within stallSeconds is given up: a
    /// server that sends a trickle ends as surely as one that sends nothing.
    int stallSeconds = 30;
    qint64 stallBytes = 1024;
    /// Once meanRateGraceSeconds have passed, a transfer whose bytes arrived at a mean rate
    /// below minMeanBytesPerSecond is given up: a server that sends just enough to pass the
    /// stall check would otherwise hold it for as long as the body limit allows (1 GiB at
    /// 40 bytes a second is most of a year). 0 sets no floor.
    int meanRateGraceSeconds = 60;
    qint64 minMeanBytesPerSecond = 2 * 1024;
    /// The most bytes a body may have; a longer one fails the transfer.
    qint64 maxBodyBytes = qint64(1) << 30;
    /// Seconds the whole transfer may take; 0 for no limit beyond the stall limit.
    int totalSeconds = 0;
    /// How many redirects are followed (to http and https addresses only); 0 follows none.
    int maxRedirects = 0;
};

/// One request.
struct KELVANE_CORE_NET_EXPORT HttpRequest
{
    QUrl url;
    QByteArray method = "GET";
    /// Headers sent as they are, after libcurl's own.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// The bytes sent as the request's body; empty sends none.
    QByteArray body;
    HttpLimits limits;
    /// Plain http is refused unless the host is this machine's loopback interface (for
    /// requests that carry credentials).
    bool requireTls = false;
    /// A PEM file of the certificates to trust instead of the system's; empty for the
    /// system's.
    QString trustedCertificates;
    /// Asked now and then during the transfer; false ends it with a failure.
    std::function<bool()> keepGoing;
};

/// The answer to a request.
struct KELVANE_CORE_NET_EXPORT HttpResponse
{
    /// The final status code (after followed redirects).
    int status = 0;
    /// The final response's headers, names in lower case, in order of arrival.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// The body of a response whose status is 300 or above (its first 64 KB), which is never
    /// handed to the sink.
    QByteArray errorBody;
    /// The number of body bytes handed to the sink.
    qint64 bodyBytes = 0;

    /// The first header of that lower-case name; empty when there is none.
    QByteArray header(const QByteArray& name) const;
    bool succeeded() const { return status >= 200 && status < 300; }
};

/// A synchronous HTTP and HTTPS client over libcurl, for worker threads: a call on the
/// thread of the application's event loop fails at once, so that no window freezes while a
/// server answers. Certificates and host names are always checked; time-outs always set.
/// Messages name the address without its user-info and query, and never show a header.
/// Keeps no state between calls; any thread.
class KELVANE_CORE_NET_EXPORT HttpClient
{
public:
    HttpClient() = delete;

    /// Sends the request and writes a successful response's body to the sink as it
    /// arrives, in blocks of up to 256 KB (one buffer for the whole transfer). A response with
    /// status 300 or above (after redirects) is returned with its error body: the caller judges it.
    /// Throws HttpFailure naming the address and the cause for a refused address, a failed
    /// connection or certificate check, a time-out, a body above the cap, a failed write to the
    /// sink, and a call on the UI thread.
    static HttpResponse send(const HttpRequest& request, QIODevice& sink);
    /// The same with the body collected in memory (for small replies).
    static HttpResponse send(const HttpRequest& request, QByteArray& body);
    /// Throws CoreFailure when called on the application's UI thread.
    static void requireWorkerThread();

private:
    using Sink = std::function<bool(const char*, size_t)>;
    static HttpResponse perform(const HttpRequest& request, const Sink& sink);
};

} // namespace Kelvane::Net
