/*
 * Collects the text between matches, then trims empty pieces from the end only.
 */
#include "textsplit.h"

namespace Kelvane::Core {

QStringList splitDroppingTrailingEmpty(const QString& text, const QRegularExpression& separator)
{
    QStringList pieces;
    qsizetype start = 0;
    bool matched = false;
    QRegularExpressionMatchIterator matches = separator.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // An empty match at the start would only make an empty first piece.
        if (match.capturedStart() == 0 && match.capturedLength() == 0)
            continue;
        matched = true;
        // "a,,b;" cut at [,;] gives "a", "", "b" here and a last "" after the loop; only that last
        // one is dropped.
        pieces.append(text.mid(start, match.capturedStart() - start));
        start = match.capturedEnd();
    }
    // Also taken when the sole match was the empty one skipped above.
    if (!matched)
        return {text};
    pieces.append(text.mid(start));
    while (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();
    return pieces;
}

} // namespace Kelvane::Core
