#pragma once

#include <differs/text/text_export.h>

#include <QString>
#include <QStringView>

namespace Kelvane::Text {

/// One line of a text, without its terminator. Immutable.
class KELVANE_DIFFERS_TEXT_EXPORT TextLine
{
public:
    TextLine() = default;
    explicit TextLine(QString text);

    const QString& text() const { return m_text; }
    /// The text without leading and trailing characters up to U+0020 (blanks, tabs and the
    /// other control characters); a view into text(). Found on each call, so that a line
    /// costs no more than its text.
    QStringView trimmedText() const;

    friend bool operator==(const TextLine& a, const TextLine& b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

} // namespace Kelvane::Text
