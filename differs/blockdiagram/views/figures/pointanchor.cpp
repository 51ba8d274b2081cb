#include "pointanchor.h"

#include <differs/blockdiagram/model/glyphs.h>

#include <algorithm>
#include <utility>

namespace Kelvane::BlockDiagram {

AnchorListener::~AnchorListener() = default;

PointAnchor::~PointAnchor()
{
    // Taken first: a listener told here leaves no trace in a list being destroyed.
    const std::vector<AnchorListener*> listeners = std::exchange(m_listeners, {});
    for (AnchorListener* listener : listeners)
        listener->anchorDestroyed(*this);
}

void PointAnchor::setLocation(int x, int y)
{
    if (m_point == QPoint(x, y))
        return;
    m_point = QPoint(x, y);
    // A listener may add or remove listeners while it re-routes.
    const std::vector<AnchorListener*> listeners = m_listeners;
    for (AnchorListener* listener : listeners)
        listener->anchorMoved();
}

void PointAnchor::addListener(AnchorListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void PointAnchor::removeListener(AnchorListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

QPoint Rotation::rotate(const QPoint& point) const
{
    return {checkedInt(std::floor(point.x() * m_cos - point.y() * m_sin + 0.5)),
            checkedInt(std::floor(point.x() * m_sin + point.y() * m_cos + 0.5))};
}

} // namespace Kelvane::BlockDiagram
