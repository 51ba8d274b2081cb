#pragma once

#include "lineending.h"

#include <differs/text/text_export.h>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QIODevice;

namespace Kelvane::Text {

/// Decides the line ending of a text from its first terminator.
class KELVANE_DIFFERS_TEXT_EXPORT LineEndingDetector
{
public:
    LineEndingDetector() = delete;

    /// Reads the stream as text in `charset` up to its first CR or LF: CR LF gives CRLF, CR
    /// followed by anything else or the end gives CR, LF gives LF, no terminator gives LF.
    /// Closes the stream. When reading fails, the failure is shown to the user
    /// (ProblemHook) and the platform's line ending is the result.
    static LineEnding detect(QIODevice& input, const QString& charset);
    /// The same decision over a text held in memory.
    static LineEnding detect(QStringView text);
    /// The same over bytes of a charset in which CR and LF are those single bytes and never
    /// part of another character (UTF-8, ISO-8859-1).
    static LineEnding detect(QByteArrayView bytes);
    /// The line ending of this platform's line separator.
    static LineEnding platformLineEnding();
};

} // namespace Kelvane::Text
