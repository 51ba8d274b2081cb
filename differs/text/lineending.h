#pragma once

#include <differs/text/text_export.h>

#include <core/services/failures/enums.h>

#include <QString>

namespace Kelvane::Text {

/// The line terminator that a text file uses, decided from its first terminator.
KELVANE_ENUM(LineEnding, CRLF, CR, LF)

/// The separator written between lines: CR LF, CR or LF. Throws Checks::unhandledValue for
/// an unknown value.
KELVANE_DIFFERS_TEXT_EXPORT QString separator(LineEnding ending);
/// A short text for the file information bar.
KELVANE_DIFFERS_TEXT_EXPORT QString label(LineEnding ending);
/// The constant of that name; an unknown name is an illegal argument quoting it.
KELVANE_DIFFERS_TEXT_EXPORT LineEnding lineEndingNamed(const QString& name);

} // namespace Kelvane::Text
