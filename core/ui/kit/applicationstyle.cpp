/*
 * Answers a few standard icon requests from PNG images in Qt's own resources and leaves the rest
 * to the base style. standardIcon first asks drawsWithQtImages, then turns the requested icon into
 * image sets, which builtInIcon reads into one icon. The result stays in m_made, a cache that the
 * const method fills without a lock, so calls belong on the UI thread.
 */
#include "applicationstyle.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyleOption>

namespace Kelvane::Ui {

namespace {

const QLatin1String s_qtImages(":/qt-project.org/styles/commonstyle/images");

} // namespace

ApplicationStyle::ApplicationStyle(const QString& baseKey)
    : QProxyStyle(baseKey)
{ }

ApplicationStyle::~ApplicationStyle() = default;

void ApplicationStyle::install()
{
    // The current style goes in by name, not by pointer: setStyle deletes the style it replaces,
    // while a proxy built from a key has a base style of its own.
    QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
}

QIcon ApplicationStyle::builtInIcon(const QList<ImageSet>& sets)
{
    const QDir folder(s_qtImages);
    QIcon icon;
    for (const ImageSet& set : sets) {
        // The file filter below is too wide by itself: for the stem toolbar-ext-h it also lets
        // through toolbar-ext-h-rtl-8.png. Here only digits may stand between the stem and the
        // ending.
        const QRegularExpression sized(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(set.stem) + QStringLiteral("-\\d+\\.png")));
        const QStringList names = folder.entryList({set.stem + QStringLiteral("-*.png")},
                                                   QDir::Files);
        for (const QString& name : names) {
            if (!sized.match(name).hasMatch())
                continue;
            QImageReader reader(folder.filePath(name), "png");
            // Without this the reader asks every image-format plugin first.
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image), set.mode, set.state);
        }
    }
    return icon;
}

bool ApplicationStyle::drawsWithQtImages() const
{
    // Only Qt's own styles answer with those images; a style of the desktop's or the user's
    // (chosen with -style or QT_STYLE_OVERRIDE) may draw its own arrows, in its own colours.
    const QByteArray base = baseStyle()->metaObject()->className();
    return base == "QFusionStyle" || base == "QWindowsStyle";
}

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    if (!drawsWithQtImages())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const bool rightToLeft
        = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    QList<ImageSet> sets;
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        sets = {{rightToLeft ? QStringLiteral("toolbar-ext-h-rtl")
                             : QStringLiteral("toolbar-ext-h")}};
        break;
    case SP_ToolBarVerticalExtensionButton:
        sets = {{QStringLiteral("toolbar-ext-v")}};
        break;
    case SP_TabCloseButton:
        sets = {{QStringLiteral("standardbutton-closetab")},
                {QStringLiteral("standardbutton-closetab-down"), QIcon::Normal, QIcon::On},
                {QStringLiteral("standardbutton-closetab-hover"), QIcon::Active}};
        break;
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // The direction is part of the key because the horizontal arrow has a mirrored image; after a
    // change of direction a second entry is made instead of a stale icon being returned.
    const std::pair key {int(standardIcon), rightToLeft};
    auto made = m_made.find(key);
    // A null icon is stored as well, so images that could not be read are not searched for again;
    // such requests go on to the base style.
    if (made == m_made.end())
        made = m_made.emplace(key, builtInIcon(sets)).first;
    return made->second.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget)
                                 : made->second;
}

} // namespace Kelvane::Ui
