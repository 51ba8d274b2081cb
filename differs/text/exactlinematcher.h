#pragma once

#include "textline.h"

#include <differs/text/text_export.h>

#include <core/compare/itemmatcher.h>

namespace Kelvane::Text {

/// Two lines are equal when their texts are, character for character.
class KELVANE_DIFFERS_TEXT_EXPORT ExactLineMatcher : public Compare::ItemMatcher<TextLine>
{
public:
    ~ExactLineMatcher() override;
    bool equal(const TextLine& lineA, const TextLine& lineB) const override;
    bool hasKey() const override;
    QStringView key(const TextLine& line) const override;
};

} // namespace Kelvane::Text
