#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <QPoint>

#include <cmath>
#include <vector>

namespace Kelvane::BlockDiagram {

class PointAnchor;

/// Told when an anchor moves; connections re-route through it.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT AnchorListener
{
public:
    virtual ~AnchorListener();
    virtual void anchorMoved() = 0;
    /// The anchor is going: the listener must forget it and never reach it again.
    virtual void anchorDestroyed(PointAnchor& anchor) = 0;
};

/// A connection end at one point in scene coordinates, whatever the reference point. Its
/// owner (a port marker, a line with branches) and its listeners may go in any order: the
/// anchor tells the listeners still joined when it goes, and a listener that goes first
/// leaves it.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT PointAnchor
{
public:
    PointAnchor() = default;
    ~PointAnchor();
    PointAnchor(const PointAnchor&) = delete;
    PointAnchor& operator=(const PointAnchor&) = delete;

    QPoint location() const { return m_point; }
    /// Stores the point and tells the listeners, when it differs from the stored one.
    void setLocation(int x, int y);
    void addListener(AnchorListener* listener);
    void removeListener(AnchorListener* listener);

private:
    QPoint m_point;
    std::vector<AnchorListener*> m_listeners;
};

/// A turn by an angle, rounding to whole pixels.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT Rotation
{
public:
    explicit Rotation(double radians)
        : m_cos(std::cos(radians))
        , m_sin(std::sin(radians))
    { }
    static Rotation degrees(double degrees) { return Rotation(degrees * M_PI / 180.0); }
    double cos() const { return m_cos; }
    double sin() const { return m_sin; }
    /// Throws IllegalArgument when a turned coordinate is no int.
    QPoint rotate(const QPoint& point) const;

private:
    double m_cos;
    double m_sin;
};

} // namespace Kelvane::BlockDiagram
