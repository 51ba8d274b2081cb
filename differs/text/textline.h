#pragma once

#include "lineending.h"

#include <differs/text/text_export.h>

#include <QString>
#include <QStringView>

#include <optional>

namespace Kelvane::Text {

/// One line of a text, without its terminator, and the terminator that followed it in its
/// file, so that saving writes every line back with its own. Immutable.
class KELVANE_DIFFERS_TEXT_EXPORT TextLine
{
public:
    TextLine() = default;
    explicit TextLine(QString text);
    TextLine(QString text, std::optional<LineEnding> ending);

    const QString& text() const { return m_text; }
    /// The terminator after the line; none for the last line of a file, a text held in
    /// memory, and a line that took the place of a last line.
    std::optional<LineEnding> ending() const;
    /// The text without leading and trailing characters up to U+0020 (blanks, tabs and the
    /// other control characters); a view into text(). Found on each call, so that a line
    /// costs no more than its text.
    QStringView trimmedText() const;

    /// Lines compare by their text: the terminator is not part of what is compared.
    friend bool operator==(const TextLine& a, const TextLine& b) { return a.m_text == b.m_text; }

private:
    QString m_text;
    // The ordinal of the LineEnding plus one; 0 for none. One byte beside the text.
    quint8 m_ending = 0;
};

} // namespace Kelvane::Text
