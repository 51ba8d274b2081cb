/*
 * Checks the conversion from UTF-16 to UTF-8 for each encoded length and for unpaired surrogates.
 */
#include <core/link/protocol/utf16text.h>

#include <gtest/gtest.h>

namespace Kelvane::Link {
namespace {

TEST(Utf16Text, ConvertsToUtf8)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        std::string utf8;
    };
    // Lone surrogates are built from units because a literal cannot hold them. The "b" is a
    // separate literal, or it would be read as part of the \xbd escape.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"Open,x", "Open,x"},
        {"two bytes", u"\u00e9", "\xc3\xa9"},
        {"three bytes", u"\u4e2d", "\xe4\xb8\xad"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"lone high surrogate", std::u16string {u'a', char16_t(0xD800), u'b'},
         "a\xef\xbf\xbd"
         "b"},
        {"lone low surrogate at the end", std::u16string {u'a', char16_t(0xDC00)}, "a\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.text), c.utf8);
    }
}

} // namespace
} // namespace Kelvane::Link
