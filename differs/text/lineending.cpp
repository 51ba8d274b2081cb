/*
 * Translates a line ending into the characters written to a file and the text shown to the user,
 * and finds one by its constant's name.
 */
#include "lineending.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Text {

QString separator(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CRLF:
        return QStringLiteral("\r\n");
    case LineEnding::CR:
        return QStringLiteral("\r");
    case LineEnding::LF:
        return QStringLiteral("\n");
    }
    // Reached only by a value outside the enumeration, since each case returns.
    throw Core::Checks::unhandledValue(ending);
}

QString label(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CRLF:
        return QStringLiteral("Windows (CR LF)");
    case LineEnding::CR:
        return QStringLiteral("Classic Mac (CR)");
    case LineEnding::LF:
        return QStringLiteral("Unix (LF)");
    }
    throw Core::Checks::unhandledValue(ending);
}

LineEnding lineEndingNamed(const QString& name)
{
    // Expects the constant's name, such as CRLF, not the text from label().
    if (const auto ending = Core::enumFromName<LineEnding>(name.toStdString()))
        return *ending;
    throw Core::Checks::badText(name);
}

} // namespace Kelvane::Text
