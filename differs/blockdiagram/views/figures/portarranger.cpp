/*
 * Places a marker for each port around a block's body, draws its stub and name, and supplies the
 * anchor a connection ends at. An arranger's layout() discards the old markers and makes new ones,
 * each with a point in figure coordinates and an angle. At that stage only the name is laid out.
 * refresh() must follow: it moves the anchors to scene coordinates and builds the stubs that
 * paint() draws. Lookups find anchors by port number or, for side ports, by first name. The two
 * arrangers differ only in how they turn port order into points and angles.
 */
#include "portarranger.h"

#include "blockfigure.h"
#include "figurecontext.h"

#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/blockglyphs.h>
#include <differs/blockdiagram/model/blocktexts.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/defaultselement.h>
#include <differs/blockdiagram/model/glyphs.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/port.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <cmath>

namespace Kelvane::BlockDiagram {

namespace {

int normalisedAngle(int angle)
{
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -90 becomes 270.
    return ((angle % 360) + 360) % 360;
}

} // namespace

// --- PortMarker ------------------------------------------------------------------------------

PortMarker::PortMarker(BlockFigure& figure, Port& port, QPoint point, int angle)
    : m_figure(figure)
    , m_port(port)
    , m_point(point)
    , m_angle(angle)
    , m_anchor(std::make_unique<PointAnchor>())
{
    layoutName();
}

const Glyph* PortMarker::glyphOfName(const QString& name)
{
    // Rows hold addresses and functions, so no text is copied and a glyph is fetched only for the
    // row that matches.
    static const std::array<std::pair<const QString*, const Glyph* (*)()>, 5> table = {{
        {&BlockTexts::RISING_TEXT,
         [] {
             return &BlockGlyphs::rising();
         }},
        {&BlockTexts::FALLING_TEXT,
         [] {
             return &BlockGlyphs::falling();
         }},
        {&BlockTexts::EITHER_TEXT,
         [] {
             return &BlockGlyphs::either();
         }},
        {&BlockTexts::PULSE_TEXT,
         [] {
             return &BlockGlyphs::pulse();
         }},
        {&BlockTexts::MARKED_PULSE_TEXT,
         [] {
             return &BlockGlyphs::markedPulse();
         }},
    }};
    for (const auto& [text, glyph] : table) {
        if (*text == name)
            return glyph();
    }
    return nullptr;
}

int PortMarker::offset() const
{
    // Must equal the distance c that both place() methods put between body and point, because
    // boxPlace() measures back from the point towards the body.
    return m_port.isInput() ? 15 : 5;
}

void PortMarker::relocate()
{
    // Adding 0.5 and taking the floor rounds halves upwards on both sides of zero: 10.5 gives 11
    // and -2.5 gives -2. Listeners hear of it only if the rounded point changes.
    const QPointF scenePoint = m_figure.mapToScene(QPointF(m_point));
    m_anchor->setLocation(checkedInt(std::floor(scenePoint.x() + 0.5)),
                          checkedInt(std::floor(scenePoint.y() + 0.5)));
}

void PortMarker::buildStub()
{
    // The shapes are drawn for a port below the body, with the body at negative y, then turned to
    // the marker's side. At 90 degrees (0, -15) becomes (15, 0), which points right, to the body
    // from a marker on its left.
    const Rotation rotation = Rotation::degrees(m_angle);
    QPolygon points;
    // The first point of a connected stub is where the line from the marker's point ends, and
    // paint() relies on that. For an input the other three form an arrowhead whose tip, 15 away,
    // touches the body. Unconnected ports get an open chevron, pointing to the body for inputs and
    // away from it for outputs.
    if (m_port.connection())
        points << QPoint(0, -5) << QPoint(4, -5) << QPoint(0, -15) << QPoint(-4, -5);
    else if (m_port.isInput())
        points << QPoint(3, -11) << QPoint(0, -14) << QPoint(-3, -11);
    else
        points << QPoint(3, -4) << QPoint(0, -1) << QPoint(-3, -4);
    for (QPoint& point : points)
        point = rotation.rotate(point);
    m_stub = points;
    m_placedStub = points.translated(m_point);
}

QPoint PortMarker::boxPlace(const Rotation& rotation, int distance, int width, int height) const
{
    // Finds the middle of the box edge nearest the marker, then moves the box half its size
    // further in. At 90 degrees, with distance 18 and a 40 by 12 box, that edge is at (18, 0) and
    // the top left corner at (18, -6), so the box starts 18 to the right and is centred
    // vertically.
    const QPoint centre = rotation.rotate(QPoint(0, -distance));
    return centre
        + QPoint(checkedInt(std::floor(rotation.sin() * width / 2 + 0.5)) - width / 2,
                 checkedInt(std::floor(-rotation.cos() * height / 2 + 0.5)) - height / 2);
}

void PortMarker::layoutName()
{
    // Starting from an empty layout matters: each early return below leaves box and text empty,
    // which is how painting knows that no name shows.
    m_name = NameLayout();
    const auto& appearance = m_figure.block().appearance();
    const QString name = m_port.secondName();
    if (!appearance || !appearance->showPortLabels() || name.isEmpty())
        return;
    const Rotation rotation = Rotation::degrees(m_angle);
    const int c = offset();
    // Angles on a circle may be negative or reach 360, hence the normalising. Any slanted angle,
    // such as 45, counts as neither left nor right.
    const bool leftOrRight = normalisedAngle(m_angle) % 180 == 90;
    // Three pixels inside the body edge; glyphs and names with the turned mark start at the edge
    // itself.
    int distance = c + 3;
    if (name.startsWith(GLYPH_NAME_MARK)) {
        m_name.glyph = glyphOfName(name.mid(1));
        if (!m_name.glyph)
            return;
        // The box is 14 pixels square, so the scale below is 12 / 100 = 0.12.
        m_name.box = QRect(boxPlace(rotation, c, 14, 14), QSize(14, 14));
        // As a block painter draws a glyph into a box: scaled into the box less a one-pixel
        // margin; kept in figure coordinates.
        const float scale = float(m_name.box.width() - 2) / 100.0F;
        const QPoint origin = m_point + m_name.box.topLeft() + QPoint(1, 1);
        for (const auto& polyline : *m_name.glyph) {
            QPolygon points;
            for (const QPoint& point : ScaledDrawing::scaledPoints(*polyline, scale, scale))
                points << origin + point;
            m_name.glyphLines.push_back(points);
        }
        return;
    }
    if (name.startsWith(INSET_NAME_MARK)) {
        m_name.text = name.mid(1);
    } else if (name.startsWith(TURNED_NAME_MARK)) {
        m_name.text = name.mid(1);
        m_name.turned = leftOrRight;
        distance = c;
    } else {
        m_name.text = name;
        // An unmarked name runs away from its side: level on the left and right, turned elsewhere.
        // The turned mark reverses this, and the inset mark keeps the text level on every side.
        m_name.turned = !leftOrRight;
    }
    // PortArranger::paint() sets this same font; measuring with another would make the box
    // disagree with the drawn text.
    const QFontMetrics metrics(m_figure.block().system().model().tertiaryDefaults().font());
    const int width = metrics.horizontalAdvance(m_name.text);
    const int height = metrics.height();
    m_name.ascent = metrics.ascent();
    // A turned text swaps width and height, so the box describes the space taken after turning.
    m_name.box = m_name.turned
        ? QRect(boxPlace(rotation, distance, height, width), QSize(height, width))
        : QRect(boxPlace(rotation, distance, width, height), QSize(width, height));
}

void PortMarker::paintName(QPainter& painter) const
{
    if (m_name.glyph) {
        // The pen of the block painters' glyphs: one pixel at zoom 1.
        painter.setPen(QPen(painter.pen().color(), 1));
        for (const QPolygon& points : m_name.glyphLines)
            painter.drawPolyline(points);
        return;
    }
    if (m_name.text.isEmpty())
        return;
    const QPoint place = m_point + m_name.box.topLeft();
    if (!m_name.turned) {
        // drawText() takes the baseline, so the ascent is added to the top of the box.
        painter.drawText(place.x(), place.y() + m_name.ascent, m_name.text);
        return;
    }
    painter.save();
    // With the origin at the box's bottom left corner and a quarter turn anticlockwise, the text
    // reads upwards and the ascent counts from the left edge. The save and restore around it keep
    // the turn from reaching later markers.
    painter.translate(place.x(), place.y() + m_name.box.height());
    painter.rotate(-90);
    painter.drawText(0, m_name.ascent, m_name.text);
    painter.restore();
}

void PortMarker::paint(QPainter& painter) const
{
    // Everything is kept in figure coordinates: a marker changes no transformation.
    QColor colour = Qt::black;
    if (const ConnectionElement* connection = m_port.connection()) {
        if (const FigureContext* context = m_figure.context()) {
            if (const std::optional<QColor> lineColour = context->lineColour(*connection))
                colour = *lineColour;
        }
    }
    if (!m_name.box.isEmpty()) {
        painter.setPen(QPen(m_figure.foreground(), 0));
        paintName(painter);
    }
    // Set again because paintName() leaves its own pen behind. Width 0 is a cosmetic pen, one
    // pixel wide at any zoom.
    painter.setPen(QPen(colour, 0));
    if (m_port.connection()) {
        // Needs a stub from refresh(), since first() requires a point. The shape was chosen by
        // whether the port was connected at that time, so joining or freeing a connection calls
        // for another refresh() before painting.
        painter.drawLine(m_point, m_placedStub.first());
        if (m_port.isInput()) {
            painter.setBrush(colour);
            painter.drawPolygon(m_placedStub);
            painter.setBrush(Qt::NoBrush);
        }
    } else {
        painter.drawPolyline(m_placedStub);
    }
}

// --- PortArranger ----------------------------------------------------------------------------

PortArranger::PortArranger(BlockFigure& figure)
    : m_figure(figure)
{ }

PortArranger::~PortArranger() = default;

PointAnchor& PortArranger::lookup(const Port* port,
                                  const std::vector<std::unique_ptr<PortMarker>>& numbered) const
{
    if (!port)
        throw Core::Checks::badNullArgument();
    // Numbers count from 1, so port 1 is at index 0. A port with a smaller number is a side port
    // and is matched by first name, the first match winning.
    if (port->number() >= 1) {
        const std::size_t index = std::size_t(port->number() - 1);
        if (index < numbered.size())
            return numbered[index]->anchor();
        throw Core::Checks::badIndex(port->number());
    }
    for (const auto& marker : m_sides) {
        if (marker->port().firstName() == port->firstName())
            return marker->anchor();
    }
    throw Core::Checks::badText(port->firstName());
}

PointAnchor& PortArranger::anchorOf(const Port* port, bool input) const
{
    // The flag matters only for numbered ports; a side port is found among the sides either way.
    return lookup(port, input ? m_inputs : m_outputs);
}

PointAnchor& PortArranger::sourceAnchor(const ConnectionElement& connection) const
{
    return lookup(connection.sourcePort(), m_outputs);
}

PointAnchor& PortArranger::targetAnchor(const ConnectionElement& connection) const
{
    return lookup(connection.destinationPort(), m_inputs);
}

int PortArranger::outputSide() const
{
    const BlockElement& block = m_figure.block();
    // An unturned block has its outputs at 270, the right, or at 90, the left, with the option
    // set. A block angle of 90 gives 90 + 270 = 360, which becomes 0, below.
    return normalisedAngle(block.angle() + (block.option() ? 90 : 270));
}

void PortArranger::paint(QPainter& painter) const
{
    painter.setFont(m_figure.block().system().model().tertiaryDefaults().font());
    for (const auto* list : {&m_inputs, &m_outputs, &m_sides}) {
        for (const auto& marker : *list)
            marker->paint(painter);
    }
}

void PortArranger::refresh()
{
    for (const auto* list : {&m_inputs, &m_outputs, &m_sides}) {
        for (const auto& marker : *list)
            marker->refresh();
    }
}

// --- SidePortArranger ------------------------------------------------------------------------

void SidePortArranger::layout()
{
    // Destroying the markers destroys their anchors, which tell their listeners so. Anchor
    // references obtained before a layout are invalid after it, and connections must be joined to
    // the new anchors.
    m_inputs.clear();
    m_outputs.clear();
    m_sides.clear();
    BlockElement& block = m_figure.block();
    const int s1 = outputSide();
    place(block.outputSlots(), s1, m_outputs);
    const int s2 = (s1 + 180) % 360;
    place(block.inputSlots(), s2, m_inputs);
    std::vector<Port*> sides = block.inputSidePorts();
    if (!sides.empty()) {
        if (!block.outputSidePorts().empty())
            throw Core::Checks::badText(block.outputSidePorts().front()->firstName());
    } else {
        sides = block.outputSidePorts();
    }
    if (!sides.empty()) {
        // With outputs on the right (270) the inputs are at 90 and the side ports at 180, above.
        const int s3 = (s2 + 90) % 360;
        // On the right the order is reversed, so the first port is lowest. Only the local list
        // changes, not the block's.
        if (s3 == 270)
            std::reverse(sides.begin(), sides.end());
        place(sides, s3, m_sides);
    }
}

void SidePortArranger::place(const std::vector<Port*>& ports, int side,
                             std::vector<std::unique_ptr<PortMarker>>& markers)
{
    const int n = int(ports.size());
    if (n == 0)
        return;
    const QRect body = m_figure.bodyBounds();
    const int w = body.width() - 1;
    const int h = body.height() - 1;
    const int padX = m_figure.padX();
    const int padY = m_figure.padY();
    const bool vertical = side == 90 || side == 270;
    const double length = vertical ? body.height() : body.width();
    // The step between ports is a multiple of 5, rounded up from a fraction of about 0.6. For a
    // length of 40 and 3 ports, 40 / 3 / 5 + 0.399 is 3.07, so the step is 15. With w = 39 the
    // first port is at (39 - 30) / 2 = 4, the others at 19 and 34.
    const int e = int(5.0 * std::floor(length / n / 5.0 + 0.399));
    for (int i = 0; i < n; ++i) {
        Port* port = ports[std::size_t(i)];
        // An empty slot gets no marker but still counts in n and i, so the other ports keep their
        // places.
        if (!port)
            continue;
        const int c = port->isInput() ? 15 : 5;
        QPoint point;
        switch (side) {
        case 90:
            point = {padX - c, padY + (h - (n - 1) * e) / 2 + i * e};
            break;
        case 270:
            point = {padX + w + c, padY + (h - (n - 1) * e) / 2 + i * e};
            break;
        case 180:
            point = {padX + (w - (n - 1) * e) / 2 + i * e, padY - c};
            break;
        case 0:
            point = {padX + (w - (n - 1) * e) / 2 + i * e, padY + h + c};
            break;
        default:
            // Reached when the block's angle is no multiple of 90, as the side then matches no
            // edge.
            throw Core::Checks::badIndex(side);
        }
        markers.push_back(std::make_unique<PortMarker>(m_figure, *port, point, side));
    }
}

// --- CirclePortArranger ----------------------------------------------------------------------

void CirclePortArranger::layout()
{
    m_inputs.clear();
    m_outputs.clear();
    m_sides.clear();
    BlockElement& block = m_figure.block();
    // Checked before any port is placed, but after the old markers are gone.
    if (!block.inputSidePorts().empty() || !block.outputSidePorts().empty())
        throw Core::IllegalArgument(
            QStringLiteral("A block with ports around a circle cannot have side ports."));
    const int s1 = outputSide();
    place(block.outputSlots(), s1, m_outputs);
    place(block.inputSlots(), (s1 + 180) % 360, m_inputs);
}

void CirclePortArranger::place(const std::vector<Port*>& ports, int side,
                               std::vector<std::unique_ptr<PortMarker>>& markers)
{
    const int n = int(ports.size());
    if (n == 0)
        return;
    const QRect body = m_figure.bodyBounds();
    const int w = body.width() - 1;
    const int h = body.height() - 1;
    const int cx = m_figure.padX() + w / 2;
    const int cy = m_figure.padY() + h / 2;
    int start = side;
    int step = 0;
    if (n > 1) {
        // Several ports spread over the half circle centred on the side, from top to bottom or
        // from left to right. Three ports on side 270 get 180, 270 and 360; on side 90 they get
        // 180, 90 and 0. A single port stays at the middle of its side. The whole-number division
        // can stop short of the far end: 8 ports step by 25 and cover 175 degrees.
        start = side <= 90 ? side + 90 : side - 90;
        step = side <= 90 ? -180 / (n - 1) : 180 / (n - 1);
    }
    for (int i = 0; i < n; ++i) {
        Port* port = ports[std::size_t(i)];
        if (!port)
            continue;
        const int c = port->isInput() ? 15 : 5;
        const int theta = start + i * step;
        const double radians = theta * M_PI / 180.0;
        const double sin = std::sin(radians);
        const double cos = std::cos(radians);
        // The first term reaches the ellipse, the second goes c further out at the same angle,
        // each rounded separately. At 90 degrees with w = 40 and an input, x is cx - 20 - 15 and y
        // is cy. Passing theta as the marker's angle turns the stub back towards the body.
        const QPoint point(cx + checkedInt(std::floor(-sin * w / 2 + 0.5))
                               + checkedInt(std::floor(-sin * c + 0.5)),
                           cy + checkedInt(std::floor(cos * h / 2 + 0.5))
                               + checkedInt(std::floor(cos * c + 0.5)));
        markers.push_back(std::make_unique<PortMarker>(m_figure, *port, point, theta));
    }
}

} // namespace Kelvane::BlockDiagram
