/*
 * Compares lines by their text alone and offers that same text as key, so equal lines have equal
 * keys.
 */
#include "exactlinematcher.h"

namespace Kelvane::Text {

ExactLineMatcher::~ExactLineMatcher() = default;

bool ExactLineMatcher::equal(const TextLine& lineA, const TextLine& lineB) const
{
    return lineA.text() == lineB.text();
}

bool ExactLineMatcher::hasKey() const
{
    return true;
}

QStringView ExactLineMatcher::key(const TextLine& line) const
{
    return line.text();
}

} // namespace Kelvane::Text
