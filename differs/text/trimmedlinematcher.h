#pragma once

#include "textline.h"

#include <differs/text/text_export.h>

#include <core/compare/itemmatcher.h>

namespace Kelvane::Text {

/// Two lines are equal when their trimmed texts are: leading and trailing characters up to
/// U+0020 do not count; whitespace inside a line and the case of letters do.
class KELVANE_DIFFERS_TEXT_EXPORT TrimmedLineMatcher : public Compare::ItemMatcher<TextLine>
{
public:
    ~TrimmedLineMatcher() override;
    bool equal(const TextLine& lineA, const TextLine& lineB) const override;
    bool hasKey() const override;
    QStringView key(const TextLine& line) const override;
};

} // namespace Kelvane::Text
