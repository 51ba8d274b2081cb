/*
 * Connects the problem dialogs to the HTTP client. Installing a source checks its address and
 * hands the problem dialog an opener holding a channel; the report dialog it opens uses that
 * channel's post function to send the form. Post turns the form into a request, collects the reply
 * body through a small write-only device and returns status and text. A source without a usable
 * address clears the opener, so an earlier one does not stay in force.
 */
#include "reportsender.h"

#include "helplogging.h"

#include <core/net/httpclient.h>
#include <core/settings/settings/coresettings.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/problems/problemreportdialog.h>

#include <QBuffer>
#include <QUrl>

namespace Kelvane::AppHelp {

namespace {

/// Collects the answer and tells the task of each piece as it arrives.
class ReplySink : public QIODevice
{
public:
    // The body is held by reference and must outlive the sink.
    ReplySink(QByteArray& body, std::function<void()> arrived)
        : m_body(body)
        , m_arrived(std::move(arrived))
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        m_body.append(data, qsizetype(length));
        if (m_arrived)
            m_arrived();
        return length;
    }

private:
    QByteArray& m_body;
    std::function<void()> m_arrived;
};

Ui::ReportReply post(const ReportSource& source, const Ui::ReportPost& form)
{
    Net::HttpRequest request;
    request.url = form.address;
    request.method = "POST";
    request.headers.append(
        {"Content-Type",
         "application/x-www-form-urlencoded; charset=" + Ui::ProblemReport::ENCODING.toLatin1()});
    request.body = form.form;
    // Reports go over verified HTTPS only: they describe the user's system.
    request.requireTls = true;
    // Checked before anything is sent. The message leaves out user info and query, which can hold
    // credentials.
    if (form.address.scheme() != QLatin1String("https"))
        throw Net::HttpFailure(
            form.address.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
            QStringLiteral("reports are only sent to https addresses"));
    request.trustedCertificates = source.trustedCertificates;
    // One value serves three limits: with 30, connecting, a stall and the whole transfer may take
    // 30 seconds each.
    request.limits.connectSeconds = form.timeoutSeconds;
    request.limits.stallSeconds = form.timeoutSeconds;
    request.limits.totalSeconds = form.timeoutSeconds;
    request.limits.maxBodyBytes = form.maxReplyBytes;
    // No redirect is followed, so the form goes to the configured address alone.
    request.limits.maxRedirects = 0;
    request.keepGoing = form.keepGoing;

    QByteArray body;
    ReplySink sink(body, form.chunkArrived);
    const Net::HttpResponse response = Net::HttpClient::send(request, sink);
    Ui::ReportReply reply;
    reply.status = response.status;
    // On a refusal the server's text comes from the response's error body, not from what the sink
    // collected.
    reply.body = response.succeeded() ? body : response.errorBody;
    return reply;
}

} // namespace

ReportSource ReportSource::fromCoreSettings()
{
    const Settings::CoreSettings settings(Settings::CoreSettings::defaultPath());
    ReportSource source;
    // An address of nothing but blanks becomes empty here, which install treats as reports being
    // off, without a warning.
    source.address = settings.reportAddress().trimmed();
    return source;
}

bool ReportSender::isUsableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // The host test matters because "https:report" has the right scheme but no host.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

Ui::ReportChannel ReportSender::channel(const ReportSource& source)
{
    Ui::ReportChannel channel;
    channel.address = source.address;
    channel.timeoutSeconds = source.timeoutSeconds;
    // The source is captured by value, so the channel can outlive the caller's object.
    channel.post = [source](const Ui::ReportPost& form) {
        return post(source, form);
    };
    return channel;
}

void ReportSender::install(const ReportSource& source)
{
    if (source.address.isEmpty()) {
        Ui::ProblemDialog::setReportOpener({});
        return;
    }
    if (!isUsableAddress(source.address)) {
        // The log line leaves out the configured address.
        qCWarning(lcReport) << "The report address is not an https address; reports are off.";
        Ui::ProblemDialog::setReportOpener({});
        return;
    }
    Ui::ProblemDialog::setReportOpener(
        [channel = channel(source)](QWidget* parent, std::exception_ptr problem) {
            auto* dialog = new Ui::ProblemReportDialog(parent, std::move(problem), channel);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->buildShellDialog();
        });
}

} // namespace Kelvane::AppHelp
