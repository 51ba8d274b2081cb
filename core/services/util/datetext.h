#pragma once

#include <core/services/services_export.h>

#include <QLocale>
#include <QString>

namespace Kelvane::Core {

/// Turns a time into the short date-and-time text of the user's locale, in the local time
/// zone. Formatting changes no state, so one instance may serve several threads.
class KELVANE_CORE_SERVICES_EXPORT DateText
{
public:
    /// Uses the default locale as it is now.
    DateText();

    /// The text of the time (milliseconds since 1970-01-01 00:00 UTC) in the local zone.
    QString formatTime(qint64 millis) const;
    /// The instance shared by the whole program, made on first use.
    static const DateText& sharedDateText();
    /// formatTime of the shared instance.
    static QString timeText(qint64 millis);

private:
    QLocale m_locale;
    QString m_format;
};

} // namespace Kelvane::Core
