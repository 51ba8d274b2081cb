/*
 * Checks how block diagrams are turned into figures and edit parts: margins, names, ports, glyphs,
 * line routes, labels, annotations, selection and zoom. Many tests share a fixture that opens one
 * model file and puts its root system into a viewer; they ask the viewer for the part of a model
 * element and read the geometry from the part's figure. Other tests write a short model of their
 * own as text, or call the geometry functions directly. Block figures have coordinates of their
 * own with a margin around the body, so places are compared either relative to that margin or
 * after a shift into the scene.
 */
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/figures/annotationfigure.h>
#include <differs/blockdiagram/views/figures/blockfigure.h>
#include <differs/blockdiagram/views/figures/linefigure.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/blockglyphs.h>
#include <differs/blockdiagram/model/blocktexts.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/paintergraphics.h>
#include <differs/blockdiagram/model/port.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::ModelFiles;

// Throws instead of using a fatal assertion, because those work only in functions that return
// void. VIEWS_FIXTURES has to be a string literal, as it is joined to the file name at compile
// time.
QByteArray fixtureBytes()
{
    QFile file(QStringLiteral(VIEWS_FIXTURES "/figures.mdl"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no fixture");
    return file.readAll();
}

// Writes a polygon as "x,y x,y", so that a failed comparison shows the points in readable form. An
// empty polygon gives an empty string.
QString points(const QPolygon& polygon)
{
    QStringList texts;
    for (const QPoint& point : polygon)
        texts << QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    return texts.join(QLatin1Char(' '));
}

// --- Block geometry ------------------------------------------------------------------------

TEST(BlockGeometryTest, MarginsSizesAndNamePlaces)
{
    struct Case
    {
        QSize model;
        QSize name;
        int angle;
        int padX;
        int padY;
        QSize size;
        QRect body;
        QPoint namePlace;
    };
    // A margin is the larger of 15 and the name's extent plus 2, and applies to both opposite
    // sides. A name 20 wide gives 22, and with a body of 40 + 1 the figure is 22 + 41 + 22 = 85
    // wide. At angle 0 the name stands 2 below the body, at 15 + 31 + 2 = 48, and is centred at
    // (71 - 10) / 2 = 30. Angles 90, 180 and 270 put it on the left, upper and right edge of the
    // figure.
    const Case cases[] = {
        {{40, 30}, {10, 12}, 0, 15, 15, {71, 61}, {15, 15, 41, 31}, {30, 48}},
        {{40, 30}, {20, 12}, 0, 22, 15, {85, 61}, {22, 15, 41, 31}, {32, 48}},
        {{40, 30}, {60, 12}, 0, 62, 15, {165, 61}, {62, 15, 41, 31}, {52, 48}},
        {{40, 30}, {10, 12}, 90, 15, 15, {71, 61}, {15, 15, 41, 31}, {0, 24}},
        {{40, 30}, {10, 12}, 180, 15, 15, {71, 61}, {15, 15, 41, 31}, {30, 0}},
        {{40, 30}, {10, 12}, 270, 15, 15, {71, 61}, {15, 15, 41, 31}, {61, 24}},
        {{40, 30}, {10, 20}, 0, 15, 22, {71, 75}, {15, 22, 41, 31}, {30, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name " << c.name.width() << "x" << c.name.height()
                                        << " angle " << c.angle);
        const BlockGeometry geometry = BlockFigure::geometry(c.model, c.name, c.angle);
        EXPECT_EQ(geometry.padX, c.padX);
        EXPECT_EQ(geometry.padY, c.padY);
        EXPECT_EQ(geometry.size, c.size);
        EXPECT_EQ(geometry.body, c.body);
        EXPECT_EQ(geometry.name, QRect(c.namePlace, c.name));
    }
    // Only quarter turns have a place for the name; 45 degrees is refused rather than rounded.
    EXPECT_THROW(BlockFigure::geometry({40, 30}, {10, 12}, 45), Core::IllegalArgument);
}

TEST(AnnotationPlacementTest, CentredOnTheStoredX)
{
    // The stored x is the middle of the text and the stored y its top: 100 - 50 / 2 = 75. An odd
    // width of 51 is halved to 25 by integer division and so starts at 75 too.
    EXPECT_EQ(AnnotationPart::placement({100, 40}, {50, 14}), QRect(75, 40, 50, 14));
    EXPECT_EQ(AnnotationPart::placement({100, 40}, {51, 14}), QRect(75, 40, 51, 14));
}

// --- The fixture system --------------------------------------------------------------------

class DiagramFiguresTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a document
    // that was read without problems and on a filled viewer.
    void SetUp() override
    {
        m_document = m_files.openText(QStringLiteral("figures.mdl"), fixtureBytes());
        ASSERT_EQ(Testing::problemText(*m_document), QString());
        m_viewer.setContents(m_document->model().rootSystem());
    }

    // Looks in the root system only. A misspelt name throws with that name as its message, so the
    // helper can return a reference and callers need no null check.
    BlockElement& block(const char* name) const
    {
        BlockElement* found
            = m_document->model().rootSystem().findBlockByName(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(name);
        return *found;
    }
    BlockPart& blockPart(const char* name) const
    {
        // The cast to a reference throws std::bad_cast when the element's part is of another kind,
        // which ends the test with a failure.
        return dynamic_cast<BlockPart&>(*m_viewer.part(&block(name)));
    }
    BlockFigure& figure(const char* name) const { return blockPart(name).blockFigure(); }
    LinePart& linePart(const ConnectionElement* connection) const
    {
        return dynamic_cast<LinePart&>(*m_viewer.part(connection));
    }
    // Gives the first top-level line that leaves the named block; branches are not searched. The
    // port is tested first because a line without a source has none.
    LineElement& lineFrom(const char* name) const
    {
        for (const auto& line : m_document->model().rootSystem().lines()) {
            if (line->sourcePort() && line->sourcePort()->block().name() == QLatin1String(name))
                return *line;
        }
        throw std::runtime_error(name);
    }

    // The viewer is declared last and therefore destroyed first, while the elements its parts were
    // made for still exist.
    ModelFiles m_files;
    std::unique_ptr<ModelDocument> m_document;
    DiagramViewer m_viewer;
};

TEST_F(DiagramFiguresTest, BodiesLieOnTheirModelRectangles)
{
    for (const auto& element : m_document->model().rootSystem().blocks()) {
        SCOPED_TRACE(element->name().toStdString());
        BlockFigure& blockFigure
            = dynamic_cast<BlockPart&>(*m_viewer.part(element.get())).blockFigure();
        const QRect position = element->position();
        // The body's bounds are given inside the figure, whose origin lies in the margin. Adding
        // the figure's place in the scene must lead back to the model position, one larger in
        // width and height.
        EXPECT_EQ(blockFigure.bodyBounds().translated(blockFigure.pos().toPoint()),
                  QRect(position.topLeft(), position.size() + QSize(1, 1)));
    }
}

TEST_F(DiagramFiguresTest, ThePictureDrawsOutlinesOnTheModelPoints)
{
    QImage image(800, 560, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before painting; the white also serves as
    // the background expected just outside the outlines.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        // The same rectangle serves as source and target, so nothing is scaled and a scene point
        // is the pixel with the same coordinates.
        const QRectF area(0, 0, image.width(), image.height());
        m_viewer.scene().render(&painter, area, area);
    }
    for (const char* name : {"c1", "c2", "c3", "c4", "fan"}) {
        SCOPED_TRACE(name);
        const QRect position = block(name).position();
        // The plain outline covers the model rectangle's edges, and nothing lies just outside.
        EXPECT_EQ(image.pixelColor(position.topLeft()), QColor(Qt::black));
        // (x + w, y + h): the body is w + 1 by h + 1.
        EXPECT_EQ(
            image.pixelColor(position.topLeft() + QPoint(position.width(), position.height())),
            QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(position.topLeft() - QPoint(1, 1)), QColor(Qt::white));
    }
}

TEST_F(DiagramFiguresTest, AHiddenNameKeepsItsMargin)
{
    const BlockFigure& hidden = figure("hidden name");
    EXPECT_FALSE(hidden.nameLabel().isVisible());
    // A width above 13 makes the name plus 2 exceed the least margin of 15. Otherwise the next
    // check could not tell a margin kept for the hidden name from the plain minimum.
    EXPECT_GT(hidden.nameLabel().preferredSize().width(), 13);
    EXPECT_EQ(hidden.padX(), hidden.nameLabel().preferredSize().width() + 2);
}

TEST_F(DiagramFiguresTest, AMultiLineCaptionIsCentredLineByLine)
{
    const BlockFigure& ratio = figure("ratio");
    RecordingGraphics graphics;
    ratio.body().paint(graphics);
    const QFontMetrics metrics(ratio.body().font());
    // The recorded operations are compared as a whole list, so the font has to be set once, before
    // both lines, and nothing else may be drawn.
    QStringList expected {QStringLiteral("font %1 %2")
                              .arg(ratio.body().font().family())
                              .arg(ratio.body().font().pointSize())};
    const QRect body = ratio.bodyBounds();
    const QStringList lines {QStringLiteral("1"), QStringLiteral("1s\u00B2+2s+1")};
    // The two lines are centred as one block, and each line is then centred by its own width. The
    // integer divisions must round as the figure's do.
    const int top = body.top() + (body.height() - 2 * metrics.height()) / 2;
    for (int i = 0; i < 2; ++i)
        expected << QStringLiteral("text %1 %2 %3")
                        .arg(body.left() + (body.width() - metrics.horizontalAdvance(lines[i])) / 2)
                        .arg(top + i * metrics.height())
                        .arg(lines[i]);
    EXPECT_EQ(graphics.operations(), expected);
}

TEST_F(DiagramFiguresTest, OppositePlacementTurnsTheNameHalfWay)
{
    // Turned to 270 with the name opposite: the name goes where angle 90 puts it, on the
    // left edge, centred vertically.
    const BlockFigure& turned = figure("turned 270");
    // The sizes come from the figure itself, so the check does not depend on the font of the
    // machine; just the angle, 90 in place of 270, is stated here.
    const BlockGeometry expected = BlockFigure::geometry(block("turned 270").position().size(),
                                                         turned.nameLabel().preferredSize(), 90);
    EXPECT_EQ(turned.nameLabel().bounds(), expected.name);
    EXPECT_EQ(turned.nameLabel().bounds().left(), 0);
}

// Recent files state the side of the name outright, whatever the turn and the placement.
TEST(NameSideTest, AStatedSideWins)
{
    struct SideCase
    {
        const char* name;
        QByteArray side;
        int angle;
    };
    // The angle of each case is the one at which the geometry puts a name on that side: 0 below,
    // 90 left, 180 above, 270 right. The first case adds no side and so shows what turn and
    // placement give by themselves.
    const std::vector<SideCase> cases = {
        {"none: the turn and the placement", QByteArray(), 90},
        {"below", "bottom", 0},
        {"left", "left", 90},
        {"above", "top", 180},
        {"right", "right", 270},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = fixtureBytes();
        if (!c.side.isEmpty()) {
            const QByteArray placement("NamePlacement\t\t  \"alternate\"\n");
            // The bytes have to match the fixture down to its tabs. Without this check a changed
            // fixture would make the replacement do nothing, and the cases would test an unchanged
            // model.
            ASSERT_TRUE(bytes.contains(placement));
            // The placement line is kept and the side is written after it, so both are present and
            // the side has to win.
            bytes.replace(placement,
                          QByteArray(placement + "      NameLocation\t\t  \"" + c.side + "\"\n"));
        }
        ModelFiles files;
        const auto document = files.openText(QStringLiteral("sides.mdl"), bytes);
        ASSERT_EQ(Testing::problemText(*document), QString());
        DiagramViewer viewer;
        viewer.setContents(document->model().rootSystem());
        BlockElement* block
            = document->model().rootSystem().findBlockByName(QStringLiteral("turned 270"));
        ASSERT_NE(block, nullptr);
        const BlockFigure& figure = dynamic_cast<BlockPart&>(*viewer.part(block)).blockFigure();
        const BlockGeometry expected = BlockFigure::geometry(
            block->position().size(), figure.nameLabel().preferredSize(), c.angle);
        EXPECT_EQ(figure.nameLabel().bounds(), expected.name);
    }
}

TEST(AutomaticNameTest, NamesTheEditorGaveAreHiddenWhereTheModelHidesThem)
{
    // Blocks named by the editor after their type, one shown on purpose, and named ones.
    const auto model = [](const char* setting) -> QByteArray {
        QByteArray bytes = "Model {\n  Name \"m\"\n";
        bytes += setting;
        bytes += "  System {\n    Name \"m\"\n";
        // The blocks stand 100 apart and are 30 wide, so they do not overlap.
        int x = 0;
        for (const char* block :
             {"BlockType Gain\n      Name \"Gain\"", "BlockType Gain\n      Name \"Gain12\"",
              "BlockType RateTransition\n      Name \"Rate Transition1\"",
              "BlockType Gain\n      Name \"Gain2\"\n      HideAutomaticName off",
              "BlockType Gain\n      Name \"Speed gain\"",
              "BlockType Gain\n      Name \"Gain3\"\n      ShowName off"}) {
            bytes += QByteArray("    Block {\n      ") + block + "\n      Position ["
                + QByteArray::number(x) + ", 0, " + QByteArray::number(x + 30) + ", 30]\n    }\n";
            x += 100;
        }
        bytes += "  }\n}\n";
        return bytes;
    };
    struct Case
    {
        const char* name;
        const char* setting;
        const char* drawn;
    };
    // With the setting on, "Gain", "Gain12" and "Rate Transition1" disappear, as they are the
    // type's name with or without a number. "Gain2" stays because its block turns the hiding off,
    // and "Speed gain" because it was named by hand. "Gain3" is missing from each list, since its
    // ShowName is off. Without the setting the result is the same as with it off.
    const Case cases[] = {
        {"hidden", "  HideAutomaticNames on\n", "Gain2,Speed gain"},
        {"shown", "  HideAutomaticNames off\n", "Gain,Gain12,Rate Transition1,Gain2,Speed gain"},
        {"older files", "", "Gain,Gain12,Rate Transition1,Gain2,Speed gain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelFiles files;
        const auto document = files.openText(QStringLiteral("names.mdl"), model(c.setting));
        // The blocks lack parameters of their types, which the names do not need.
        ASSERT_EQ(document->model().rootSystem().blocks().size(), 6U);
        DiagramViewer viewer;
        viewer.setContents(document->model().rootSystem());
        // Names are gathered in the order of the system's blocks, which is the order of the model
        // text, so the lists above must keep it.
        QStringList drawn;
        for (const auto& block : document->model().rootSystem().blocks()) {
            const BlockFigure& figure
                = dynamic_cast<BlockPart&>(*viewer.part(block.get())).blockFigure();
            if (figure.nameLabel().isVisible())
                drawn << block->name();
        }
        EXPECT_EQ(drawn.join(QLatin1Char(',')), QString::fromLatin1(c.drawn));
    }
}

// --- Ports ---------------------------------------------------------------------------------

TEST_F(DiagramFiguresTest, SidePortPlaces)
{
    const auto markerPoints = [](const std::vector<std::unique_ptr<PortMarker>>& markers) {
        QPolygon result;
        for (const auto& marker : markers)
            result << marker->point();
        return points(result);
    };
    struct Case
    {
        const char* block;
        bool inputs;
        // Relative to (padX, padY).
        QPolygon expected;
        int angle;
    };
    // Inputs lie 15 outside the body and outputs 5 outside, so on a body 30 wide an output is at
    // 30 + 5 = 35 and a mirrored input at 30 + 15 = 45. The angle tells the side: 90 left, 180
    // above, 270 right, 0 below.
    const Case cases[] = {
        // Three inputs on a 30-high body: spacing 10.
        {"scope3", true, {QPoint(-15, 5), QPoint(-15, 15), QPoint(-15, 25)}, 90},
        // A hole keeps its place: the ports after it move down by one spacing.
        {"holes", true, {QPoint(-15, 15), QPoint(-15, 25)}, 90},
        // One output: mid-height, 5 right of the body.
        {"g1", false, {QPoint(35, 15)}, 270},
        // Mirrored: outputs on the left, inputs on the right.
        {"mirrored", false, {QPoint(-5, 15)}, 90},
        {"mirrored", true, {QPoint(45, 15)}, 270},
        // Turned a quarter: inputs above, outputs below.
        {"turned 90", true, {QPoint(15, -15)}, 180},
        {"turned 90", false, {QPoint(15, 35)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << (c.inputs ? " inputs" : " outputs"));
        const BlockFigure& blockFigure = figure(c.block);
        const auto& markers
            = c.inputs ? blockFigure.arranger().inputs() : blockFigure.arranger().outputs();
        // The body begins at (padX, padY) in the figure, and the margin depends on the name's
        // size. Shifting the expected points by it keeps the table free of font measures.
        EXPECT_EQ(markerPoints(markers),
                  points(c.expected.translated(blockFigure.padX(), blockFigure.padY())));
        for (const auto& marker : markers)
            EXPECT_EQ(marker->angle(), c.angle);
    }
}

TEST_F(DiagramFiguresTest, SidePortsStandAcrossTheInputs)
{
    struct Case
    {
        const char* block;
        int angle;
    };
    // The side port stands above an unturned block, at angle 180, and the block's turn is added to
    // that: 180 + 180 gives 360, which is 0, and 180 + 90 gives 270.
    for (const Case& c :
         {Case {"enabled", 180}, Case {"enabled 180", 0}, Case {"enabled 90", 270}}) {
        SCOPED_TRACE(c.block);
        const auto& sides = figure(c.block).arranger().sides();
        // Stops here if the count is wrong, as the next line takes the first side port without a
        // check.
        ASSERT_EQ(sides.size(), 1u);
        EXPECT_EQ(sides[0]->angle(), c.angle);
    }
}

TEST_F(DiagramFiguresTest, CircleAngles)
{
    std::vector<int> angles;
    for (const auto& marker : figure("sum4").arranger().inputs())
        angles.push_back(marker->angle());
    // The inputs spread evenly over the half circle from above, past the left, to below: four of
    // them are 180 / 3 = 60 degrees apart.
    EXPECT_EQ(angles, (std::vector<int> {180, 120, 60, 0}));
    // The hole of the round sum keeps its angle free.
    angles.clear();
    for (const auto& marker : figure("sum").arranger().inputs())
        angles.push_back(marker->angle());
    EXPECT_EQ(angles, (std::vector<int> {90, 0}));
}

TEST_F(DiagramFiguresTest, Stubs)
{
    // Left side: turned a quarter, (x, y) becomes (-y, x).
    const auto& connectedInput = figure("g1").arranger().inputs().at(0);
    // Unturned, the connected stub is (0,-5) (4,-5) (0,-15) (-4,-5); for instance (4,-5) becomes
    // (5,4) here and (-5,-4) on the right side. Input and output use the same shape when
    // connected.
    EXPECT_EQ(points(connectedInput->stub()), QStringLiteral("5,0 5,4 15,0 5,-4"));
    const auto& freeInput = figure("scope3").arranger().inputs().at(0);
    // Coordinates are relative to the port's point, which is 15 left of the body. The tip at 14
    // therefore ends one short of the body's edge.
    EXPECT_EQ(points(freeInput->stub()), QStringLiteral("11,3 14,0 11,-3"));
    // Right side: (x, y) becomes (y, -x); below: unturned.
    const auto& connectedOutput = figure("g1").arranger().outputs().at(0);
    EXPECT_EQ(points(connectedOutput->stub()), QStringLiteral("-5,0 -5,-4 -15,0 -5,4"));
    const auto& freeOutput = figure("enabled 90").arranger().outputs().at(0);
    EXPECT_EQ(points(freeOutput->stub()), QStringLiteral("3,-4 0,-1 -3,-4"));
}

TEST_F(DiagramFiguresTest, EdgeAndLevelNamesAreDrawnAsGlyphs)
{
    struct Case
    {
        const char* block;
        std::size_t input;
        const Glyph* glyph;
    };
    const Case cases[] = {
        {"reset", 1, &BlockGlyphs::falling()},
        {"limited", 1, &BlockGlyphs::pulse()},
        {"level hold", 1, &BlockGlyphs::markedPulse()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const PortMarker& marker = *figure(c.block).arranger().inputs().at(c.input);
        // Compares addresses, not shapes: a marker has to refer to the very glyph object that
        // BlockGlyphs hands out.
        EXPECT_EQ(marker.nameGlyph(), c.glyph);
        // On the left side, 14 x 14 from the body's edge inwards, centred on the port.
        EXPECT_EQ(marker.nameBox(), QRect(15, -7, 14, 14));
    }
    // The unlabelled data input shows no name; the initial-value input shows its text.
    const auto& inputs = figure("reset").arranger().inputs();
    // An empty box means that no name is drawn, while a null glyph with a box that is not empty
    // means that the name is drawn as text.
    EXPECT_TRUE(inputs.at(0)->nameBox().isEmpty());
    EXPECT_EQ(inputs.at(2)->nameGlyph(), nullptr);
    EXPECT_FALSE(inputs.at(2)->nameBox().isEmpty());

    struct Name
    {
        const QString* text;
        const Glyph* glyph;
    };
    for (const Name& name : {Name {&BlockTexts::RISING_TEXT, &BlockGlyphs::rising()},
                             Name {&BlockTexts::FALLING_TEXT, &BlockGlyphs::falling()},
                             Name {&BlockTexts::EITHER_TEXT, &BlockGlyphs::either()},
                             Name {&BlockTexts::PULSE_TEXT, &BlockGlyphs::pulse()},
                             Name {&BlockTexts::MARKED_PULSE_TEXT, &BlockGlyphs::markedPulse()}}) {
        SCOPED_TRACE(name.text->toStdString());
        EXPECT_EQ(PortMarker::glyphOfName(*name.text), name.glyph);
    }
    // The match is on the exact marker texts; an ordinary word that happens to describe an edge
    // gives no glyph.
    EXPECT_EQ(PortMarker::glyphOfName(QStringLiteral("rising")), nullptr);

    // The kept glyph draws the pixels a block painter's glyph would draw in that box.
    BlockFigure& limited = figure("limited");
    const PortMarker& reset = *limited.arranger().inputs().at(1);
    // Moves the box from the port's coordinates to those of the figure, in which both images are
    // painted.
    const QRect box = reset.nameBox().translated(reset.point());
    QImage drawn(limited.size(), QImage::Format_RGB32);
    QImage expected(drawn.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    expected.fill(Qt::white);
    {
        // Called directly, paint draws in the figure's own coordinates, so no scene or offset is
        // involved. The scope ends the painter before the image is read.
        QPainter painter(&drawn);
        limited.paint(&painter, nullptr, nullptr);
    }
    {
        QPainter painter(&expected);
        PainterGraphics graphics(painter);
        graphics.setForeground(Qt::black);
        GlyphPainter::drawGlyph(graphics, box, BlockGlyphs::pulse());
    }
    int dark = 0;
    // Leaves out the outermost pixel on each side, so that just the inside of the box is compared.
    const QRect inside = box.adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(drawn.pixelColor(x, y), expected.pixelColor(x, y));
            dark += expected.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
        }
    }
    // Guards against an empty comparison: two white areas would be equal as well, so the expected
    // glyph must really have put dark pixels there.
    EXPECT_GT(dark, 10);
}

TEST_F(DiagramFiguresTest, ALimitedStateDrawsItsCaptionInTheLeftHalf)
{
    BlockFigure& limited = figure("limited");
    // The body label has no text because the block's own painter draws the caption. That is why
    // the painter is run on a recorder next.
    EXPECT_TRUE(limited.body().text().isEmpty());
    const QRect bounds = limited.bodyBounds();
    RecordingGraphics graphics;
    limited.block().appearance()->painter().paint(graphics, bounds);
    const QFont font = m_document->model().primaryDefaults().font();
    const QFontMetrics metrics(font);
    const QStringList& operations = graphics.operations();
    EXPECT_TRUE(
        operations.contains(QStringLiteral("font %1 %2").arg(font.family()).arg(font.pointSize())));
    QStringList texts;
    std::vector<QPoint> places;
    for (const QString& operation : operations) {
        // A text operation reads "text x y words". Splitting at blanks keeps just the first word
        // in the fourth piece, which is enough for these captions of one letter.
        const QStringList pieces = operation.split(QLatin1Char(' '));
        if (pieces.front() != QLatin1String("text"))
            continue;
        texts << pieces[3];
        places.emplace_back(pieces[1].toInt(), pieces[2].toInt());
    }
    // Fatal, because the checks below index both places.
    ASSERT_EQ(texts, (QStringList {QStringLiteral("1"), QStringLiteral("s")}));
    // Centred in the left half, one line above and one below the bar at mid-height.
    const int half = bounds.width() / 2;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int width = metrics.horizontalAdvance(texts[qsizetype(i)]);
        EXPECT_EQ(places[i].x(), bounds.x() + (half - width) / 2);
    }
    const int bar = bounds.y() + bounds.height() / 2;
    // The second marker appears twice and one arg call fills both, so the bar is level. It reaches
    // 3 to each side of a quarter of the width, which is the middle of the left half.
    EXPECT_TRUE(operations.contains(QStringLiteral("line %1 %2 %3 %2")
                                        .arg(bounds.x() + bounds.width() / 4 - 3)
                                        .arg(bar)
                                        .arg(bounds.x() + bounds.width() / 4 + 3)));
    // One pixel of overlap with the bar is allowed on either side, as halving the height and the
    // font's metrics can round differently.
    EXPECT_LE(places[0].y() + metrics.height(), bar + 1);
    EXPECT_GE(places[1].y(), bar - 1);

    // A difference colour reaches the caption too: red text in the left half, red curve in
    // the right half.
    limited.setForeground(Qt::red);
    QImage image(limited.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        limited.paint(&painter, nullptr, nullptr);
    }
    const auto redPixels = [&image](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // The limits count clearly red pixels along with somewhat blended ones at the
                // edges of letters. White fails on its green part and black on its red part.
                count += colour.red() > 200 && colour.green() < 120 ? 1 : 0;
            }
        }
        return count;
    };
    const QRect inner = bounds.adjusted(2, 2, -2, -2);
    // Right of the reset input's glyph, which stands in the lower left corner.
    const QRect left(bounds.left() + 15, inner.top(), half - 15, inner.height());
    // Each cut removes the other half of the height and 2 more pixels, so the red bar in the
    // middle is not counted as part of a letter.
    EXPECT_GT(redPixels(left.adjusted(0, 0, 0, -(inner.height() / 2 + 2))), 5); // the "1"
    EXPECT_GT(redPixels(left.adjusted(0, inner.height() / 2 + 2, 0, 0)), 5); // the "s"
    EXPECT_GT(redPixels(QRect(inner.left() + half, inner.top(), half - 2, inner.height())), 20);
}

TEST_F(DiagramFiguresTest, AnUnknownNamedPortIsRefused)
{
    BlockElement& enabled = block("enabled");
    const PortArranger& arranger = figure("enabled").arranger();
    EXPECT_NO_THROW(arranger.anchorOf(enabled.inputSidePorts().at(0), true));
    // This port names the right block but is not one of the block's own ports, so the arranger has
    // no marker for it.
    const Port unknown(enabled, QStringLiteral("nowhere"), 0, true);
    try {
        arranger.anchorOf(&unknown, true);
        FAIL() << "no failure";
    } catch (const Core::IllegalArgument& failure) {
        // The message must carry the port's name, so that a failure can be traced to the port that
        // caused it.
        EXPECT_TRUE(QString::fromUtf8(failure.what()).contains(QStringLiteral("nowhere")));
    }
}

// --- Routing -------------------------------------------------------------------------------

TEST_F(DiagramFiguresTest, LinesRouteThroughTheirOffsetsToTheirAnchors)
{
    LineElement& line = lineFrom("turned 90");
    const LineFigure& lineFigure = linePart(&line).lineFigure();
    // Both ends are read from the markers, so the test holds whatever margins the names cause.
    const QPoint start = figure("turned 90").arranger().outputs().at(0)->anchor().location();
    const QPoint end = figure("turned 180").arranger().inputs().at(0)->anchor().location();
    QPolygon expected;
    // Relative to the start, the corners are (0, 20), (125, 20) and (125, 50): down, across and
    // down again, followed by the anchor of the input.
    expected << start << start + QPoint(0, 20) << start + QPoint(125, 20) << start + QPoint(125, 50)
             << end;
    EXPECT_EQ(points(lineFigure.points()), points(expected));
    EXPECT_TRUE(lineFigure.isConnected());
    // A line joined at both ends is black and has no end marks; the tests of loose lines below
    // expect red and marks instead.
    EXPECT_EQ(lineFigure.foreground(), QColor(0, 0, 0));
    EXPECT_FALSE(lineFigure.sourceDecoration());
    EXPECT_FALSE(lineFigure.targetDecoration());
}

TEST_F(DiagramFiguresTest, ALineWithoutSourceStartsAtItsFirstPoint)
{
    const LineElement* sourceless = nullptr;
    for (const auto& line : m_document->model().rootSystem().lines()) {
        if (!line->sourcePort())
            sourceless = line.get();
    }
    ASSERT_TRUE(sourceless);
    const LineFigure& lineFigure = linePart(sourceless).lineFigure();
    // With no port to start from, the first point is a place in the diagram and not an offset.
    EXPECT_EQ(points(lineFigure.points()), QStringLiteral("560,40 620,40 620,90"));
    EXPECT_FALSE(lineFigure.isConnected());
    EXPECT_EQ(lineFigure.foreground(), QColor(255, 0, 0));
    ASSERT_TRUE(lineFigure.sourceDecoration());
    // The negative x scale mirrors the mark, so the one at the source faces the opposite way to
    // the one at the target.
    EXPECT_EQ(lineFigure.sourceDecoration()->scale(), QPointF(-3, 3));
    ASSERT_TRUE(lineFigure.targetDecoration());
    EXPECT_EQ(lineFigure.targetDecoration()->scale(), QPointF(3, 3));
    // Listed by its system.
    const auto listed = m_viewer.contents()->sourceConnections();
    EXPECT_NE(std::find(listed.begin(), listed.end(), sourceless), listed.end());
}

TEST(LineRoutingTest, OffsetsFromTheSourceAndAbsoluteStartsWithout)
{
    // A gain whose output anchor lies at (100, 50): 5 right of its body, at mid-height.
    const QByteArray model = R"(Model {
  Name "routes"
  Version 7.9
  BlockDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
    NamePlacement "normal"
  }
  AnnotationDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
  }
  LineDefaults {
    FontName "Helvetica"
    FontSize 9
    FontWeight "normal"
    FontAngle "normal"
  }
  System {
    Name "routes"
    Block {
      BlockType Terminator
      Name "from"
      Position [65, 35, 95, 65]
      Ports [0, 1]
    }
    Block {
      BlockType Terminator
      Name "to"
      Position [200, 120, 230, 150]
    }
    Line {
      SrcBlock "from"
      SrcPort 1
      Points [0, 0; 30, 0; 0, 40]
      DstBlock "to"
      DstPort 1
    }
    Line {
      Points [200, 10; 0, 20]
    }
  }
}
)";
    ModelFiles files;
    const auto document = files.openText(QStringLiteral("routes.mdl"), model);
    DiagramViewer viewer;
    viewer.setContents(document->model().rootSystem());
    const auto& lines = document->model().rootSystem().lines();
    // Fatal, because both lines are taken by index below.
    ASSERT_EQ(lines.size(), 2u);
    const auto& routed = dynamic_cast<LinePart&>(*viewer.part(lines[0].get())).lineFigure();
    const QPoint end = dynamic_cast<BlockPart&>(*viewer.part(&lines[0]->destinationPort()->block()))
                           .blockFigure()
                           .arranger()
                           .inputs()
                           .at(0)
                           ->anchor()
                           .location();
    // The offsets add up from the anchor at (95 + 5, 50): [0, 0] repeats (100,50), [30, 0] leads
    // to (130,50) and [0, 40] to (130,90). The input's anchor is added last. The repeated first
    // point is kept and not merged.
    EXPECT_EQ(points(routed.points()),
              QStringLiteral("100,50 100,50 130,50 130,90 %1,%2").arg(end.x()).arg(end.y()));
    const auto& free = dynamic_cast<LinePart&>(*viewer.part(lines[1].get())).lineFigure();
    // Without a source the first entry is the place (200,10) itself, and just the second one, [0,
    // 20], is an offset, giving (200,30).
    EXPECT_EQ(points(free.points()), QStringLiteral("200,10 200,30"));
    EXPECT_EQ(free.foreground(), QColor(255, 0, 0));
    ASSERT_TRUE(free.sourceDecoration());
    EXPECT_EQ(free.sourceDecoration()->scale(), QPointF(-3, 3));
}

// A subsystem whose inside another file keeps: its lines end on the ports it counts.
TEST(LineRoutingTest, ASubsystemKeptElsewhereHasThePortsItCounts)
{
    const QByteArray model = R"(Model {
  Name "outside"
  Version 7.9
  BlockDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
    NamePlacement "normal"
  }
  AnnotationDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
  }
  LineDefaults {
    FontName "Helvetica"
    FontSize 9
    FontWeight "normal"
    FontAngle "normal"
  }
  System {
    Name "outside"
    Block {
      BlockType Terminator
      Name "from"
      Position [65, 35, 95, 65]
      Ports [0, 1]
    }
    Block {
      BlockType SubSystem
      Name "plant"
      Position [200, 20, 300, 80]
      Ports [2, 1]
      ReferencedSubsystem "plant"
    }
    Block {
      BlockType Terminator
      Name "to"
      Position [400, 35, 430, 65]
    }
    Line {
      SrcBlock "from"
      SrcPort 1
      DstBlock "plant"
      DstPort 2
    }
    Line {
      SrcBlock "plant"
      SrcPort 1
      Points [20, 0]
      DstBlock "to"
      DstPort 1
    }
  }
}
)";
    ModelFiles files;
    const auto document = files.openText(QStringLiteral("outside.mdl"), model);
    // Nothing for the referenced "plant" is written among the files, and yet opening the document
    // must report no problem.
    ASSERT_EQ(Testing::problemText(*document), QString());
    DiagramViewer viewer;
    viewer.setContents(document->model().rootSystem());
    BlockElement* plant = document->model().rootSystem().findBlockByName(QStringLiteral("plant"));
    ASSERT_NE(plant, nullptr);
    const BlockFigure& figure = dynamic_cast<BlockPart&>(*viewer.part(plant)).blockFigure();
    // The entry Ports [2, 1] alone gives two inputs and one output. Without these markers the
    // lines to port 2 and from port 1 would have no anchor to end on.
    EXPECT_EQ(figure.arranger().inputs().size(), 2u);
    ASSERT_EQ(figure.arranger().outputs().size(), 1u);
    const auto& lines = document->model().rootSystem().lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        SCOPED_TRACE(line->name().toStdString());
        EXPECT_TRUE(dynamic_cast<LinePart&>(*viewer.part(line.get())).lineFigure().isConnected());
    }
    const QPoint start = figure.arranger().outputs().at(0)->anchor().location();
    // The line's own offset of 20 comes after the anchor, so its first point has to be the anchor
    // itself.
    EXPECT_EQ(dynamic_cast<LinePart&>(*viewer.part(lines[1].get())).lineFigure().points().first(),
              start);
}

TEST_F(DiagramFiguresTest, BranchesStartAtTheLastPoint)
{
    LineElement& line = lineFrom("fan");
    const LineFigure& parent = linePart(&line).lineFigure();
    const QPoint last = parent.points().last();
    // The trunk has no target of its own: it ends 60 to the right of the output's anchor, and the
    // branches take over from there.
    EXPECT_EQ(last, figure("fan").arranger().outputs().at(0)->anchor().location() + QPoint(60, 0));
    ASSERT_TRUE(parent.branchAnchor());
    EXPECT_EQ(parent.branchAnchor()->location(), last);
    ASSERT_EQ(line.branches().size(), 3u);
    for (const auto& branch : line.branches()) {
        SCOPED_TRACE(branch->name().toStdString());
        const LineFigure& branchFigure = linePart(branch.get()).lineFigure();
        EXPECT_EQ(branchFigure.points().first(), last);
        // A branch counts as connected exactly when it has a destination; its start is given by
        // the line it leaves.
        EXPECT_EQ(branchFigure.isConnected(), branch->destinationPort() != nullptr);
    }
    const LineFigure& open = linePart(line.branches()[2].get()).lineFigure();
    // The open branch moves 30 to the right of the shared point and stops there, so it has two
    // points, the red colour and an open mark at its end.
    EXPECT_EQ(points(open.points()), points(QPolygon() << last << last + QPoint(30, 0)));
    EXPECT_EQ(open.foreground(), QColor(255, 0, 0));
    ASSERT_TRUE(open.targetDecoration());
    EXPECT_EQ(open.targetDecoration()->kind(), Decoration::Polyline);
    // The parent ends at a small filled square.
    ASSERT_TRUE(parent.targetDecoration());
    EXPECT_EQ(parent.targetDecoration()->kind(), Decoration::Polygon);
}

// Only a name the file gives a line is drawn at its label place: an unnamed line's tree name
// ("<line 2>") is made up.
TEST(LineLabelTest, OnlyNamesTheFileGivesAreDrawn)
{
    const QByteArray bytes = "Model {\n  Name \"m\"\n  System {\n    Name \"m\"\n"
                             "    Block {\n      BlockType Constant\n      Name \"a\"\n"
                             "      Position [0, 0, 30, 30]\n    }\n"
                             "    Block {\n      BlockType Terminator\n      Name \"b\"\n"
                             "      Position [100, 0, 130, 30]\n    }\n"
                             "    Block {\n      BlockType Terminator\n      Name \"c\"\n"
                             "      Position [100, 100, 130, 130]\n    }\n"
                             "    Line {\n      Name \"named\\nsignal\"\n      Labels [0, 0]\n"
                             "      SrcBlock \"a\"\n      SrcPort 1\n      Points [20, 0]\n"
                             "      Branch {\n        DstBlock \"b\"\n        DstPort 1\n      }\n"
                             "      Branch {\n        Labels [0, 0]\n        Points [0, 100]\n"
                             "        DstBlock \"c\"\n        DstPort 1\n      }\n    }\n"
                             "    Line {\n      Labels [0, 0]\n      SrcBlock \"b\"\n"
                             "      SrcPort 1\n      Points [20, 0]\n    }\n"
                             "  }\n}\n";
    const ModelFiles files;
    const auto document = files.openText(QStringLiteral("labels.mdl"), bytes);
    DiagramViewer viewer;
    viewer.setContents(document->model().rootSystem());
    const auto& lines = document->model().rootSystem().lines();
    ASSERT_EQ(lines.size(), 2U);
    struct Case
    {
        const char* name;
        const ConnectionElement* connection;
        bool drawn;
        QString text;
    };
    // The file holds a backslash and an n inside the name, which the reader turns into a line
    // break. The second branch has a label place but no name of its own, and shows the name of its
    // line.
    const Case cases[] = {
        {"named line", lines[0].get(), true, QStringLiteral("named\nsignal")},
        {"branch of a named line", lines[0]->branches()[1].get(), true,
         QStringLiteral("named\nsignal")},
        {"unnamed line", lines[1].get(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* part = dynamic_cast<LinePart*>(viewer.part(c.connection));
        ASSERT_NE(part, nullptr);
        const LabelFigure& label = part->lineFigure().label();
        EXPECT_EQ(label.isVisible(), c.drawn);
        // For a label that is not drawn the text is left open, so both sides of the comparison
        // become empty.
        EXPECT_EQ(c.drawn ? label.text() : QString(), c.text);
    }
}

TEST(LineLabelTest, ReferencesAndSides)
{
    QPolygon line;
    line << QPoint(0, 0) << QPoint(10, 0) << QPoint(10, 10);
    struct Case
    {
        QPoint position;
        QPoint reference;
        int side;
    };
    // The first number picks the place: 0 is the start, -1 the end, and 1 or 2 the middle of that
    // segment, so 1 gives (5, 0) and 2 gives (10, 5). The second number picks the side of the
    // line, as {1, 0} lies above it and {1, 1} below.
    const Case cases[] = {
        {{0, 0}, {0, 0}, EAST | SOUTH},    {{0, 1}, {0, 0}, EAST | NORTH},
        {{-1, 0}, {10, 10}, NORTH | WEST}, {{-1, 1}, {10, 10}, NORTH | EAST},
        {{1, 0}, {5, 0}, NORTH},           {{1, 1}, {5, 0}, SOUTH},
        {{2, 0}, {10, 5}, EAST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x() << "," << c.position.y());
        const auto [reference, side] = LineFigure::labelReference(line, c.position);
        EXPECT_EQ(reference, c.reference);
        EXPECT_EQ(side, c.side);
    }
    // The label keeps a gap of 2 from its reference point. To the south-east it starts at (2, 2);
    // to the north it is centred at -20 / 2 = -10 and its top lies at -(10 + 2) = -12.
    EXPECT_EQ(LineFigure::labelRectangle({0, 0}, EAST | SOUTH, {20, 10}), QRect(2, 2, 20, 10));
    EXPECT_EQ(LineFigure::labelRectangle({0, 0}, NORTH, {20, 10}), QRect(-10, -12, 20, 10));
}

// --- Edit parts ----------------------------------------------------------------------------

TEST_F(DiagramFiguresTest, TheFactoryKnowsEveryDiagramElement)
{
    const DiagramPartFactory factory;
    SystemElement& system = m_document->model().rootSystem();
    EXPECT_TRUE(dynamic_cast<SystemPart*>(factory.createPart(&system).get()));
    EXPECT_TRUE(dynamic_cast<BlockPart*>(factory.createPart(&block("g1")).get()));
    EXPECT_TRUE(
        dynamic_cast<AnnotationPart*>(factory.createPart(system.annotations()[0].get()).get()));
    LineElement& fan = lineFrom("fan");
    EXPECT_TRUE(dynamic_cast<LinePart*>(factory.createPart(&fan).get()));
    EXPECT_TRUE(dynamic_cast<LinePart*>(factory.createPart(fan.branches()[0].get()).get()));
    // The model is an element but not part of a diagram, so the factory refuses it just as it
    // refuses null.
    EXPECT_THROW(factory.createPart(&m_document->model()), Core::IllegalArgument);
    EXPECT_THROW(factory.createPart(nullptr), Core::IllegalArgument);
}

TEST_F(DiagramFiguresTest, HandlesAndClicks)
{
    std::vector<std::pair<int, DiagramElement*>> events;
    QObject::connect(
        &m_viewer, &DiagramViewer::elementEvent,
        [&events](int type, DiagramElement* element) { events.emplace_back(type, element); });
    BlockPart& part = blockPart("g1");
    part.pressed();
    part.doubleClicked();
    // The exact count also shows that each of the two calls sends a single event: 13 for the press
    // and 14 for the double click.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(13, static_cast<DiagramElement*>(&block("g1"))));
    EXPECT_EQ(events[1], std::make_pair(14, static_cast<DiagramElement*>(&block("g1"))));
    // Four 9 x 9 handles on the corners of the body, not of the figure.
    const QRect body = block("g1").position();
    const std::vector<QRectF> handles = m_viewer.handleRectangles();
    ASSERT_EQ(handles.size(), 4u);
    // The corners of the body's bounds, which reach one pixel past the model rectangle.
    const QRectF bounds(body.topLeft(), body.size() + QSize(1, 1));
    // The order matters, since the handles are compared by index: top right, top left, bottom
    // right, bottom left.
    const QPointF corners[]
        = {bounds.topRight(), bounds.topLeft(), bounds.bottomRight(), bounds.bottomLeft()};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(handles[i].size(), QSizeF(9, 9));
        EXPECT_EQ(handles[i].center(), corners[i]);
    }
    // A line: one handle per routed point.
    LinePart& line = linePart(&lineFrom("turned 90"));
    line.pressed();
    // Pressing the line replaces the block's four handles by its own, so the count is that of the
    // routed points and not a sum.
    EXPECT_EQ(m_viewer.handleRectangles().size(), std::size_t(line.lineFigure().points().size()));
    EXPECT_EQ(m_viewer.selection(), &line);
}

TEST_F(DiagramFiguresTest, PressesOnTheBodyReachTheViewer)
{
    std::vector<std::pair<int, DiagramElement*>> events;
    QObject::connect(
        &m_viewer, &DiagramViewer::elementEvent,
        [&events](int type, DiagramElement* element) { events.emplace_back(type, element); });
    // Sends events straight to the scene, so no view or window is needed. A release reports no
    // buttons as held, as a real one does.
    const auto send = [this](QEvent::Type type, QPointF scenePoint) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePoint);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(&m_viewer.scene(), &event);
    };
    const QPointF centre = QRectF(block("g1").position()).center();
    // This is the order in which Qt delivers a double click: the second press arrives as a double
    // click event and not as another press.
    send(QEvent::GraphicsSceneMousePress, centre);
    send(QEvent::GraphicsSceneMouseRelease, centre);
    send(QEvent::GraphicsSceneMouseDoubleClick, centre);
    send(QEvent::GraphicsSceneMouseRelease, centre);
    DiagramElement* g1 = &block("g1");
    // The number of events is left open, because the sequence may send more than two; just the
    // first and the last are fixed.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), std::make_pair(13, g1));
    EXPECT_EQ(events.back(), std::make_pair(14, g1));
    EXPECT_EQ(m_viewer.selection(), &blockPart("g1"));
    // A press in the margin beside the body (where the name and stubs stand) is no click on
    // the block.
    events.clear();
    // The margin is at least 15 wide, so a point 8 left of and above the body still lies in the
    // block's figure but outside its body.
    send(QEvent::GraphicsSceneMousePress,
         QPointF(block("g1").position().topLeft()) - QPointF(8, 8));
    // Events for other elements are allowed here, such as for whatever lies behind the block.
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [g1](const auto& event) { return event.second == g1; }));
}

TEST_F(DiagramFiguresTest, OnlyConnectedPortsAreListed)
{
    // "enabled 180": its input is free, its output connected.
    BlockPart& turned = blockPart("enabled 180");
    // A free port contributes nothing to the list, not even a null entry.
    EXPECT_TRUE(turned.targetConnections().empty());
    ASSERT_EQ(turned.sourceConnections().size(), 1u);
    EXPECT_EQ(turned.sourceConnections()[0], &lineFrom("enabled 180"));
    // "reset": two outputs, only the second joined to a line.
    const auto resetSources = blockPart("reset").sourceConnections();
    ASSERT_EQ(resetSources.size(), 1u);
    // Port numbers start at 1, so number 2 is the second output, and the free first one is left
    // out.
    EXPECT_EQ(resetSources[0]->sourcePort()->number(), 2);
    // "enabled": the numbered input and the enable port.
    EXPECT_EQ(blockPart("enabled").targetConnections().size(), 2u);
    // A branch lists the line it leaves from as its target.
    LineElement& fan = lineFrom("fan");
    EXPECT_EQ(linePart(fan.branches()[0].get()).targetConnections(),
              std::vector<ConnectionElement*> {&fan});
    EXPECT_EQ(linePart(&fan).sourceConnections().size(), 3u);
}

TEST_F(DiagramFiguresTest, AnAnnotationIsPlacedTheSameOnEveryRefresh)
{
    SystemElement& system = m_document->model().rootSystem();
    auto& part = dynamic_cast<AnnotationPart&>(*m_viewer.part(system.annotations()[0].get()));
    const QPointF first = part.annotationFigure().pos();
    // The refresh has to start from the stored position. Starting from the figure's present place
    // would move it left by half its width each time.
    part.refreshVisuals();
    EXPECT_EQ(part.annotationFigure().pos(), first);
    EXPECT_EQ(first.y(), 500);
    // Selected, it frames itself instead of showing handles.
    part.pressed();
    EXPECT_TRUE(part.annotationFigure().isSelected());
    EXPECT_TRUE(m_viewer.handleRectangles().empty());
    // Selecting another part must take the frame away again, as the annotation draws its own mark
    // of selection.
    blockPart("g1").pressed();
    EXPECT_FALSE(part.annotationFigure().isSelected());
}

// Notes written as markup are shown as the text they make, not as their markup.
TEST(AnnotationTextTest, RichNotesShowTheirText)
{
    const QByteArray model = R"(Model {
  Name "notes"
  Version 7.9
  BlockDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
    NamePlacement "normal"
  }
  AnnotationDefaults {
    FontName "Helvetica"
    FontSize 10
    FontWeight "normal"
    FontAngle "normal"
  }
  LineDefaults {
    FontName "Helvetica"
    FontSize 9
    FontWeight "normal"
    FontAngle "normal"
  }
  System {
    Name "notes"
    Annotation {
      Name "plain note"
      Position [100, 40]
    }
    Annotation {
      Name "<html><head><style>p { margin: 0; }</style></head><body><p>First &amp; one</p><p>Second</p></body></html>"
      Position [100, 140]
      Interpreter "rich"
    }
    Annotation {
      Name "<b>not markup</b>"
      Position [100, 240]
      Interpreter "off"
    }
  }
}
)";
    ModelFiles files;
    const auto document = files.openText(QStringLiteral("notes.mdl"), model);
    ASSERT_EQ(Testing::problemText(*document), QString());
    DiagramViewer viewer;
    viewer.setContents(document->model().rootSystem());
    const auto& notes = document->model().rootSystem().annotations();
    // In the rich note the style is dropped, the entity becomes "&" and the two paragraphs are
    // joined by a line break. With the interpreter off, tags are plain characters and stay.
    const QStringList expected {QStringLiteral("plain note"), QStringLiteral("First & one\nSecond"),
                                QStringLiteral("<b>not markup</b>")};
    ASSERT_EQ(notes.size(), std::size_t(expected.size()));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(expected[qsizetype(i)].toStdString());
        auto& part = dynamic_cast<AnnotationPart&>(*viewer.part(notes[i].get()));
        EXPECT_EQ(part.annotationFigure().text().text(), expected[qsizetype(i)]);
        // The tree shows it on one line.
        EXPECT_EQ(ElementLabelProvider::labelOf(notes[i].get()).text,
                  ElementLabelProvider::oneLine(expected[qsizetype(i)]));
    }
}

TEST_F(DiagramFiguresTest, TheSmallestFigureUnderAPointAnswers)
{
    // The label of the line from c1 lies inside no block; the block body of g1 is hit as
    // the block, the free stub area beside it too.
    EXPECT_EQ(m_viewer.partAt(QPointF(145, 55)), &blockPart("g1"));
    // A point outside the figures gives null and not the part of the system.
    EXPECT_EQ(m_viewer.partAt(QPointF(900, 900)), nullptr);
}

TEST(ShortLineTest, APaddedLineIsReportedOnce)
{
    ModelFiles files;
    QByteArray bytes = fixtureBytes();
    const QByteArray end = "  }\n}\n";
    // The closing lines are cut off and put back after the new line, which works only if the
    // fixture ends in exactly these bytes. The added line is then the last one of the root system.
    ASSERT_TRUE(bytes.endsWith(end));
    bytes.chop(end.size());
    bytes += "    Line {\n      Points [50, 50]\n    }\n" + end;
    const std::unique_ptr<ModelDocument> document
        = files.openText(QStringLiteral("short.mdl"), bytes);
    DiagramViewer viewer;
    // Capturing begins before the viewer is filled, because the line is first routed there. The
    // two further calls to route must add nothing.
    testing::internal::CaptureStderr();
    viewer.setContents(document->model().rootSystem());
    const LineElement& line = *document->model().rootSystem().lines().back();
    auto& part = dynamic_cast<LinePart&>(*viewer.part(&line));
    part.lineFigure().route();
    part.lineFigure().route();
    const std::string console = testing::internal::GetCapturedStderr();
    // A single point cannot form a line, so a second one at 0,0 is added.
    EXPECT_EQ(points(part.lineFigure().points()), QStringLiteral("50,50 0,0"));
    // Counts line breaks in the whole error output, so one report gives 1, and an unrelated
    // message would make the test fail as well.
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
}

TEST(ZoomManagerTest, Levels)
{
    ZoomManager zoom;
    // From a value between two levels, zooming goes to the nearest level in that direction: from
    // 1.2 up to 1.5 or down to 1.0. At 4.0 and at 0.5 a further step leaves the value as it is.
    zoom.setZoom(1.2);
    zoom.zoomIn();
    EXPECT_EQ(zoom.zoom(), 1.5);
    zoom.setZoom(1.2);
    zoom.zoomOut();
    EXPECT_EQ(zoom.zoom(), 1.0);
    zoom.setZoom(4.0);
    zoom.zoomIn();
    EXPECT_EQ(zoom.zoom(), 4.0);
    zoom.setZoom(0.5);
    zoom.zoomOut();
    EXPECT_EQ(zoom.zoom(), 0.5);
    // Zero and values that are not numbers are refused before they can become the zoom, so the 0.5
    // set above is still in force afterwards.
    EXPECT_THROW(zoom.setZoom(std::nan("")), Core::IllegalArgument);
    EXPECT_THROW(zoom.setZoom(0), Core::IllegalArgument);
    // The smaller ratio decides: 400 / 800 = 0.5 for the width against 300 / 300 = 1 for the
    // height. An empty area has no ratio, and the zoom stays as it was.
    zoom.fitPage({400, 300}, {0, 0, 800, 300});
    EXPECT_EQ(zoom.zoom(), 0.5);
    zoom.fitPage({400, 300}, QRectF());
    EXPECT_EQ(zoom.zoom(), 0.5);
}

} // namespace
} // namespace Kelvane::BlockDiagram
