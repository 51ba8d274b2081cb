/*
 * Checks how two compared lines are laid out in one text and coloured where they differ, first
 * through the computed style runs alone and then through the strip widget that shows them.
 * Positions count through the left line, its line break and then the right line. The strip is
 * filled from a compare model with setLines(), or by hand with setLine() followed by refresh(),
 * before colours, labels and texts are read back.
 */
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/intralinehighlighter.h>
#include <differs/text/view/linecomparestrip.h>
#include <differs/text/view/textdiffcolors.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <ostream>

namespace Kelvane::TextView {

// GoogleTest finds this by argument-dependent lookup when it prints the runs of a failed
// comparison, so it has to stand outside the unnamed namespace below.
inline void PrintTo(const StyleRange& range, std::ostream* out)
{
    *out << "(" << range.start << "+" << range.length << " "
         << range.background.name().toStdString() << ")";
}

namespace {

using Compare::DiffSide;

const QColor white = TextDiffColors::white();
const QColor red = TextDiffColors::differenceCurrent();
const QColor grey = TextDiffColors::padding();
const QColor tail = IntraLineHighlighter::notComparedBackground();

StyleRange range(int start, int length, const QColor& background)
{
    return {start, length, TextDiffColors::black(), background};
}

TEST(IntraLineHighlighterTest, CharacterRunsOfLinePairs)
{
    struct Case
    {
        const char* name;
        QString left;
        QString right;
        std::vector<StyleRange> expected;
    };
    // 300 characters reach past the 256 that are compared. The change at index 280 lies behind
    // them, so it must not show up as a difference.
    const QString longLeft = QString(300, u'a');
    QString longRight = longLeft;
    longRight[280] = u'b';
    // The right side starts at the left length plus one for the line break. In the first case the
    // left takes 0 to 6, so the X is at 7 + 2 = 9. In the last case the left takes 3 places and
    // the right has 258 characters: 2 match, 254 differ up to the limit of 256, and 2 remain as
    // tail.
    const std::vector<Case> cases {
        // The matching runs at both ends are never absorbed.
        {"one changed character",
         QStringLiteral("abcdef"),
         QStringLiteral("abXdef"),
         {range(0, 2, white), range(2, 1, red), range(3, 4, white), range(7, 2, white),
          range(9, 1, red), range(10, 3, white)}},
        // A lone match between longer differences becomes part of them.
        {"short match absorbed",
         QStringLiteral("XXXbYYY"),
         QStringLiteral("PPPbQQQ"),
         {range(0, 8, red), range(8, 7, red)}},
        {"left empty", QString(), QStringLiteral("abc"), {range(0, 1, red), range(1, 3, red)}},
        // Beyond the compared characters nothing is known: the tail is marked apart.
        {"difference beyond the compared characters",
         longLeft,
         longRight,
         {range(0, 256, white), range(256, 45, tail), range(301, 256, white),
          range(557, 44, tail)}},
        {"only one side long",
         QStringLiteral("ab"),
         QStringLiteral("ab") + QString(256, u'c'),
         {range(0, 3, white), range(3, 2, white), range(5, 254, red), range(259, 2, tail)}},
    };
    IntraLineHighlighter highlighter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlighter.computeStyles(c.left, c.right), c.expected);
    }
}

TEST(LineCompareStripTest, RowsFollowWhichSidesHaveALine)
{
    auto left = std::make_shared<Text::TextInput>(QStringLiteral("same\nold\ngone"));
    auto right = std::make_shared<Text::TextInput>(QStringLiteral("same\nnew"));
    const Text::TextCompareModel model(false, left, right);
    LineCompareStrip strip;

    strip.setLines(0, model);
    EXPECT_EQ(strip.textBackground(), TextDiffColors::sameCurrent());
    EXPECT_TRUE(strip.styleRanges().empty());
    EXPECT_EQ(strip.label(DiffSide::LEFT), QStringLiteral("1"));

    strip.setLines(1, model);
    EXPECT_EQ(strip.textBackground(), white);
    EXPECT_EQ(strip.text(DiffSide::LEFT), QStringLiteral("old"));
    EXPECT_EQ(strip.text(DiffSide::RIGHT), QStringLiteral("new"));
    EXPECT_FALSE(strip.styleRanges().empty());

    strip.setLines(2, model); // the right side pads here
    EXPECT_EQ(strip.rowBackground(DiffSide::LEFT), red);
    EXPECT_EQ(strip.rowBackground(DiffSide::RIGHT), grey);
    EXPECT_EQ(strip.label(DiffSide::RIGHT), std::nullopt);
    EXPECT_EQ(strip.text(DiffSide::RIGHT), QString());

    // A side without a label has no line. The left now pads and the right stands alone, the mirror
    // of the row before; refresh() comes before the colours are read.
    strip.setLine(DiffSide::LEFT, std::nullopt, QString());
    strip.setLine(DiffSide::RIGHT, QStringLiteral("7"), QStringLiteral("x"));
    strip.refresh();
    EXPECT_EQ(strip.rowBackground(DiffSide::LEFT), grey);
    EXPECT_EQ(strip.rowBackground(DiffSide::RIGHT), red);

    strip.setLine(DiffSide::RIGHT, std::nullopt, QString());
    strip.refresh();
    EXPECT_EQ(strip.rowBackground(DiffSide::RIGHT), grey);
}

// The strip shows an over-long line cut and marked; a copy from it takes the line itself.
TEST(LineCompareStripTest, ACopyTakesACutLineWholeWithoutItsMark)
{
    QString longLine(DiffSourceViewer::SHOWN_LINE_LENGTH + 50, u'a');
    // The z lies in the part that is cut off, so a copy that ended at the shown length would lack
    // it.
    longLine.back() = u'z';
    LineCompareStrip strip;
    strip.setLine(DiffSide::LEFT, QStringLiteral("1"), longLine);
    strip.setLine(DiffSide::RIGHT, QStringLiteral("1"), QStringLiteral("short"));
    strip.refresh();
    auto* viewer = strip.findChild<QPlainTextEdit*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->toPlainText().contains(u"more characters not shown"));

    // Selects from the start of the document to the end of the given row. A block's length
    // includes its separator, hence the - 1.
    const auto copyRows = [viewer](int last) {
        QTextCursor cursor(viewer->document());
        cursor.setPosition(viewer->document()->findBlockByNumber(last).position()
                               + viewer->document()->findBlockByNumber(last).length() - 1,
                           QTextCursor::KeepAnchor);
        viewer->setTextCursor(cursor);
        viewer->copy();
        return QApplication::clipboard()->text();
    };
    EXPECT_EQ(copyRows(0), longLine);
    EXPECT_EQ(copyRows(1), longLine + u'\n' + QStringLiteral("short"));
}

TEST(LineCompareStripTest, UncomparedTailShowsAsNotCompared)
{
    QString left(300, u'x');
    QString right = left;
    right[280] = u'y';
    LineCompareStrip strip;
    strip.setLine(DiffSide::LEFT, QStringLiteral("1"), left);
    strip.setLine(DiffSide::RIGHT, QStringLiteral("1"), right);
    strip.refresh();
    EXPECT_EQ(strip.backgroundAt(100), white);
    EXPECT_EQ(strip.backgroundAt(280), tail);
    // The left line and its break take 301 places, so this is index 280 of the right line, the
    // changed character itself.
    EXPECT_EQ(strip.backgroundAt(301 + 280), tail);
}

} // namespace
} // namespace Kelvane::TextView
