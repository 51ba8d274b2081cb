/*
 * Converts text in both directions: narrowing is delegated to the link protocol's converter, while
 * widening is decoded here, one sequence at a time, with strict checks.
 */
#include "text.h"

#include <core/link/protocol/utf16text.h>

std::string narrowUtf8(std::u16string_view text)
{
    return Kelvane::Link::toUtf8(text);
}

std::u16string widenUtf8(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, and four bytes become
    // two units.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07u;
            minimum = 0x10000;
        }
        // Tested before the loop so that text[i + k] stays in range. A stray continuation byte
        // leaves length at 0 and fails here too.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (next & 0x3Fu);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past
        // Unicode's end.
        if (valid && length > 1
            && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += u'\uFFFD';
            // Skips one byte only, so E2 82 41 gives two U+FFFD and then "A".
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}
