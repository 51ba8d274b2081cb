/*
 * Checks that file names given as raw bytes survive the way through QString and back.
 * LocalFiles::decodeName turns bytes that are not valid UTF-8 into percent escapes, and encodeName
 * undoes them. A table pins the exact texts, and a seeded random run checks the round trip on
 * mixed byte strings.
 */
#include <core/services/vfs/localfiles.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <random>

namespace Kelvane::Core {
namespace {

using namespace Qt::StringLiterals;

// The byte E9 alone is no UTF-8 and becomes %E9. A name that already contains the characters %E9
// gets %25E9, or both would read back as the same byte. %20 and %41 stand for ASCII bytes, which
// need no escape, so they stay unchanged.
TEST(LocalNameBytesTest, BytesThatAreNotUtf8GetAnEscapeThatReadsBack)
{
    const struct
    {
        const char* label;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", "caf\xc3\xa9.txt", u"café.txt"_s},
        {"latin-1 byte", "caf\xe9.txt", u"caf%E9.txt"_s},
        {"truncated sequence", "a\xe2\x82", u"a%E2%82"_s},
        {"overlong slash", "\xc0\xaf", u"%C0%AF"_s},
        {"encoded surrogate", "\xed\xa0\x80", u"%ED%A0%80"_s},
        {"percent left alone", "50% off %20 %41", u"50% off %20 %41"_s},
        {"percent before an escape", "%E9 and %25", u"%25E9 and %2525"_s},
        {"percent before a lower-case escape", "%e9", u"%25e9"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LocalFiles::decodeName(c.bytes), c.text);
        EXPECT_EQ(LocalFiles::encodeName(c.text), c.bytes);
    }
}

TEST(LocalNameBytesTest, EveryByteStringReadsBackToItself)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<int> length(0, 12);
    // Bytes that make escapes, valid and broken UTF-8 likely.
    const QByteArray pieces[]
        = {"%", "E9", "e9", "25", "7F", "\xe9", "\xc3", "\xa9", "\x80", "\xf0\x9f\x98\x80",
           "a", "/",  "|"};
    // Single pieces can join into something valid: C3 followed by A9 is é, while either one alone
    // is broken.
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        for (int i = length(random); i > 0; --i)
            bytes += pieces[pick(random)];
        const QString text = LocalFiles::decodeName(bytes);
        // The loss would show here: two byte strings with the same text could not both come back.
        ASSERT_EQ(LocalFiles::encodeName(text), bytes) << bytes.toHex().toStdString();
        // The text is valid Unicode: it survives being stored as UTF-8.
        ASSERT_EQ(QString::fromUtf8(text.toUtf8()), text) << bytes.toHex().toStdString();
    }
}

} // namespace
} // namespace Kelvane::Core
