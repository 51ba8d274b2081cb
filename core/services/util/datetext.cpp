/*
 * Formats times with a locale and a pattern fixed at construction, for the shared instance too.
 */
#include "datetext.h"

#include <QDateTime>

namespace Kelvane::Core {

// Needs m_locale declared before m_format, whose pattern is read from it.
DateText::DateText()
    : m_format(m_locale.dateTimeFormat(QLocale::ShortFormat))
{ }

QString DateText::formatTime(qint64 millis) const
{
    return m_locale.toString(QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime), m_format);
}

const DateText& DateText::sharedDateText()
{
    static const DateText shared;
    return shared;
}

QString DateText::timeText(qint64 millis)
{
    return sharedDateText().formatTime(millis);
}

} // namespace Kelvane::Core
