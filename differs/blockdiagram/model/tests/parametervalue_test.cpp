/*
 * Checks how the text of a parameter entry turns into typed values. The first test is table
 * driven: each row pairs an entry text with the text expected from one reader, and a reader binds
 * a fresh value to a fresh entry, reads it and turns the result, or the failure, into a string.
 * That common string form lets integers, rectangles, lists and enums share one loop. The remaining
 * tests build entries by hand to check binding, defaults, reading again after a failure, and
 * lookup by key in a table.
 */
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/parametertable.h>
#include <differs/blockdiagram/model/parametervalue.h>

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Kelvane::BlockDiagram {

// The constants of Keyword end in an underscore for the suffixed enum reader, which has to find
// IF_ from the text IF.
KELVANE_ENUM(DoorState, OPEN, CLOSED)
KELVANE_ENUM(Keyword, IF_, ELSE_)

namespace {

// Stands in the expected column for a read that throws, which keeps it apart from a read that
// gives the empty text.
const QString s_failed = QStringLiteral("<failed>");

// Binds a new value of kind V to an entry holding `text` and reads it with `read`; the
// text of the result, or s_failed when reading throws.
template<typename V, typename Read>
QString outcome(const QString& text, Read read, V value = V())
{
    // The section owns the leaf created below and deletes it when this call ends, so the result
    // has to leave as a string and not as a reference into the value or its entry.
    Core::TreeNode section(nullptr, QStringLiteral("S"));
    auto* leaf = new Core::KeyValueLeaf(&section, QStringLiteral("k"), text);
    value.bindEntry(leaf);
    // A std::logic_error, which includes std::invalid_argument and std::out_of_range, counts as a
    // failed parse. Other exceptions pass through and fail the test instead of matching a row that
    // expects a failure.
    try {
        return read(value);
    } catch (const std::invalid_argument&) {
        return s_failed;
    } catch (const std::logic_error&) {
        return s_failed;
    }
}

QString pointText(const QPoint& point)
{
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}

// Position first, then size: x 10, y 20, width 100 and height 50 give 10,20 100x50.
QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The length is passed along because a string_view need not end in a null character.
template<typename E>
QString nameText(E constant)
{
    const std::string_view name = Core::enumName(constant);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// One row of the table: name labels the trace when the row fails, text is what the entry holds,
// and read gives the string compared with expected.
struct ValueCase
{
    const char* name;
    QString text;
    QString expected;
    std::function<QString(const QString&)> read;
};

// Turns a typed read into a plain string function, so rows for different value kinds fit in one
// vector. Each call default-constructs its own V, so no parsed state passes from one row to the
// next.
template<typename V, typename Read>
std::function<QString(const QString&)> reader(Read read)
{
    return [read](const QString& text) {
        return outcome<V>(text, read);
    };
}

TEST(ParameterValueTest, ParsesEveryKind)
{
    const auto text = reader<TextValue>([](const TextValue& v) { return v.value(); });
    const auto raw = reader<RawTextValue>([](const RawTextValue& v) { return v.value(); });
    const auto integer
        = reader<IntegerValue>([](const IntegerValue& v) { return QString::number(v.value()); });
    const auto real
        = reader<RealValue>([](const RealValue& v) { return QString::number(v.value()); });
    const auto scaled = reader<ScaledSizeValue>(
        [](const ScaledSizeValue& v) { return QString::number(v.value()); });
    const auto boolean = reader<BooleanValue>([](const BooleanValue& v) {
        return v.value() ? QStringLiteral("true") : QStringLiteral("false");
    });
    const auto version
        = reader<VersionValue>([](const VersionValue& v) { return v.value().toString(); });
    const auto door = reader<EnumValue<DoorState>>(
        [](const EnumValue<DoorState>& v) { return nameText(v.value()); });
    const auto keyword = reader<SuffixedEnumValue<Keyword>>(
        [](const SuffixedEnumValue<Keyword>& v) { return nameText(v.value()); });
    const auto exact = reader<ExactEnumValue<DoorState>>(
        [](const ExactEnumValue<DoorState>& v) { return nameText(v.value()); });
    // Calls outcome directly because this value has to be constructed with labelPlacementText,
    // while reader always starts from a default-constructed one.
    const auto placement = [](const QString& value) {
        return outcome<EnumValue<LabelPlacement>>(
            value, [](const EnumValue<LabelPlacement>& v) { return nameText(v.value()); },
            EnumValue<LabelPlacement>(labelPlacementText));
    };
    const auto list = reader<TextListValue>(
        [](const TextListValue& v) { return v.value().join(QLatin1Char('|')); });
    const auto intPoint
        = reader<IntPointValue>([](const IntPointValue& v) { return pointText(v.value()); });
    const auto realPoint
        = reader<RealPointValue>([](const RealPointValue& v) { return pointText(v.value()); });
    const auto triple = reader<IntTripleValue>([](const IntTripleValue& v) {
        return QStringLiteral("%1 %2 %3").arg(v.first()).arg(v.second()).arg(v.third());
    });
    const auto realBounds
        = reader<RealBoundsValue>([](const RealBoundsValue& v) { return rectText(v.value()); });
    const auto bounds
        = reader<BoundsValue>([](const BoundsValue& v) { return rectText(v.value()); });
    const auto points = reader<PointListValue>([](const PointListValue& v) {
        QStringList texts;
        for (const QPoint& point : v.value())
            texts.append(pointText(point));
        return texts.join(QLatin1Char(' '));
    });
    // Shows the two reals and the point; the rows below use numbers that all differ, so a value
    // taken from the wrong place changes the text.
    const auto six = reader<SixNumberValue>([](const SixNumberValue& v) {
        return QStringLiteral("%1 %2 %3")
            .arg(v.firstReal())
            .arg(v.secondReal())
            .arg(pointText(v.point()));
    });
    // This reader and the next take the same entry text, a backslash and an n between a and b:
    // firstPart gives a, cleanedText gives both letters with a blank between them.
    const auto firstPart = reader<TextValue>([](const TextValue& v) { return v.firstPart(); });
    const auto cleaned = reader<TextValue>([](const TextValue& v) { return v.cleanedText(); });
    // Serves label and state names alike. In the label row the name lies between the equals sign
    // and the slash, giving f(x); in the state row the equals sign comes after the slash, in x=1,
    // and must not move the start of the name, so the result is On.
    const auto lastPart = reader<TextValue>([](const TextValue& v) { return v.lastPart(); });

    // Rows sit at the edges of each kind. The integer 2147483648 is one above the largest 32-bit
    // value, and 1e400 exceeds a double. Real points cut toward zero, so -2.9 gives -2. The two
    // rectangle kinds read their last two numbers differently: as width and height in real bounds,
    // so 100.9 and 50.1 give 100x50, but as right and bottom edges in bounds, so 10, 20, 110, 70
    // gives 110 - 10 = 100 by 70 - 20 = 50. A point list with three numbers fails as a whole
    // instead of dropping the odd one.
    const std::vector<ValueCase> cases = {
        {"text: quotes removed", QStringLiteral("\"a b\""), QStringLiteral("a b"), text},
        {"text: two quotes give the empty text", QStringLiteral("\"\""), QString(), text},
        {"text: a single quote stays", QStringLiteral("\""), QStringLiteral("\""), text},
        {"text: first line", QStringLiteral("\"a\\nb\""), QStringLiteral("a"), firstPart},
        {"text: on one line", QStringLiteral("\"a\\nb\""), QStringLiteral("a b"), cleaned},
        {"text: label name", QStringLiteral("\"y = f(x)/\\nentry: z\""), QStringLiteral("f(x)"),
         lastPart},
        {"text: state name", QStringLiteral("\"On/\\nen: x=1;\""), QStringLiteral("On"), lastPart},
        {"text: escapes decoded inside quotes", QStringLiteral("\"a\\nb\\\"c\\\\d\\qe\""),
         QStringLiteral("a\nb\"c\\d\\qe"), text},
        {"text: a written line break outside quotes", QStringLiteral("a\\nb"),
         QStringLiteral("a\nb"), text},
        {"raw text keeps quotes", QStringLiteral("\"a\""), QStringLiteral("\"a\""), raw},
        {"integer", QStringLiteral("-42"), QStringLiteral("-42"), integer},
        {"integer with plus", QStringLiteral("+7"), QStringLiteral("7"), integer},
        {"integer quoted", QStringLiteral("\"12\""), QStringLiteral("12"), integer},
        {"integer with an open quote", QStringLiteral("\"12"), s_failed, integer},
        {"integer empty", QString(), s_failed, integer},
        {"integer not trimmed", QStringLiteral(" 5"), s_failed, integer},
        {"integer smallest", QStringLiteral("-2147483648"), QStringLiteral("-2147483648"), integer},
        {"integer overflowing", QStringLiteral("2147483648"), s_failed, integer},
        {"integer far overflowing", QStringLiteral("99999999999999999999"), s_failed, integer},
        {"real with exponent", QStringLiteral("1.5e2"), QStringLiteral("150"), real},
        {"real not finite", QStringLiteral("inf"), s_failed, real},
        {"real not a number", QStringLiteral("nan"), s_failed, real},
        {"real too large", QStringLiteral("1e400"), s_failed, real},
        {"scaled size of 7", QStringLiteral("7"), QStringLiteral("5"), scaled},
        {"scaled size of 10", QStringLiteral("10"), QStringLiteral("7"), scaled},
        {"scaled size beyond int", QStringLiteral("1e12"), s_failed, scaled},
        {"boolean on", QStringLiteral("on"), QStringLiteral("true"), boolean},
        {"boolean off", QStringLiteral("off"), QStringLiteral("false"), boolean},
        {"boolean compared exactly", QStringLiteral("On"), s_failed, boolean},
        {"version", QStringLiteral("7.9"), QStringLiteral("7.9.0"), version},
        {"version malformed", QStringLiteral("seven"), s_failed, version},
        {"enum by letters", QStringLiteral("O-P EN2"), QStringLiteral("OPEN"), door},
        {"enum unknown", QStringLiteral("AJAR"), s_failed, door},
        {"enum with format names", QStringLiteral("alternate"), QStringLiteral("OPPOSITE"),
         placement},
        {"suffixed enum", QStringLiteral("IF"), QStringLiteral("IF_"), keyword},
        {"exact enum", QStringLiteral("CLOSED"), QStringLiteral("CLOSED"), exact},
        {"exact enum takes no other text", QStringLiteral("CLOSED "), s_failed, exact},
        {"text list", QStringLiteral("[a, b; c]"), QStringLiteral("a|b|c"), list},
        {"text list with blanks, quoted", QStringLiteral("\"[1 2.5  -1]\""),
         QStringLiteral("1|2.5|-1"), list},
        {"text list empty", QStringLiteral("\"[]\""), QString(), list},
        {"int point", QStringLiteral("[10, -20]"), QStringLiteral("10,-20"), intPoint},
        {"int point too short", QStringLiteral("[10]"), s_failed, intPoint},
        {"real point truncated", QStringLiteral("[1.9, -2.9]"), QStringLiteral("1,-2"), realPoint},
        {"real point beyond int", QStringLiteral("[1e10, 0]"), s_failed, realPoint},
        {"int triple", QStringLiteral("[1, 2, 3]"), QStringLiteral("1 2 3"), triple},
        {"real bounds", QStringLiteral("[1.5, 2.5, 100.9, 50.1]"), QStringLiteral("1,2 100x50"),
         realBounds},
        {"bounds from edges", QStringLiteral("[10, 20, 110, 70]"), QStringLiteral("10,20 100x50"),
         bounds},
        {"bounds too short", QStringLiteral("[10, 20, 110]"), s_failed, bounds},
        {"point list", QStringLiteral("[0, 0; 20, -5]"), QStringLiteral("0,0 20,-5"), points},
        {"point list empty", QStringLiteral("[]"), QString(), points},
        {"point list with a short group", QStringLiteral("[0, 0; 20]"), s_failed, points},
        {"six numbers", QStringLiteral("[1 2.5 3.5 4 5.9 6.1]"), QStringLiteral("2.5 3.5 5,6"),
         six},
        {"six numbers too few", QStringLiteral("[1 2 3 4 5]"), s_failed, six},
    };
    for (const ValueCase& c : cases) {
        // Adds the row's name to a failure message, since every row fails at the same source line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(c.text), c.expected);
    }
}

// Follows one value through its states: unbound it refuses to be read, bound it refuses a second
// entry, and after a reset it can be bound again. A second value shows the default taking effect.
TEST(ParameterValueTest, BindsOnceAndTakesADefaultOnlyWhenUnbound)
{
    Core::TreeNode section(nullptr, QStringLiteral("S"));
    // Both leaves have the key k but different values, so the number read tells which entry the
    // value is bound to.
    auto* first = new Core::KeyValueLeaf(&section, QStringLiteral("k"), QStringLiteral("1"));
    auto* second = new Core::KeyValueLeaf(&section, QStringLiteral("k"), QStringLiteral("2"));

    IntegerValue value;
    EXPECT_TRUE(value.isUnbound());
    EXPECT_THROW(value.value(), Core::UncheckedFailure);
    EXPECT_THROW(value.requireBound(), Core::UncheckedFailure);
    value.bindEntry(first);
    EXPECT_THROW(value.bindEntry(second), Core::UncheckedFailure);
    // A default set on a bound value is ignored without an exception: the read still gives 1 from
    // the entry, not 9.
    value.setDefault(QStringLiteral("9"));
    EXPECT_EQ(value.value(), 1);

    // Binding again is allowed only after this reset. The next read must give 2, which also shows
    // that the 1 parsed before is not kept.
    value.reset();
    value.bindEntry(second);
    EXPECT_EQ(value.value(), 2);

    IntegerValue defaulted;
    defaulted.setDefault(QStringLiteral("9"));
    EXPECT_EQ(defaulted.value(), 9);
    // The entry made for a default has no parent, so it belongs to no section and adds nothing to
    // a tree.
    EXPECT_EQ(defaulted.entry()->parent(), nullptr);
}

// A failure is not remembered as the value's result. The text x throws, and once the same leaf
// holds 3 the next read parses it, with no reset or new binding in between.
TEST(ParameterValueTest, AFailedParseFailsAgain)
{
    Core::TreeNode section(nullptr, QStringLiteral("S"));
    auto* leaf = new Core::KeyValueLeaf(&section, QStringLiteral("k"), QStringLiteral("x"));
    IntegerValue value;
    value.bindEntry(leaf);
    EXPECT_THROW(value.value(), Core::IllegalArgument);
    leaf->setValue(QStringLiteral("3"));
    EXPECT_EQ(value.value(), 3);
}

// A section and a leaf share the key k, and the section is added first, so a lookup that took the
// first match by key alone would return the wrong node. An unknown key gives null.
TEST(ParameterTableTest, FindPassesOverSections)
{
    Core::TreeNode section(nullptr, QStringLiteral("S"));
    auto* inner = new Core::TreeNode(&section, QStringLiteral("k"));
    auto* leaf = new Core::KeyValueLeaf(&section, QStringLiteral("k"), QStringLiteral("v"));
    ParameterTable table(nullptr);
    table.add(inner);
    table.add(leaf);
    EXPECT_EQ(table.find(QStringLiteral("k")), leaf);
    EXPECT_EQ(table.find(QStringLiteral("none")), nullptr);
    // The section that find passes over still counts as an entry of the table.
    EXPECT_EQ(table.entries().size(), 2u);
}

} // namespace
} // namespace Kelvane::BlockDiagram
