/*
 * Checks the line encoding of the link in both directions, and the parser of its counts, against
 * bytes and values written out by hand. The encoder and the decoder both carry state from call to
 * call: the encoder whether its mark is still due, the decoder the bytes of a line not yet
 * complete. The tests therefore use one object for several calls and cut the same input at
 * different places.
 */
#include <core/link/protocol/linecodec.h>
#include <core/link/protocol/linkioerror.h>

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Link {
namespace {

// Takes ints so that values such as 0xFE need no cast, and keeps zero bytes, at which a plain
// string literal would end.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Feeds `piece` bytes at a time, which must not be 0 or the loop would not advance. A last line
// without its end is not returned.
std::vector<std::u16string> decodeAll(const std::string& bytes, std::size_t piece)
{
    LineDecoder decoder;
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        decoder.feed(std::string_view(bytes).substr(i, piece));
        // One piece can complete several lines, so the decoder is emptied before it is fed again.
        while (std::optional<std::u16string> line = decoder.nextLine())
            lines.push_back(*line);
    }
    return lines;
}

TEST(LineEncoder, WritesBigEndianUnitsAndCrLfWithTheMarkOnlyOnce)
{
    LineEncoder marked(true);
    EXPECT_EQ(marked.encode(u"a\u4e2d"),
              bytesOf({0xFE, 0xFF, 0x00, 'a', 0x4E, 0x2D, 0x00, 0x0D, 0x00, 0x0A}));
    // The same encoder again: the mark is spent, and an empty line is just CR and LF, four bytes.
    EXPECT_EQ(marked.encode(u""), bytesOf({0x00, 0x0D, 0x00, 0x0A}));
    LineEncoder plain(false);
    EXPECT_EQ(plain.encode(u"v1"), bytesOf({0x00, 'v', 0x00, '1', 0x00, 0x0D, 0x00, 0x0A}));
}

TEST(LineDecoder, ReadsLinesWhateverTheSplitOfTheBytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    // Each encoder is called in sequence: the mark goes with the first line encoded.
    LineEncoder marked(true);
    LineEncoder plain(false);
    std::string markedText = marked.encode(u"KelvaneHello");
    markedText += marked.encode(u"/tmp/a b/\u6587.txt");
    // Without a mark the order of the two calls makes no difference, so they can share one
    // expression.
    const std::string plainText
        = plain.encode(u"KelvaneHello") + plain.encode(u"/tmp/a b/\u6587.txt");
    // A fresh encoder puts a mark in front of the second line. Only a mark at the start of the
    // stream is dropped; this one stays in the text as U+FEFF.
    std::string laterMark = plain.encode(u"x");
    laterMark += LineEncoder(true).encode(u"y");
    const Case cases[] = {
        {"with a mark", markedText, {u"KelvaneHello", u"/tmp/a b/\u6587.txt"}},
        {"without a mark", plainText, {u"KelvaneHello", u"/tmp/a b/\u6587.txt"}},
        {"a later mark stays", laterMark, {u"x", u"\uFEFFy"}},
        {"lone LF ends a line", bytesOf({0, 'a', 0, '\n', 0, 'b', 0, '\r', 0, '\n'}), {u"a", u"b"}},
        {"lone CR stays in the text", bytesOf({0, 'a', 0, '\r', 0, 'b', 0, '\n'}), {u"a\rb"}},
        {"empty lines", plain.encode(u"") + plain.encode(u""), {u"", u""}},
    };
    for (const Case& c : cases) {
        // Pieces of 1 split every unit, pieces of 3 split every other one, and the last size feeds
        // everything at once.
        for (const std::size_t piece : {std::size_t(1), std::size_t(3), c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(decodeAll(c.bytes, piece), c.lines);
        }
    }
}

TEST(LineDecoder, KnowsAnIncompleteLineAndRefusesOneTooLong)
{
    LineDecoder decoder(4);
    // One unit and the first half of the next; the 'b' fed below completes that half.
    decoder.feed(bytesOf({0, 'a', 0}));
    EXPECT_FALSE(decoder.nextLine());
    EXPECT_TRUE(decoder.hasPartialLine());
    decoder.feed(bytesOf({'b', 0, 'c', 0, 'd', 0, '\r', 0, '\n'}));
    EXPECT_EQ(decoder.nextLine(), u"abcd") << "a line of exactly the limit passes";
    EXPECT_FALSE(decoder.hasPartialLine());
    // Six units against a limit of four, with no line end. The decoder must refuse now, or a peer
    // that never ends its line could make it buffer without bound.
    decoder.feed(bytesOf({0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 'f'}));
    try {
        decoder.nextLine();
        ADD_FAILURE() << "a line over the limit must fail before its end arrives";
    } catch (const LinkIoError& error) {
        EXPECT_EQ(error.kind(), LinkIoError::Kind::TooLong);
    }
}

TEST(ParseCount, TakesOnlyPlainNonNegativeDecimalsWithinInt)
{
    struct Case
    {
        std::u16string text;
        std::optional<int> value;
    };
    // The largest int passes and one more is refused. Leading zeros are allowed, signs and blanks
    // are not, and U+FF11, a full-width digit one, does not count as a digit.
    const Case cases[] = {
        {u"0", 0},
        {u"10", 10},
        {u"0010", 10},
        {u"2147483647", 2147483647},
        {u"", std::nullopt},
        {u"-1", std::nullopt},
        {u"+1", std::nullopt},
        {u"2147483648", std::nullopt},
        {u"99999999999", std::nullopt},
        {u" 1", std::nullopt},
        {u"1a", std::nullopt},
        {u"\uFF11", std::nullopt},
    };
    for (const Case& c : cases) {
        // Cuts units down to single bytes, which is enough for a label in the failure message.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(parseCount(c.text), c.value);
    }
}

} // namespace
} // namespace Kelvane::Link
