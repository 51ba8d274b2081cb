#include "problemreport.h"

#include "problemreporttask.h"

#include <QDir>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace Kelvane::Ui {

const QString ProblemReport::ENCODING = QStringLiteral("UTF-8");
const QString ProblemReport::PRODUCT_VALUE = QStringLiteral("Kelvane");
const QString ProblemReport::KIND_VALUE = QStringLiteral("problem");
const QString ProblemReport::FORMAT_VALUE = QStringLiteral("1");
const QString ProblemReport::RECEIPT_VALUE = QStringLiteral("kelvane-report-received");
const QString ProblemReport::SUCCESS_BEGIN = QStringLiteral("<kelvane-report-sent>");
const QString ProblemReport::SUCCESS_END = QStringLiteral("</kelvane-report-sent>");
const QString ProblemReport::ERROR_BEGIN = QStringLiteral("<kelvane-report-error>");
const QString ProblemReport::ERROR_END = QStringLiteral("</kelvane-report-error>");
const QString ProblemReport::INITIAL_MESSAGE = QStringLiteral("The report has not been sent yet.");
const QString ProblemReport::RECEIVED_MESSAGE
    = QStringLiteral("Thank you: the report has been received.");
const QString ProblemReport::UNEXPECTED_ANSWER
    = QStringLiteral("The server gave an answer that was not expected:\n");
const QString ProblemReport::REPLACEMENT = QStringLiteral("[removed]");

namespace {

// The field texts carry the names of the form's fields and their separators.
const QByteArray s_summaryField = "summary=";
const QByteArray s_detailsField = "&details=";
const QByteArray s_receiptField = "&receipt=";
const QByteArray s_productField = "&product=";
const QByteArray s_kindField = "&kind=";
const QByteArray s_formatField = "&format=";
const QByteArray s_submitField = "&submit=";
const QByteArray s_submitValue = "Send";

QByteArray encoded(const QString& value)
{
    // Every byte outside the unreserved set is escaped, so "&", "=" and "+" stay data.
    return QUrl::toPercentEncoding(value);
}

/// The user's names as the system knows them: the login name of the process's user and the
/// names its environment gives.
QStringList userNames()
{
    QStringList names;
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name)
        names << QString::fromLocal8Bit(found->pw_name);
    return names;
}

/// A separator of paths, as it is or percent-encoded.
const QLatin1String s_separator("(?:/|%2F)");

/// The pattern of a text as it is or percent-encoded, with its "/" in either form.
QString literal(const QString& text)
{
    QStringList forms;
    for (const QString& part : text.split(QLatin1Char('/')))
        forms << QRegularExpression::escape(part);
    QString plain = forms.join(s_separator);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    if (encoded != text && !text.contains(QLatin1Char('/')))
        plain = QStringLiteral("(?:") + plain + u'|' + QRegularExpression::escape(encoded) + u')';
    return plain;
}

/// A name as a pattern where it stands as a name: not inside a longer word ("ann" in
/// "channel"), whatever its length, but beside anything other than a letter: a digit, "_",
/// a separator of a path, an address or an e-mail, the ends of the text, or the escape of
/// such a character ("%2Fann"; letters of ASCII are never escaped, so an escape below %80
/// is never one).
QString nameAlternative(const QString& name)
{
    return QStringLiteral("(?:(?<![\\p{L}\\p{M}])|(?<=%[0-7][0-9A-Fa-f]))") + literal(name)
        + QStringLiteral("(?![\\p{L}\\p{M}])");
}

} // namespace

PersonalNames PersonalNames::ofThisProcess()
{
    return PersonalNames {QDir::cleanPath(QDir::homePath()), userNames(),
                          QSysInfo::machineHostName().trimmed()};
}

QRegularExpression ProblemReport::cleaningPattern(const PersonalNames& personal)
{
    QStringList alternatives;
    // The home folder first: it usually holds the user's name, and goes as a whole.
    if (personal.home.size() > 1)
        alternatives << literal(personal.home);
    alternatives << s_separator + QStringLiteral("(?:home|Users)") + s_separator
            + QStringLiteral("(?:(?!%2F)[^/\\s])+");
    QStringList names;
    for (const QString& user : personal.users)
        if (!user.trimmed().isEmpty())
            names << user.trimmed();
    if (const QString host = personal.host.trimmed(); !host.isEmpty()) {
        names << host;
        // The short name and the domain of a host with a domain.
        if (const qsizetype dot = host.indexOf(QLatin1Char('.')); dot > 0) {
            names << host.left(dot);
            if (host.indexOf(QLatin1Char('.'), dot + 1) > dot)
                names << host.mid(dot + 1);
        }
    }
    names.removeDuplicates();
    // Longer names first, so that a name that contains another goes as a whole.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : names)
        alternatives << nameAlternative(name);
    return QRegularExpression(alternatives.join(QLatin1Char('|')),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

namespace {

QString cleanWith(const QString& text, const QRegularExpression& pattern)
{
    // The user information of a web address ("https://user:password@host") holds a name
    // and often a secret.
    static const QRegularExpression userInfo(QStringLiteral("(?<=://)[^/\\s@]+(?=@)"));
    QString cleaned = text;
    cleaned.replace(userInfo, ProblemReport::REPLACEMENT);
    cleaned.replace(pattern, ProblemReport::REPLACEMENT);
    return cleaned;
}

} // namespace

ProblemReport::ProblemReport(const QString& summary, const QString& details)
    : m_summary(clean(summary))
    , m_details(clean(details))
    , m_message(INITIAL_MESSAGE)
{ }

std::shared_ptr<ProblemReportTask> ProblemReport::createTask(std::shared_ptr<ProblemReport> report,
                                                             ReportChannel channel)
{
    return std::make_shared<ProblemReportTask>(std::move(report), std::move(channel));
}

const QRegularExpression& ProblemReport::cleaningPattern()
{
    static const QRegularExpression pattern = cleaningPattern(PersonalNames::ofThisProcess());
    return pattern;
}

QString ProblemReport::clean(const QString& text)
{
    return cleanWith(text, cleaningPattern());
}

QString ProblemReport::clean(const QString& text, const PersonalNames& names)
{
    return cleanWith(text, cleaningPattern(names));
}

QByteArray ProblemReport::writeForm(const ProblemReport& report)
{
    QByteArray form = s_summaryField + encoded(report.summary());
    if (!report.details().isEmpty())
        form += s_detailsField + encoded(report.details());
    form += s_receiptField + encoded(RECEIPT_VALUE);
    form += s_productField + encoded(PRODUCT_VALUE);
    form += s_kindField + encoded(KIND_VALUE);
    form += s_formatField + encoded(FORMAT_VALUE);
    form += s_submitField + s_submitValue;
    return form;
}

void ProblemReport::readReply(const QString& reply, ProblemReport& report)
{
    const auto between
        = [&reply](const QString& begin, const QString& end) -> std::optional<QString> {
        const qsizetype start = reply.indexOf(begin);
        if (start < 0)
            return std::nullopt;
        const qsizetype from = start + begin.size();
        const qsizetype to = reply.indexOf(end, from);
        if (to < 0)
            return std::nullopt;
        return reply.mid(from, to - from);
    };
    if (const std::optional<QString> text = between(SUCCESS_BEGIN, SUCCESS_END)) {
        report.setSent(true);
        report.setMessage(*text == RECEIPT_VALUE ? RECEIVED_MESSAGE : *text);
        return;
    }
    report.setSent(false);
    if (const std::optional<QString> text = between(ERROR_BEGIN, ERROR_END)) {
        report.setMessage(*text);
        return;
    }
    report.setMessage(UNEXPECTED_ANSWER + reply);
}

} // namespace Kelvane::Ui
