#include "colorcache.h"

#include <core/services/failures/checks.h>

#include <QWidget>

namespace Kelvane::Ui {

ColorCache::ColorCache(QWidget* owner)
{
    if (!owner)
        throw Core::Checks::badNullArgument();
    m_ownerGone = QObject::connect(owner, &QObject::destroyed, owner, [this] { m_colors.clear(); });
}

ColorCache::~ColorCache()
{
    QObject::disconnect(m_ownerGone);
}

QColor ColorCache::color(const QColor& rgb)
{
    if (!rgb.isValid())
        throw Core::Checks::badNullArgument();
    const QRgb key = rgb.rgb();
    const auto found = m_colors.find(key);
    if (found != m_colors.end())
        return found->second;
    return m_colors.emplace(key, QColor::fromRgb(key)).first->second;
}

} // namespace Kelvane::Ui
