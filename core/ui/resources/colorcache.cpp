/*
 * Hands out opaque colours keyed by RGB value, making each on first request and noting its tracker
 * id, until the owner's destruction or the cache's own drops both.
 */
#include "colorcache.h"

#include "resourcetracker.h"

#include <core/services/failures/checks.h>

#include <QWidget>

namespace Kelvane::Ui {

ColorCache::ColorCache(QWidget* owner)
{
    if (!owner)
        throw Core::Checks::badNullArgument();
    m_ownerGone = QObject::connect(owner, &QObject::destroyed, owner, [this] { forget(); });
}

ColorCache::~ColorCache()
{
    // The connected lambda holds a bare this, so a cache that dies before its owner must cut the
    // connection.
    QObject::disconnect(m_ownerGone);
    forget();
}

void ColorCache::forget()
{
    m_colors.clear();
    for (const quint64 id : m_tracked)
        ResourceTracker::released(id);
    m_tracked.clear();
}

QColor ColorCache::color(const QColor& rgb, std::source_location site)
{
    if (!rgb.isValid())
        throw Core::Checks::badNullArgument();
    // The key's alpha is forced to 255, so half-transparent and opaque red share 0xffff0000.
    const QRgb key = rgb.rgb();
    const auto found = m_colors.find(key);
    if (found != m_colors.end())
        return found->second;
    const QColor made = QColor::fromRgb(key);
    if (const quint64 id
        = ResourceTracker::created(QStringLiteral("Color ") + made.name(), made, site))
        m_tracked.push_back(id);
    return m_colors.emplace(key, made).first->second;
}

} // namespace Kelvane::Ui
