#pragma once

#include <string_view>

namespace Kelvane::Link {

/// The fixed words of the menu line form, the same in the main program and the
/// context-menu library.
class MenuVocabulary
{
public:
    MenuVocabulary() = delete;

    /// Separates the fields of a menu line and the segments of a menu entry's text path.
    static constexpr std::u16string_view SEPARATOR = u",";
    /// Stands in a menu line for an entry without an image.
    static constexpr std::u16string_view NULL_MARKER = u"Nu1l$#@";
    /// The third field of a menu line.
    static constexpr std::u16string_view ENABLED = u"enabled";
    static constexpr std::u16string_view DISABLED = u"disabled";
    /// Each one in front of a menu line stands for one level below the root.
    static constexpr char16_t DEPTH_MARK = u'*';
};

} // namespace Kelvane::Link
