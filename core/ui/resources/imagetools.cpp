/*
 * Widens pixmaps by a transparent band on one side and keeps each result under the source's cache
 * key. A repeated request for an unchanged source returns the stored copy; a miss paints a new one
 * and notes its tracker id. The owner's destruction or the object's own empties both stores.
 */
#include "imagetools.h"

#include "resourcetracker.h"

#include <core/services/failures/checks.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace Kelvane::Ui {

ImageTools::ImageTools(QWidget* owner, int padding, ImageToolsMode side)
    : m_padding(padding)
    , m_side(side)
{
    if (!owner)
        throw Core::Checks::badNullArgument();
    if (padding < 0)
        throw Core::Checks::badIndex(padding);
    m_ownerGone = QObject::connect(owner, &QObject::destroyed, owner, [this] { forget(); });
}

ImageTools::~ImageTools()
{
    // An owner that outlives this object would otherwise call forget through a dangling pointer.
    QObject::disconnect(m_ownerGone);
    forget();
}

void ImageTools::forget()
{
    m_images.clear();
    for (const quint64 id : m_tracked)
        ResourceTracker::released(id);
    m_tracked.clear();
}

int ImageTools::sourceOffset() const
{
    switch (m_side) {
    case ImageToolsMode::LEFT:
        return m_padding;
    case ImageToolsMode::RIGHT:
        return 0;
    }
    throw Core::Checks::unhandledValue(m_side);
}

QPixmap ImageTools::padded(const QPixmap& source, std::source_location site)
{
    if (source.isNull())
        return QPixmap();
    const qint64 key = source.cacheKey();
    const auto found = m_images.find(key);
    if (found != m_images.end())
        return found->second;

    // Whatever the source's depth or mask, the copy has an alpha channel, so the band is
    // transparent.
    const QImage original = source.toImage();
    QImage widened(original.width() + m_padding, original.height(),
                   QImage::Format_ARGB32_Premultiplied);
    widened.setDevicePixelRatio(original.devicePixelRatio());
    widened.fill(Qt::transparent);
    const int x = sourceOffset();
    {
        // The inner scope ends the painter before the image it paints on is converted.
        QPainter painter(&widened);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The painter takes logical coordinates, while the offset counts device pixels: with LEFT,
        // padding 8 and ratio 2 it draws at x = 4, which is device column 8.
        painter.drawImage(QPoint(static_cast<int>(x / original.devicePixelRatio()), 0), original);
    }
    const QPixmap made = QPixmap::fromImage(widened);
    if (const quint64 id = ResourceTracker::created(
            QStringLiteral("Image padded %1x%2").arg(made.width()).arg(made.height()), made, site))
        m_tracked.push_back(id);
    return m_images.emplace(key, made).first->second;
}

} // namespace Kelvane::Ui
