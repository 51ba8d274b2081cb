/*
 * Tests the objects through which an editor reads and writes single settings without knowing their
 * keys. The factory ties each descriptor to one key of the table, values travel as QVariant, and
 * the tests check both directions by comparing the descriptor with the table. A value of the wrong
 * type must be refused before anything is stored. Choices and fonts add a translation step: a
 * choice is stored as its text, a font as a name and a height under two keys.
 */
#include <core/settings/settings/fontsettingvalue.h>
#include <core/settings/settings/settingdescriptor.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingsaccessor.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <QFont>

#include <gtest/gtest.h>

namespace Kelvane::Settings {
namespace {

const QString s_key = QStringLiteral("key");

// The label is the stored text in capitals, "FIRST" for "first", so a descriptor that stored the
// label by mistake would fail the tests.
class Choice final : public ChoiceSource
{
public:
    explicit Choice(const char* stored)
        : m_stored(QString::fromLatin1(stored))
    { }
    QString label() const override { return m_stored.toUpper(); }
    QString storedText() const override { return m_stored; }
    QString toolTip() const override { return QString(); }

private:
    QString m_stored;
};

// Descriptors take and return choices by pointer, so these objects must outlive them, and the
// tests can compare addresses.
const Choice s_first("first");
const Choice s_second("second");

class SettingDescriptorTest : public ::testing::Test
{
protected:
    // The table must stay declared before the factory: members are initialised in this order, and
    // the factory is built from the table.
    SettingsAccessor table;
    SettingDescriptorFactory factory {table};
};

TEST_F(SettingDescriptorTest, EachKindReadsAndWritesItsKeyThroughTheTable)
{
    const auto flag = factory.newFlagSetting(QStringLiteral("flag"));
    EXPECT_EQ(flag->get(), QVariant(false)) << "no value, no default";
    flag->set(QVariant(true));
    EXPECT_TRUE(table.getBoolean(QStringLiteral("flag")));

    const auto number = factory.newIntSetting(QStringLiteral("int"));
    // The default is set after the descriptor was made and is still found, so the descriptor looks
    // at the table on each read.
    table.setDefault(QStringLiteral("int"), 7);
    EXPECT_EQ(number->get(), QVariant(7));
    number->set(QVariant(8));
    EXPECT_EQ(table.getInt(QStringLiteral("int")), 8);

    const auto real = factory.newDoubleSetting(QStringLiteral("double"));
    real->set(QVariant(2.5));
    EXPECT_EQ(real->get(), QVariant(2.5));
    // A float is accepted as well as a double. 0.25 is exact in both types, so widening it does
    // not disturb the comparison.
    real->set(QVariant(0.25f));
    EXPECT_EQ(table.getDouble(QStringLiteral("double")), 0.25);

    const auto text = factory.newStringSetting(QStringLiteral("text"));
    EXPECT_EQ(text->get(), QVariant(QString(QLatin1String(""))));
    text->set(QVariant(QStringLiteral("words")));
    EXPECT_EQ(table.getString(QStringLiteral("text")), QStringLiteral("words"));

    EXPECT_EQ(dynamic_cast<SettingDescriptor&>(*text).key(), QStringLiteral("text"));
}

TEST_F(SettingDescriptorTest, AValueOfTheWrongTypeIsRefusedAndNothingIsStored)
{
    // The unique_ptr makes a case impossible to copy, so the loop below has to go through the
    // array by reference.
    struct Case
    {
        const char* name;
        std::unique_ptr<SettingValue> value;
        QVariant wrong;
    };
    // QVariant could convert most of these values, such as 1 to true, but the descriptors ask for
    // the exact kind and do not convert.
    Case cases[] = {
        {"flag given text", factory.newFlagSetting(s_key), QVariant(QStringLiteral("true"))},
        {"flag given int", factory.newFlagSetting(s_key), QVariant(1)},
        {"int given double", factory.newIntSetting(s_key), QVariant(1.0)},
        {"int given nothing", factory.newIntSetting(s_key), QVariant()},
        {"double given int", factory.newDoubleSetting(s_key), QVariant(1)},
        {"text given int", factory.newStringSetting(s_key), QVariant(1)},
        {"choice given text", factory.newChoiceSetting(s_key, {&s_first}),
         QVariant(QStringLiteral("first"))},
        {"font given text",
         std::make_unique<FontSettingValue>(factory.newStringSetting(s_key),
                                            factory.newIntSetting(s_key)),
         QVariant(QStringLiteral("Sans"))},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.value->set(c.wrong), Core::IllegalArgument);
        // All cases use the same key, so a single value stored by mistake would show here.
        EXPECT_FALSE(table.contains(s_key));
    }
    const auto text = factory.newStringSetting(s_key);
    EXPECT_THROW(text->set(QVariant()), Core::UncheckedFailure) << "an absent text";
    // The variant does have the text type, but the string in it is null, which counts as absent
    // and not as an empty text.
    EXPECT_THROW(text->set(QVariant(QString())), Core::UncheckedFailure);
    EXPECT_FALSE(table.contains(s_key));
}

TEST_F(SettingDescriptorTest, ChoiceReadsTheMatchingChoiceElseTheFirst)
{
    const auto value = factory.newChoiceSetting(s_key, {&s_first, &s_second});
    const auto& choice = dynamic_cast<ChoiceSettingDescriptor&>(*value);
    EXPECT_EQ(choice.choices().size(), 2u);

    table.setValue(s_key, QStringLiteral("second"));
    EXPECT_EQ(value->get().value<const ChoiceSource*>(), &s_second);

    table.setValue(s_key, QStringLiteral("unknown"));
    const auto* read = value->get().value<const ChoiceSource*>();
    EXPECT_EQ(read, &s_first);
    // Writing back what was read replaces the unknown text by "first", so the fallback becomes the
    // stored choice.
    value->set(QVariant::fromValue(read));
    EXPECT_EQ(table.getString(s_key), QStringLiteral("first"));

    // The cast gives the variant the right pointer type, so it is the null itself that is refused.
    EXPECT_THROW(value->set(QVariant::fromValue(static_cast<const ChoiceSource*>(nullptr))),
                 Core::IllegalArgument);
    // With an empty list there is no first choice to fall back on.
    EXPECT_THROW(factory.newChoiceSetting(s_key, {})->get(), Core::IllegalArgument);
}

TEST_F(SettingDescriptorTest, FontJoinsNameAndHeight)
{
    // The font has no key of its own; it reads and writes through the two descriptors it is given.
    FontSettingValue font(factory.newStringSetting(QStringLiteral("face")),
                          factory.newIntSetting(QStringLiteral("height")));
    table.setDefault(QStringLiteral("face"), QStringLiteral("Serif"));
    table.setDefault(QStringLiteral("height"), 12);

    const auto shown = font.get().value<QFont>();
    EXPECT_EQ(shown.family(), QStringLiteral("Serif"));
    EXPECT_EQ(shown.pointSize(), 12);
    EXPECT_FALSE(shown.bold());
    EXPECT_FALSE(shown.italic());

    QFont chosen(QStringLiteral("Mono"));
    // The stored height is a whole number, so 10.5 becomes 11 and 10.49 becomes 10.
    for (const auto& [points, stored] : {std::pair {10.5, 11}, {10.49, 10}, {9.0, 9}}) {
        SCOPED_TRACE(points);
        chosen.setPointSizeF(points);
        font.set(QVariant(chosen));
        EXPECT_EQ(table.getString(QStringLiteral("face")), QStringLiteral("Mono"));
        EXPECT_EQ(table.getInt(QStringLiteral("height")), stored) << "halves round up";
    }

    // Written straight to the table, past the font's own set, to try heights that a chosen font
    // would not give.
    table.setValue(QStringLiteral("height"), 0);
    EXPECT_EQ(font.get().value<QFont>().family(), QStringLiteral("Mono"))
        << "height 0 gives the default size";
    table.setValue(QStringLiteral("height"), -1);
    EXPECT_THROW(font.get(), Core::IllegalArgument);
}

} // namespace
} // namespace Kelvane::Settings
