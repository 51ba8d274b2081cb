/*
 * Compares two lines by their full or by their trimmed text and offers that same text as the key,
 * so two lines are equal exactly when their keys are.
 */
#include "linematchers.h"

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

// The view owns no characters, so it must not outlive the line's text.
QStringView ExactLineMatcher::key(const TextLine& line) const
{
    return line.text();
}

TrimmedLineMatcher::~TrimmedLineMatcher() = default;

bool TrimmedLineMatcher::equal(const TextLine& lineA, const TextLine& lineB) const
{
    return lineA.trimmedText() == lineB.trimmedText();
}

bool TrimmedLineMatcher::hasKey() const
{
    return true;
}

QStringView TrimmedLineMatcher::key(const TextLine& line) const
{
    return line.trimmedText();
}

} // namespace Kelvane::Text
