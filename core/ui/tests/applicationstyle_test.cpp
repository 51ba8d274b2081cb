#include <core/ui/kit/applicationstyle.h>

#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kelvane::Ui::ApplicationStyle;

// The icons the style reads itself must look exactly as the base style's would, in every
// size, direction, mode and state a bar or tab asks for.
TEST(ApplicationStyleTest, TheIconsItReadsItselfLookAsTheBaseStylesDo)
{
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(base);
    const ApplicationStyle style(QStringLiteral("Fusion"));
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const struct
    {
        const char* name;
        QStyle::StandardPixmap pixmap;
        const QStyleOption* option;
        QIcon::Mode mode;
        QIcon::State state;
    } cases[] = {
        {"menu bar extension", QStyle::SP_ToolBarHorizontalExtensionButton, nullptr,
         QIcon::Normal, QIcon::Off},
        {"right-to-left extension", QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft,
         QIcon::Normal, QIcon::Off},
        {"vertical extension", QStyle::SP_ToolBarVerticalExtensionButton, nullptr, QIcon::Normal,
         QIcon::Off},
        {"tab close", QStyle::SP_TabCloseButton, nullptr, QIcon::Normal, QIcon::Off},
        {"tab close pressed", QStyle::SP_TabCloseButton, nullptr, QIcon::Normal, QIcon::On},
        {"tab close hovered", QStyle::SP_TabCloseButton, nullptr, QIcon::Active, QIcon::Off},
        {"tab close disabled", QStyle::SP_TabCloseButton, nullptr, QIcon::Disabled, QIcon::Off},
        {"passed on", QStyle::SP_DialogOkButton, nullptr, QIcon::Normal, QIcon::Off},
    };
    for (const auto& c : cases) {
        const QIcon ours = style.standardIcon(c.pixmap, c.option);
        const QIcon theirs = base->standardIcon(c.pixmap, c.option);
        ASSERT_FALSE(theirs.isNull()) << c.name;
        for (const int size : {8, 16, 20, 32}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size));
            const QImage expected = theirs.pixmap(size, c.mode, c.state).toImage();
            const QImage actual = ours.pixmap(size, c.mode, c.state).toImage();
            EXPECT_EQ(actual.size(), expected.size());
            EXPECT_TRUE(actual.convertToFormat(QImage::Format_ARGB32)
                        == expected.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

} // namespace
