/*
 * Checks that ApplicationStyle hands out the same standard icons as the Qt style beneath it. One
 * test builds the style and a bare style from the same key and compares their rendered icons pixel
 * by pixel. The other puts a proxy style with magenta icons beneath it and looks for that colour
 * in the result, so a base that overrides standardIcon must not be bypassed.
 */
#include <core/ui/kit/applicationstyle.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Kelvane::Ui::ApplicationStyle;

// The icons the style reads itself must look exactly as the base style's would, in every
// size, direction, mode and state a bar or tab asks for.
TEST(ApplicationStyleTest, TheIconsItReadsItselfLookAsTheBaseStylesDo)
{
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
    for (const QString& baseKey : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        // The factory returns null for a key it does not know and leaves ownership to the caller.
        const std::unique_ptr<QStyle> base(QStyleFactory::create(baseKey));
        ASSERT_TRUE(base) << baseKey.toStdString();
        const ApplicationStyle style(baseKey);
        for (const auto& c : cases) {
            const QIcon ours = style.standardIcon(c.pixmap, c.option);
            const QIcon theirs = base->standardIcon(c.pixmap, c.option);
            // Two null icons would render equal empty images, so without this check a case could
            // pass with nothing compared.
            EXPECT_FALSE(theirs.isNull()) << c.name;
            for (const int size : {8, 16, 20, 32, 48, 64, 128}) {
                SCOPED_TRACE(baseKey.toStdString() + ": " + c.name + " at "
                             + std::to_string(size));
                // QIcon may answer with a pixmap smaller than asked, say 16 pixels for a request
                // of 128, so the expected size comes from the base style's icon and not from the
                // loop.
                const QImage expected = theirs.pixmap(size, c.mode, c.state).toImage();
                const QImage actual = ours.pixmap(size, c.mode, c.state).toImage();
                EXPECT_EQ(actual.size(), expected.size());
                // QImage calls images of different formats unequal even when their pixels match;
                // converting both to ARGB32 leaves colour and alpha to decide.
                EXPECT_TRUE(actual.convertToFormat(QImage::Format_ARGB32)
                            == expected.convertToFormat(QImage::Format_ARGB32));
            }
        }
    }
}

/// A style of the desktop's own, such as a desktop environment's, that draws its bar arrows
/// and tab close buttons itself.
class OwnArrowsStyle : public QProxyStyle
{
public:
    OwnArrowsStyle()
        : QProxyStyle(QStringLiteral("Fusion"))
    { }

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        switch (standardIcon) {
        case SP_ToolBarHorizontalExtensionButton:
        case SP_ToolBarVerticalExtensionButton:
        case SP_TabCloseButton: {
            QPixmap own(16, 16);
            // A single flat colour lets the test recognise this icon from one pixel.
            own.fill(Qt::magenta);
            return QIcon(own);
        }
        default:
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        }
    }
};

TEST(ApplicationStyleTest, AStyleThatDrawsItsOwnArrowsAndCloseButtonsKeepsThem)
{
    ApplicationStyle style(QStringLiteral("Fusion"));
    // The base is swapped after construction, so a choice made once from the key Fusion would
    // still show Fusion's icons and fail below.
    style.setBaseStyle(new OwnArrowsStyle);
    for (const QStyle::StandardPixmap pixmap :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_TabCloseButton}) {
        SCOPED_TRACE(int(pixmap));
        const QImage shown = style.standardIcon(pixmap).pixmap(16).toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::magenta));
    }
}

} // namespace
