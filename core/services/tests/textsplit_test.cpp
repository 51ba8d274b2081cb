/*
 * Runs a table of texts through splitDroppingTrailingEmpty and compares the pieces with a list
 * written out by hand. The row's name goes into the trace, so a failure tells which row broke.
 */
#include <core/services/util/textsplit.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Core {
namespace {

struct SplitCase
{
    const char* name;
    const char* text;
    const char* pattern;
    std::vector<const char*> pieces;
};

TEST(TextSplitTest, DropsOnlyTrailingEmptyPieces)
{
    // An empty text gives one empty piece, while ",,," gives an empty list because all its pieces
    // are trailing empties. In "ab" the lookahead matches at index 1 and cuts there, but the empty
    // match of ^ at index 0 adds no "" in front.
    const std::vector<SplitCase> cases = {
        {"plain", "a,b,c", ",", {"a", "b", "c"}},
        {"no match keeps the text", "abc", ",", {"abc"}},
        {"empty text is one empty piece", "", ",", {""}},
        {"trailing empties dropped", "a,b,,,", ",", {"a", "b"}},
        {"inner empties kept", "a,,b", ",", {"a", "", "b"}},
        {"leading empty kept", ",a", ",", {"", "a"}},
        {"only separators give nothing", ",,,", ",", {}},
        {"pattern with blanks", "1, 2 ;3", "\\s*[,;]\\s*", {"1", "2", "3"}},
        {"empty match at the start makes no piece", "ab", "(?=b)|^", {"a", "b"}},
        {"multi-character separator", "a//b/", "//", {"a", "b/"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const char* piece : c.pieces)
            expected.append(QString::fromUtf8(piece));
        EXPECT_EQ(splitDroppingTrailingEmpty(QString::fromUtf8(c.text),
                                             QRegularExpression(QString::fromUtf8(c.pattern))),
                  expected);
    }
}

} // namespace
} // namespace Kelvane::Core
