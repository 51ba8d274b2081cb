#pragma once

#include "lineending.h"

#include <differs/text/text_export.h>

#include <QString>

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
    /// The line ending of this platform's line separator.
    static LineEnding platformLineEnding();
};

} // namespace Kelvane::Text
