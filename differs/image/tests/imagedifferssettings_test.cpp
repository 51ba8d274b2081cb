/*
 * Checks how the image settings read their background colour: the default, the text grammar with
 * its refusals, and what a copy carries over. The tests write raw text into the settings table and
 * read it back through backgroundRgb, so parsing happens on reading and not on writing.
 */
#include <differs/image/imagedifferssettings.h>

#include <core/settings/settings/settingsaccessor.h>

#include <gtest/gtest.h>

namespace Kelvane::Image {
namespace {

TEST(ImageDifferSettings, backgroundDefaultsToLightGrey)
{
    ImageDifferSettings settings;
    EXPECT_EQ(QColor(240, 240, 240), settings.backgroundRgb());
}

TEST(ImageDifferSettings, parsesTheColourEditorsGrammar)
{
    struct Case
    {
        const char* text;
        // An invalid QColor marks a text that backgroundRgb must refuse by throwing.
        QColor expected; // invalid: refused
    };
    const Case cases[] = {
        {"1 2 3", QColor(1, 2, 3)},
        {" 0   255\t9 ", QColor(0, 255, 9)},
        {"10 20 30 40", QColor(10, 20, 30)},
        {"1 2", QColor()},
        {"1 2 x", QColor()},
        {"1 2 256", QColor()},
        {"-1 2 3", QColor()},
        {"", QColor()},
    };
    // Any run of blanks or tabs separates the numbers, and a fourth number is dropped: "10 20 30
    // 40" gives 10, 20, 30. A component of 256 or -1 is refused, not clamped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ImageDifferSettings settings;
        settings.table().setValue(ImageDifferSettings::BACKGROUND_COLOR, QString::fromUtf8(c.text));
        if (c.expected.isValid())
            EXPECT_EQ(c.expected, settings.backgroundRgb());
        else
            EXPECT_THROW(settings.backgroundRgb(), std::invalid_argument);
    }
}

TEST(ImageDifferSettings, copyKeepsValueAndDefault)
{
    ImageDifferSettings settings;
    settings.table().setValue(ImageDifferSettings::BACKGROUND_COLOR, QStringLiteral("1 2 3"));
    const auto copy = settings.copy();
    auto* copied = dynamic_cast<ImageDifferSettings*>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(QColor(1, 2, 3), copied->backgroundRgb());
    // The default is compared separately, because the value set above hides it from backgroundRgb.
    EXPECT_EQ(ImageDifferSettings::DEFAULT_BACKGROUND,
              copied->table().getDefaultString(ImageDifferSettings::BACKGROUND_COLOR));
}

} // namespace
} // namespace Kelvane::Image
