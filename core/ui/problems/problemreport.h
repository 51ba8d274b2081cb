#pragma once

#include <core/ui/ui_export.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace Kelvane::Ui {

class ProblemReportTask;

/// One transfer of a report form, as the task hands it to the transport.
struct KELVANE_CORE_UI_EXPORT ReportPost
{
    /// Where the form goes.
    QUrl address;
    /// The URL-encoded form (application/x-www-form-urlencoded, UTF-8).
    QByteArray form;
    /// Seconds allowed for connecting, and for the transfer once connected.
    int timeoutSeconds = 0;
    /// The most bytes the answer may have; a longer answer fails the transfer.
    qint64 maxReplyBytes = 0;
    /// Asked now and then during the transfer; false ends it with a failure.
    std::function<bool()> keepGoing;
    /// Called for each piece of the answer as it arrives.
    std::function<void()> chunkArrived;
};

/// The server's answer to a report form.
struct KELVANE_CORE_UI_EXPORT ReportReply
{
    int status = 0;
    QByteArray body;
};

/// Where reports go: the address and the transport that posts a form there. The transport
/// runs on the report's task thread and throws a std::exception when the transfer fails
/// (no connection, a failed certificate check, a time-out, an answer above the cap, a
/// cancel).
struct KELVANE_CORE_UI_EXPORT ReportChannel
{
    static constexpr int DEFAULT_TIMEOUT_SECONDS = 30;
    /// The answer of a report server is a short text: anything longer is refused.
    static constexpr qint64 MAX_REPLY_BYTES = 64 * 1024;

    QString address;
    int timeoutSeconds = DEFAULT_TIMEOUT_SECONDS;
    std::function<ReportReply(const ReportPost&)> post;
};

/// What makes a text personal: the home folder, the user's names and the host's name.
struct KELVANE_CORE_UI_EXPORT PersonalNames
{
    QString home;
    QStringList users;
    QString host;

    /// This process's: its home folder, its user's login and environment names, the host.
    static PersonalNames ofThisProcess();
};

/// One problem report: what is sent (a short summary and the details with the user's
/// comment, both cleaned of the user's home folder, user name and host name) and, after
/// sending, the outcome. Made on the UI thread; written by its task while that runs, and read
/// on the UI thread only after the task has ended.
class KELVANE_CORE_UI_EXPORT ProblemReport
{
public:
    /// The character encoding of the form.
    static const QString ENCODING;
    /// The fixed values sent with every report; the fourth is also what a server answers
    /// inside the success markers when it has nothing of its own to say.
    static const QString PRODUCT_VALUE;
    static const QString KIND_VALUE;
    static const QString FORMAT_VALUE;
    static const QString RECEIPT_VALUE;
    /// The markers around the text of a successful and of a refused report in the answer.
    static const QString SUCCESS_BEGIN;
    static const QString SUCCESS_END;
    static const QString ERROR_BEGIN;
    static const QString ERROR_END;
    /// The message before sending.
    static const QString INITIAL_MESSAGE;
    /// The message of a success answered with the receipt value.
    static const QString RECEIVED_MESSAGE;
    /// Put before an answer without markers.
    static const QString UNEXPECTED_ANSWER;
    /// What every personal part of a text is replaced by.
    static const QString REPLACEMENT;

    /// Stores both texts after cleaning them; the message is INITIAL_MESSAGE.
    ProblemReport(const QString& summary, const QString& details);

    QString summary() const { return m_summary; }
    QString details() const { return m_details; }
    bool isSent() const { return m_sent; }
    void setSent(bool sent) { m_sent = sent; }
    QString getMessage() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }

    /// A new task that sends the report through the channel; it shares the report.
    static std::shared_ptr<ProblemReportTask> createTask(std::shared_ptr<ProblemReport> report,
                                                         ReportChannel channel);

    /// The text with every personal part replaced by REPLACEMENT: the home folder, any
    /// folder under /home or /Users, the user's names where they stand as names (beside no
    /// letter: "report_alice.txt", "alice2" and "alice@host" lose the name, "malice" keeps
    /// it), the host's name, its short name and its domain, each also in percent-encoded
    /// form ("%2Fhome%2Falice"), and the user information ("user:password") of web
    /// addresses. For this process's names.
    static QString clean(const QString& text);
    /// The same for the given names.
    static QString clean(const QString& text, const PersonalNames& names);
    /// The pattern clean() replaces, for this process's user and host.
    static const QRegularExpression& cleaningPattern();
    /// The pattern for the given names.
    static QRegularExpression cleaningPattern(const PersonalNames& names);

    /// The form of the report: summary, details (when there are any), then the fixed values,
    /// each URL-encoded in ENCODING.
    static QByteArray writeForm(const ProblemReport& report);
    /// Reads the server's answer into the report: the text between the success markers
    /// (sent), else between the error markers (not sent), else the whole answer after
    /// UNEXPECTED_ANSWER (not sent).
    static void readReply(const QString& reply, ProblemReport& report);

private:
    QString m_summary;
    QString m_details;
    QString m_message;
    bool m_sent = false;
};

} // namespace Kelvane::Ui
