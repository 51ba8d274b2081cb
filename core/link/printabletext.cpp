/*
 * Spells out control characters as hex escapes, going through the text one UTF-16 unit at a time.
 */
#include "printabletext.h"

namespace Kelvane::Link {

namespace {

bool isControl(char16_t unit)
{
    return (unit < 0x20 && unit != u'\t') || unit == 0x7F || (unit >= 0x80 && unit <= 0x9F);
}

} // namespace

QString PrintableText::of(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (!isControl(unit)) {
            shown.append(character);
            continue;
        }
        shown.append(QStringLiteral("\\x"));
        // Padding gives a line feed as \x0a. Backslashes already in the text stay as they are.
        shown.append(QString::number(unit, 16).rightJustified(2, u'0'));
    }
    return shown;
}

} // namespace Kelvane::Link
