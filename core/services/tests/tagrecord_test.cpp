/*
 * Checks how TagRecord escapes attribute values and copies itself. Escaping is tested on chosen
 * values and then on random ones, first through escapeValue and unescapeValue alone and then
 * through text made by StructuredWriter and read by StructuredReader. The rule behind both is that
 * decoding gives back exactly the value that was encoded, even when the value itself looks like an
 * escaped form.
 */
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/text/tagrecord.h>

#include "textsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace Kelvane::Core {
namespace {

TEST(TagRecordTest, EscapedValuesHoldNoQuoteOrLineBreakAndDecodeExactly)
{
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("a \"quoted\" word"),
        QStringLiteral("line\r\nbreaks\rand\nmore"),
        QStringLiteral("<tag attr=\"1\"/>"),
        // Escaped forms as literal text must not be decoded into their plain forms.
        QStringLiteral("&quot;"),
        QStringLiteral("&amp;quot;"),
        QStringLiteral("&#10;&#13;&lt;&amp;"),
        QStringLiteral("& ; &; &q &#1"),
    };
    // A value stands between double quotes on a single line, so a raw quote would end it early and
    // a raw line break would split the tag.
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const QString escaped = TagRecord::escapeValue(value);
        EXPECT_FALSE(escaped.contains(u'"'));
        EXPECT_FALSE(escaped.contains(u'\r'));
        EXPECT_FALSE(escaped.contains(u'\n'));
        // Decoding has to be a single pass. The value "&quot;" is escaped to "&amp;quot;";
        // decoding &amp; first and &quot; afterwards would turn that into a bare quote. A null
        // QString equals an empty one here.
        EXPECT_EQ(TagRecord::unescapeValue(escaped), value);
    }
    // Shows the order of replacement: escaping the quote before the ampersand would give
    // "a&amp;&amp;quot;b".
    EXPECT_EQ(TagRecord::escapeValue(QStringLiteral("a&\"b")), QStringLiteral("a&amp;&quot;b"));
}

TEST(TagRecordTest, CopyRecordHasItsOwnAttributes)
{
    TagRecord original(QStringLiteral("a"), TagKind::OPEN,
                       attributesOf({{QStringLiteral("x"), QStringLiteral("1")}}));
    TagRecord copy = original.copyRecord();
    // Changes the copy only. If the two shared one map, the original would now show 2.
    copy.attributes()->insert(QStringLiteral("x"), QStringLiteral("2"));
    EXPECT_EQ(original.attributes()->value(QStringLiteral("x")), QStringLiteral("1"));

    // A record without a map must stay without one; the copy may not turn it into an empty map.
    const TagRecord noMap(QStringLiteral("a"), TagKind::CLOSE, std::nullopt);
    EXPECT_FALSE(noMap.copyRecord().attributes().has_value());
}

// Random values over an alphabet rich in the characters and escaped forms that matter must
// come back exactly, through the escaping functions and through a written and read file.
TEST(TagRecordTest, RandomValuesSurviveWriteThenRead)
{
    // Single characters can join into escaped forms by chance, such as "&", "#", "1", "3" and ";",
    // or into broken ones. The whole forms at the end make such values frequent, and the emoji
    // takes two UTF-16 units.
    const QStringList pieces = {
        QStringLiteral("&"),      QStringLiteral(";"),          QStringLiteral("\""),
        QStringLiteral("<"),      QStringLiteral(">"),          QStringLiteral("\r"),
        QStringLiteral("\n"),     QStringLiteral("#"),          QStringLiteral("1"),
        QStringLiteral("3"),      QStringLiteral("0"),          QStringLiteral("a"),
        QStringLiteral("m"),      QStringLiteral("p"),          QStringLiteral("q"),
        QStringLiteral("u"),      QStringLiteral("o"),          QStringLiteral("t"),
        QStringLiteral("l"),      QStringLiteral(" "),          QStringLiteral("\t"),
        QStringLiteral("="),      QStringLiteral("/"),          QStringLiteral("\u00e9"),
        QStringLiteral("\u20ac"), QStringLiteral("\U0001F600"), QStringLiteral("&amp;"),
        QStringLiteral("&quot;"), QStringLiteral("&#13;"),      QStringLiteral("&#10;"),
        QStringLiteral("&lt;"),
    };
    // A fixed seed repeats the same values on every run with the same standard library, and
    // failures print it.
    constexpr unsigned seed = 20240611;
    std::mt19937 random(seed);
    // Both bounds are inclusive, so the last index is the size less one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(pieces.size()) - 1);
    std::uniform_int_distribution<int> length(0, 24);

    QStringList values;
    for (int i = 0; i < 2000; ++i) {
        QString value;
        // The length is drawn once, when the loop starts. A draw of 0 gives an empty value, which
        // is tested too.
        for (int n = length(random); n > 0; --n)
            value += pieces[pick(random)];
        values.append(value);
    }

    // Runs before the file round trip, so a fault in the escaping shows up here and not as a
    // reading error.
    for (const QString& value : values)
        ASSERT_EQ(TagRecord::unescapeValue(TagRecord::escapeValue(value)), value)
            << "seed " << seed;

    const QString text = writtenText([&values](StructuredWriter& writer) {
        writer.startElement(QStringLiteral("values"));
        for (const QString& value : values) {
            writer.startElement(QStringLiteral("v"));
            writer.setAttribute(QStringLiteral("text"), value);
            writer.endElement(QStringLiteral("v"));
        }
        writer.endElement(QStringLiteral("values"));
    });
    StructuredReader reader = StructuredReader::fromText(text, QStringLiteral("random"));
    reader.readStart(QStringLiteral("values"));
    // Values carry no index in the text; only their order pairs each element with the value it was
    // written from.
    for (const QString& value : values) {
        reader.readStart(QStringLiteral("v"));
        ASSERT_EQ(reader.attribute(QStringLiteral("text")), value) << "seed " << seed;
        reader.readEnd(QStringLiteral("v"));
    }
    reader.readEnd(QStringLiteral("values"));
    reader.close();
}

} // namespace
} // namespace Kelvane::Core
