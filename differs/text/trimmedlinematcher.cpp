/*
 * Matches lines by their trimmed text, which is also their key, so that equal() and key() agree.
 */
#include "trimmedlinematcher.h"

namespace Kelvane::Text {

TrimmedLineMatcher::~TrimmedLineMatcher() = default;

bool TrimmedLineMatcher::equal(const TextLine& lineA, const TextLine& lineB) const
{
    return lineA.trimmedText() == lineB.trimmedText();
}

bool TrimmedLineMatcher::hasKey() const
{
    return true;
}

// The key is a view into the line's own text, so the line must outlive it.
QStringView TrimmedLineMatcher::key(const TextLine& line) const
{
    return line.trimmedText();
}

} // namespace Kelvane::Text
