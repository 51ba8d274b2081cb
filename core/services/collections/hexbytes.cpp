/*
 * Finishes the joins for joinTexts and joinLabels, which collect the texts first, and throws for
 * dropLast and joinTexts.
 */
#include "hexbytes.h"

namespace Kelvane::Core {

namespace {

const QLatin1String s_emptyJoinText("");
const QLatin1Char s_joinSeparator(' ');

} // namespace

QString HexBytes::emptyJoinText()
{
    return s_emptyJoinText;
}

QString HexBytes::join(const QStringList& texts)
{
    return texts.isEmpty() ? emptyJoinText() : texts.join(s_joinSeparator);
}

void HexBytes::failDropLastOfEmpty()
{
    throw UncheckedFailure(QStringLiteral("An empty array has no last element to drop."));
}

// Only joinTexts fails here; joinLabels shows a null label as "null" instead.
void HexBytes::failAbsentElement()
{
    throw UncheckedFailure(QStringLiteral("Every element to join must be present."));
}

} // namespace Kelvane::Core
