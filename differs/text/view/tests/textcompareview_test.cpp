/*
 * Drives a two-pane text comparison through real keys, mouse clicks, scrolling and resizing, then
 * reads back what the panes, rulers, strip, info bars and overview bar show. Most tests build a
 * ViewFixture from two line lists; passing true as its third argument gives the sides files that
 * copies can write to. A key or caret move in one pane changes the navigator's current block, and
 * the tests check that the other pane, the model and the bars followed. Rows count from 0 over the
 * aligned text, padding included, so they differ from a file's own line numbers. The clipboard and
 * the pane font source are shared by the whole process, so tests that use them set them up
 * themselves.
 */
#include "viewfixture.h"

#include <differs/text/view/blockcopier.h>
#include <differs/text/view/differencenavigator.h>
#include <differs/text/view/fileinfobar.h>
#include <differs/text/view/linecomparestrip.h>
#include <differs/text/view/overviewbar.h>
#include <differs/text/view/panefont.h>
#include <differs/text/view/textdiffcolors.h>

#include <differs/text/paddeddocument.h>
#include <differs/text/sidetextstore.h>
#include <differs/text/textdocument.h>

#include <core/compare/ui/comparisonactionset.h>
#include <core/settings/settings/coresettings.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/ui/actions/historyactions.h>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <random>

#include <unistd.h>

namespace Kelvane::TextView {
namespace {

using Compare::DiffKind;
using Compare::DiffSide;
using CompareUi::DiffCommand;
using Testing::lines;
using Testing::ViewFixture;

// With RIGHT_TEXT this gives seven blocks over eight rows: 0 "one", 1 "two"|"2", 2 "three", 3
// "extra", 4 "four", 5 "five" and "six", 6 "seven". The differences are therefore blocks 1, 3 and
// 5. Up to block 5 a block's index equals its first row, but "seven" is block 6 on row 7. Many
// tests below hard-code these numbers, so a changed line here shifts them.
const QStringList LEFT_TEXT = lines({"one", "two", "three", "four", "five", "six", "seven"});
// CHANGED two, ONE_SIDED RIGHT (extra), ONE_SIDED LEFT (five, six gone).
const QStringList RIGHT_TEXT = lines({"one", "2", "three", "extra", "four", "seven"});

// Subtracting pointers works because the model keeps its blocks in one contiguous array; the block
// must point into this fixture's own model. A null block, meaning that none is current, becomes
// -1.
int blockIndex(const ViewFixture& f, const Text::TextBlock* block)
{
    return block ? int(block - f.model->blocks().data()) : -1;
}

int currentIndex(const ViewFixture& f)
{
    return blockIndex(f, f.view->navigator()->current());
}

// Gives indices into the full block list, SAME blocks counted, so the results compare directly
// with currentIndex(). For the two sample texts it returns 1, 3, 5.
std::vector<int> differenceIndices(const Text::TextCompareModel& model)
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < model.blocks().size(); ++i) {
        if (Compare::isDifference(model.blocks()[i].kind()))
            indices.push_back(int(i));
    }
    return indices;
}

// Finds the line as a QTextBlock number, which equals the row only while each line has a block of
// its own. For texts from GROUPED_LINES_FROM lines on, go through RulerTextEdit::lineAt() instead,
// as the test of very many lines does.
void putCaret(DiffSourceViewer& viewer, int line)
{
    QTextCursor cursor(viewer.document()->findBlockByNumber(line));
    viewer.setTextCursor(cursor);
    // Lets queued reactions to the caret move run, so that the callers can check the current
    // block, the other caret and the strip straight away.
    QApplication::processEvents();
}

// The aligned text a side must show: per block its lines, or one LF per line of the other.
QString expectedText(const Text::TextCompareModel& model, DiffSide side)
{
    QString text;
    const QList<Text::TextLine>& sideLines = model.input(side).lines();
    for (const Text::TextBlock& block : model.blocks()) {
        // An empty range means that the side has no lines in this block, so it gets one empty row
        // per line of the other side. For "five" and "six" the right side gets two line feeds. A
        // CHANGED block with unequal line counts would not be filled up here.
        if (block.start(side) == block.end(side)) {
            const DiffSide other = Compare::other(side);
            text += QString(block.end(other) - block.start(other), u'\n');
            continue;
        }
        for (int line = block.start(side); line < block.end(side); ++line)
            text += sideLines[line].text() + u'\n';
    }
    return text;
}

// Checks the model against itself and against both panes after an edit. ASSERT_ macros leave only
// the function they stand in, so a failure ends this helper while the calling test goes on; the
// caller's SCOPED_TRACE then tells which step failed.
void expectConsistent(const ViewFixture& f)
{
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        SCOPED_TRACE(std::string(Core::enumName(side)));
        Text::PaddedDocument& document = f.model->document(side);
        ASSERT_EQ(document.text(), expectedText(*f.model, side));
        ASSERT_EQ(f.viewer(side)->document()->toPlainText(), document.text());
        // Each row ends in a line feed, and Qt keeps an empty block after the last one: eight rows
        // make nine blocks.
        ASSERT_EQ(f.viewer(side)->document()->blockCount(), f.model->alignedLineCount() + 1);
    }
    // Blocks must tile the rows with no gap or overlap: each starts where the one before ended,
    // and is as high as its longer side. The block of "five" and "six" against nothing takes
    // max(2, 0) = 2 rows, 5 and 6.
    int aligned = 0;
    for (const Text::TextBlock& block : f.model->blocks()) {
        ASSERT_EQ(block.alignedStart(), aligned);
        const int left = block.leftEnd() - block.leftStart();
        const int right = block.rightEnd() - block.rightStart();
        ASSERT_EQ(block.alignedEnd() - block.alignedStart(), std::max(left, right));
        aligned = block.alignedEnd();
    }
}

TEST(TextCompareViewTest, RulersShowEachSidesRealLineNumbersAndNoneOnPadding)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    bool sawPadding = false;
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        // The bound is inclusive to reach the empty row behind the last line feed as well. That
        // row has no padding to stand for, so the check below leaves it out when it looks for
        // padding.
        for (int line = 0; line <= f.model->alignedLineCount(); ++line) {
            SCOPED_TRACE(line);
            const int number = f.model->lineNumberAt(side, line);
            sawPadding = sawPadding || (number < 0 && line < f.model->alignedLineCount());
            // The model counts lines from 0 and the ruler from 1, hence the + 1; a negative number
            // marks a row without a line of the file.
            EXPECT_EQ(f.viewer(side)->rulerText(line),
                      number < 0 ? QString() : QString::number(number + 1));
        }
    }
    // Guards the loop itself: had the model reported no padding row, the comparisons above would
    // pass without having tested one.
    EXPECT_TRUE(sawPadding);
    EXPECT_EQ(f.left()->rulerText(3), QString()); // "extra" is padding on the left
    EXPECT_EQ(f.right()->rulerText(3), QStringLiteral("4"));
    // Row 4 shows "4" on the left although it is the fifth row, because row 3 is padding and takes
    // no number.
    EXPECT_EQ(f.left()->rulerText(4), QStringLiteral("4"));
}

TEST(TextCompareViewTest, LinesArePaintedInTheirBlocksColours)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    // With the caret on "one", a SAME block, no difference is current, so the colours that follow
    // are those of blocks that are not current.
    putCaret(*f.left(), 0);
    EXPECT_EQ(f.left()->lineBackground(0), TextDiffColors::caretOnWhite());
    EXPECT_EQ(f.left()->lineBackground(1), TextDiffColors::difference());
    EXPECT_EQ(f.left()->lineBackground(3), TextDiffColors::padding());
    EXPECT_EQ(f.right()->lineBackground(3), TextDiffColors::difference());

    putCaret(*f.left(), 1); // into the CHANGED block: it becomes current
    EXPECT_EQ(currentIndex(f), 1);
    // The stronger colour marks the current block. Row 3 keeps the ordinary difference colour,
    // since only the block under the caret became current.
    EXPECT_EQ(f.left()->lineBackground(1), QColor(255, 210, 210));
    EXPECT_EQ(f.right()->lineBackground(1), QColor(255, 210, 210)); // its caret followed
    EXPECT_EQ(f.right()->lineBackground(3), TextDiffColors::difference());

    // What is painted is what the pane answers.
    f.left()->viewport()->repaint();
    const QImage image = f.left()->viewport()->grab().toImage();
    for (const int line : {1, 3}) {
        SCOPED_TRACE(line);
        const QRect area = f.left()->lineRect(line);
        // Samples near the right edge, at half the row's height, where these short lines leave
        // nothing but background.
        EXPECT_EQ(QColor(image.pixel(image.width() - 5, area.center().y())),
                  f.left()->lineBackground(line));
    }

    putCaret(*f.left(), 0); // a SAME block clears the current block
    EXPECT_EQ(currentIndex(f), -1);
}

TEST(TextCompareViewTest, DifferenceKeysWalkTheBlocksWithoutWrapping)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    const std::vector<int> differences = differenceIndices(*f.model);
    ASSERT_EQ(differences.size(), 3u);
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The differences are 1, 3, 5. Ctrl+Down visits them in turn and a fourth press stays on 5;
    // Ctrl+Shift jumps to the first or last; Ctrl+Up on the first stays there. Each step starts
    // from where the one before ended, so the order of the rows matters.
    const std::vector<Step> steps {
        {Qt::Key_Down, ctrl, differences[0]},      {Qt::Key_Down, ctrl, differences[1]},
        {Qt::Key_Down, ctrl, differences[2]},      {Qt::Key_Down, ctrl, differences[2]},
        {Qt::Key_Up, ctrlShift, differences[0]},   {Qt::Key_Up, ctrl, differences[0]},
        {Qt::Key_Down, ctrlShift, differences[2]}, {Qt::Key_Up, ctrl, differences[1]},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        f.key(steps[i].key, steps[i].modifiers);
        EXPECT_EQ(currentIndex(f), steps[i].expected);
        // Both carets sit at the start of the block.
        const Text::TextBlock& block = f.model->blocks()[std::size_t(steps[i].expected)];
        EXPECT_EQ(f.left()->textCursor().blockNumber(), block.alignedStart());
        EXPECT_EQ(f.right()->textCursor().blockNumber(), block.alignedStart());
    }
}

// Sends the key to a modal dialog's field and then to a field in a separate window. One check at
// the end covers both, because a key that reached the navigator would have made a difference
// current.
TEST(TextCompareViewTest, DifferenceKeysDoNothingBehindAModalDialogOrInAnotherWindow)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    QDialog dialog(&f.window);
    auto* field = new QLineEdit(&dialog);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Makes the dialog the active window before its field takes the focus, so that the key arrives
    // as it would for a user typing there.
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
    dialog.close();

    QWidget other;
    auto* otherField = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::setActiveWindow(&other);
    otherField->setFocus();
    QTest::keyClick(otherField, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(currentIndex(f), -1);
}

TEST(TextCompareViewTest, WithoutCurrentBlockTheCaretsBlockCounts)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    DifferenceNavigator& navigator = *f.view->navigator();
    // The navigator hands out differences as a general type; here each one is a block of the
    // model, so casting it back lets blockIndex() find it.
    const auto index = [&f](CompareUi::Difference difference) {
        return blockIndex(f, static_cast<const Text::TextBlock*>(difference));
    };
    putCaret(*f.left(), 1);
    // Putting the caret on row 1 has already made block 1 current. Clearing that while the caret
    // stays leaves the caret as the only starting point, and its own block is then the answer in
    // both directions.
    navigator.select(nullptr, false);
    EXPECT_EQ(index(navigator.nextDiff()), 1);
    EXPECT_EQ(index(navigator.previousDiff()), 1);

    putCaret(*f.left(), 0);
    // No difference lies before row 0, so the first one is given instead of null. Likewise below,
    // from the row behind the last line, the next difference is the last one, block 5.
    EXPECT_EQ(index(navigator.previousDiff()), 1);
    putCaret(*f.left(), f.model->alignedLineCount());
    navigator.select(nullptr, false);
    EXPECT_EQ(index(navigator.nextDiff()), differenceIndices(*f.model).back());
}

TEST(TextCompareViewTest, CopyKeysReplaceTheBlockAndUndoRestoresIt)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT, true);
    f.key(Qt::Key_Down); // the CHANGED block
    ASSERT_EQ(currentIndex(f), 1);
    const Text::SideTextStore& store = f.model->store(DiffSide::RIGHT);
    // Held by value, so it keeps the region as it was before the copy. The offset stays valid,
    // since nothing in front of block 1 changes, but the length does not: "2" becomes "two". That
    // is why the end of the selection is checked against a region asked for again.
    const Text::SideTextStore::Region region = store.segmentRegion(1);

    f.right()->setFocus();
    // Ctrl+Right would move a caret by a word in a plain editor. Only block 1 may change: "extra"
    // stays and "five" and "six" stay absent on the right.
    f.key(Qt::Key_Right); // copy into the right side
    EXPECT_EQ(f.linesOf(DiffSide::RIGHT), lines({"one", "two", "three", "extra", "four", "seven"}));
    EXPECT_TRUE(f.rightInput->isDirty());
    // The key copied; it did not also move the caret by a word.
    EXPECT_EQ(f.right()->textCursor().selectionStart(), region.offset);
    EXPECT_EQ(f.right()->textCursor().selectionEnd(),
              store.segmentRegion(1).offset + store.segmentRegion(1).length);
    // Comparing addresses also checks that the copied block keeps its place in the model's list.
    EXPECT_EQ(f.view->lastEditedBlock(), &f.model->blocks()[1]);
    expectConsistent(f);

    f.key(Qt::Key_Z);
    EXPECT_EQ(f.linesOf(DiffSide::RIGHT), RIGHT_TEXT);
    expectConsistent(f);
    f.key(Qt::Key_Y);
    EXPECT_EQ(f.linesOf(DiffSide::RIGHT), lines({"one", "two", "three", "extra", "four", "seven"}));
    expectConsistent(f);
}

// A million short lines cost a pane hundreds of bytes each as blocks of its own: such a text
// keeps its lines in far fewer blocks, and rows, rulers, colours, navigation and copies still
// go by its lines.
TEST(TextCompareViewTest, ATextOfVeryManyLinesKeepsFewBlocksAndEachLineInItsRow)
{
    // Just past the size at which panes start to put several lines into one QTextBlock, so the
    // grouped form is tested without a text larger than needed.
    constexpr int count = DiffSourceViewer::GROUPED_LINES_FROM + 5000;
    constexpr int changed = count / 2 + 7; // inside a block of several lines
    const QStringList emptyLines(count, QString());
    QStringList withChange = emptyLines;
    withChange[changed] = QStringLiteral("changed");
    ViewFixture f(emptyLines, withChange, true);
    const auto expectWhole = [&f] {
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            SCOPED_TRACE(std::string(Core::enumName(side)));
            const QTextDocument& text = *f.viewer(side)->document();
            EXPECT_LE(text.blockCount(), count / DiffSourceViewer::LINES_PER_GROUP + 4);
            // lineCount() adds up the laid-out lines inside the blocks, so it still counts each
            // text line where blockCount() counts groups. toPlainText() in turn gives line feeds
            // for both paragraph and line separators, so grouping must not show in the text.
            EXPECT_EQ(text.lineCount(), f.model->document(side).numberOfLines());
            EXPECT_EQ(text.toPlainText(), f.model->document(side).text());
        }
    };
    expectWhole();
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) { // opened on the first line
        EXPECT_EQ(f.viewer(side)->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(
            f.viewer(side)->viewport()->rect().contains(f.viewer(side)->lineRect(0).center()));
    }

    f.key(Qt::Key_Down); // the changed line
    ASSERT_EQ(currentIndex(f), 1);
    EXPECT_EQ(f.left()->verticalScrollBar()->value(), f.right()->verticalScrollBar()->value());
    EXPECT_EQ(f.right()->rulerText(changed), QString::number(changed + 1));
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        SCOPED_TRACE(std::string(Core::enumName(side)));
        DiffSourceViewer& viewer = *f.viewer(side);
        // A block number would name the group here, not the line, so the caret's position is
        // translated to a text line.
        EXPECT_EQ(RulerTextEdit::lineAt(*viewer.document(), viewer.textCursor().position()).first,
                  changed);
        viewer.viewport()->repaint();
        const QImage image = viewer.viewport()->grab().toImage();
        // The neighbours are sampled too: they may share a group with the changed line, and
        // colouring by block instead of by line would tint them as well.
        for (const int line : {changed - 1, changed, changed + 1}) {
            SCOPED_TRACE(line);
            const QRect area = viewer.lineRect(line);
            // Going to the difference must have scrolled these rows into view; otherwise the pixel
            // would be read outside the image.
            ASSERT_TRUE(viewer.viewport()->rect().contains(area.center()));
            EXPECT_EQ(QColor(image.pixel(image.width() - 5, area.center().y())),
                      viewer.lineBackground(line));
        }
    }

    f.key(Qt::Key_Left); // the right line into the left side
    EXPECT_EQ(f.linesOf(DiffSide::LEFT)[changed], QStringLiteral("changed"));
    expectWhole();
    f.key(Qt::Key_Z);
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), emptyLines);
    expectWhole();

    // The overview bar measures lines, and scrolling through it shows the line it points at.
    const int lineHeight = f.left()->lineHeight();
    EXPECT_EQ(f.view->contentHeight(),
              qint64(f.model->document(DiffSide::LEFT).numberOfLines()) * lineHeight);
    const int far = count - 100;
    f.view->scrollBothTo(qint64(far) * lineHeight);
    QApplication::processEvents();
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        SCOPED_TRACE(std::string(Core::enumName(side)));
        EXPECT_TRUE(
            f.viewer(side)->viewport()->rect().contains(f.viewer(side)->lineRect(far).center()));
    }
}

// A copy from a pane takes the characters of the text as they are: a no-break space stays
// one, and the lines of a text of very many lines end in line feeds.
TEST(TextCompareViewTest, ACopyFromAPaneTakesTheTextsOwnCharacters)
{
    // Qt's plain-text conversion would turn the no-break space into a blank and U+2028 into a line
    // feed, so this line shows whether the copy comes from the document's own text. It is tried
    // with one block per line and with grouped lines.
    const QString special = QStringLiteral("a\u00a0b\u2028c");
    for (const int count : {3, DiffSourceViewer::GROUPED_LINES_FROM + 10}) {
        SCOPED_TRACE(count);
        QStringList lines(count, QStringLiteral("x"));
        lines[1] = special;
        ViewFixture f(lines, lines, true);
        f.left()->selectAll();
        f.left()->copy();
        // Compared inside EXPECT_TRUE so that a mismatch reports just that, rather than printing
        // two texts of very many lines.
        EXPECT_TRUE(QApplication::clipboard()->text() == f.model->document(DiffSide::LEFT).text());
    }
}

// A padding row stands for the other side's lines: a copy across it takes only the lines of
// the side's own file.
TEST(TextCompareViewTest, ACopyAcrossPaddingRowsTakesOnlyTheFilesLines)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    struct Case
    {
        const char* name;
        DiffSide side;
        int fromRow;
        int rows;
        const char* copied;
    };
    // Rows: one, two|2, three, (pad)|extra, four, five|(pad), six|(pad), seven.
    const Case cases[] = {
        {"left, over the padding for the right's extra line", DiffSide::LEFT, 2, 3,
         "three\nfour\n"},
        {"right, into two padding rows and out of them", DiffSide::RIGHT, 4, 4,
         "four\nseven\n"},
        {"right, from a padding row", DiffSide::RIGHT, 5, 3, "seven\n"},
        {"right, padding rows only", DiffSide::RIGHT, 5, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiffSourceViewer& viewer = *f.viewer(c.side);
        viewer.setFocus();
        putCaret(viewer, c.fromRow);
        for (int i = 0; i < c.rows; ++i)
            QTest::keyClick(&viewer, Qt::Key_Down, Qt::ShiftModifier);
        // A marker that each copy has to replace. In the case of padding rows only, the expected
        // empty text differs from "before", so a copy key that did nothing would fail.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.copied));
    }
}

// Laying out a line costs the window in proportion to its length: a line of hundreds of
// thousands of characters is shown cut, with a mark, in the panes and in the strip, while
// navigation, carets, the clipboard and block copies still take the whole line.
TEST(TextCompareViewTest, AnOverLongLineIsShownCutAndStillTakenWhole)
{
    constexpr int length = 300'000;
    QString longLine;
    longLine.reserve(length);
    for (int i = 0; i < length; ++i)
        longLine.append(QChar(u'a' + i % 26));
    QString changedLine = longLine;
    // Differs at index 299,990, ten characters from the end, so that a copy or lookup that took
    // just the beginning of the line would lose the '#'.
    changedLine[length - 10] = u'#';
    ViewFixture f({longLine, QStringLiteral("after")}, {changedLine, QStringLiteral("after")},
                  true);
    const auto expectCut = [&f] {
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            SCOPED_TRACE(std::string(Core::enumName(side)));
            const QTextDocument& text = *f.viewer(side)->document();
            for (QTextBlock block = text.firstBlock(); block.isValid(); block = block.next())
                EXPECT_LE(block.length(), DiffSourceViewer::SHOWN_LINE_LENGTH + 1);
            EXPECT_EQ(text.toPlainText(),
                      Text::TextDocument::mirrorText(f.model->document(side).text(), 1,
                                                     DiffSourceViewer::SHOWN_LINE_LENGTH));
            EXPECT_TRUE(f.viewer(side)->cutMark(0).contains(u"more characters not shown"));
            EXPECT_TRUE(f.viewer(side)->cutMark(1).isEmpty());
        }
    };
    expectCut();

    // Goes to the other line first so that the step to row 0 is a real caret move, which is what
    // makes the block current and fills the strip.
    putCaret(*f.left(), 1);
    putCaret(*f.left(), 0); // the changed line: its block is current, the strip shows it cut
    ASSERT_EQ(currentIndex(f), 0);
    const QTextDocument& strip = *f.view->strip()->findChild<QPlainTextEdit*>()->document();
    EXPECT_LE(strip.firstBlock().length(), DiffSourceViewer::SHOWN_LINE_LENGTH + 100);
    // The strip's document holds the cut line, yet text() still returns all 300,000 characters;
    // its callers get the line, not what is drawn.
    EXPECT_EQ(f.view->strip()->text(DiffSide::RIGHT), changedLine);

    f.left()->selectAll();
    f.left()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), f.model->document(DiffSide::LEFT).text());

    f.right()->setFocus();
    putCaret(*f.right(), 1); // after the cut line: the left caret follows to the same place
    EXPECT_EQ(f.left()->textCursor().position(),
              f.left()->document()->findBlockByNumber(1).position());
    EXPECT_EQ(f.view->strip()->text(DiffSide::LEFT), QStringLiteral("after"));

    f.left()->setFocus();
    putCaret(*f.left(), 0);
    f.key(Qt::Key_Left); // the right line into the left side
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), QStringList({changedLine, QStringLiteral("after")}));
    expectCut();
    f.key(Qt::Key_Z);
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), QStringList({longLine, QStringLiteral("after")}));
    expectCut();
}

TEST(TextCompareViewTest, CopyLeftOfALoneRightBlockInsertsItsLines)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT, true);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down); // "extra", only on the right
    // Two steps from the top lead to block 1 and then block 3, whose left side is empty. Copying
    // therefore inserts "extra" between "three" and "four" and replaces nothing, and undo has to
    // bring the empty range back.
    ASSERT_EQ(currentIndex(f), 3);
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.linesOf(DiffSide::LEFT),
              lines({"one", "two", "three", "extra", "four", "five", "six", "seven"}));
    expectConsistent(f);
    f.view->history().undo();
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), LEFT_TEXT);
    expectConsistent(f);
    f.view->history().redo();
    EXPECT_EQ(f.linesOf(DiffSide::LEFT),
              lines({"one", "two", "three", "extra", "four", "five", "six", "seven"}));
    expectConsistent(f);
}

TEST(TextCompareViewTest, RandomCopiesUndosAndRedosKeepTheModelWhole)
{
    QStringList left;
    QStringList right;
    // A fixed seed, with plain remainders instead of a standard distribution, gives the same run
    // with any standard library, so a failing step number can be reproduced.
    std::mt19937 random(13);
    for (int i = 0; i < 60; ++i) {
        const QString line = QStringLiteral("line %1").arg(i);
        // Of six equally likely rolls, 0 leaves the line out on the left, 1 leaves it out on the
        // right, 2 changes it on the right, and 3 to 5 keep it equal. The texts thus mix
        // one-sided, changed and equal blocks.
        const unsigned roll = random() % 6;
        if (roll != 0)
            left.append(line);
        if (roll != 1)
            right.append(roll == 2 ? line + QStringLiteral(" changed") : line);
    }
    ViewFixture f(left, right, true);
    Ui::HistoryActions& history = f.view->history();
    BlockCopier& copier = *f.view->copier();
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        // Rolls 2 and 3 copy a block; 0 and 1 undo or redo, but also fall through to a copy when
        // the history has nothing to offer.
        const unsigned roll = random() % 4;
        if (roll == 0 && history.canUndo()) {
            history.undo();
        } else if (roll == 1 && history.canRedo()) {
            history.redo();
        } else {
            const std::vector<int> differences = differenceIndices(*f.model);
            // Once the copies have made both sides equal there is nothing left to copy. An undo
            // brings a difference back, so the remaining steps still have work to do.
            if (differences.empty()) {
                history.undo();
            } else {
                const int index = differences[random() % differences.size()];
                const DiffSide side = random() % 2 ? DiffSide::LEFT : DiffSide::RIGHT;
                // Looked up afresh in each step, because the copies, undos and redos in between
                // change the blocks.
                const Text::TextBlock* block = &f.model->blocks()[std::size_t(index)];
                ASSERT_TRUE(copier.canCopy(block, side));
                copier.copyDiff(block, side);
            }
        }
        expectConsistent(f);
    }
    // Whatever path the steps took, undoing everything must lead back to the starting texts.
    // Copies dropped from the redo list by a later copy have been undone already.
    while (history.canUndo())
        history.undo();
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), left);
    EXPECT_EQ(f.linesOf(DiffSide::RIGHT), right);
}

TEST(TextCompareViewTest, TextsWithoutAFileOfferNoCopyAndTheKeyIsStillConsumed)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    f.key(Qt::Key_Down);
    ASSERT_EQ(currentIndex(f), 1);
    CompareUi::ComparisonActionSet& actions = *f.view->actionSet();
    EXPECT_FALSE(actions.action(DiffCommand::COPY_LEFT)->isEnabled());
    EXPECT_FALSE(actions.action(DiffCommand::COPY_RIGHT)->isEnabled());
    // The caret stands at the start of "two". If the disabled copy let Ctrl+Right through, the
    // pane would move the caret by a word, so an unchanged position shows that the key was
    // consumed.
    const int caret = f.left()->textCursor().position();
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.left()->textCursor().position(), caret);
    EXPECT_EQ(f.linesOf(DiffSide::RIGHT), RIGHT_TEXT);
}

TEST(TextCompareViewTest, OnlyWritableFilesOfferCopies)
{
    ViewFixture writable(LEFT_TEXT, RIGHT_TEXT, true);
    writable.key(Qt::Key_Down);
    EXPECT_TRUE(writable.view->actionSet()->action(DiffCommand::COPY_RIGHT)->isEnabled());

    // What the loading thread found out about the files decides.
    writable.view->setInputWritable(DiffSide::RIGHT, false);
    writable.view->actionSet()->refreshActions();
    EXPECT_FALSE(writable.view->actionSet()->action(DiffCommand::COPY_RIGHT)->isEnabled());
    EXPECT_TRUE(writable.view->actionSet()->action(DiffCommand::COPY_LEFT)->isEnabled());
}

TEST(TextCompareViewTest, AReadOnlyFileIsNotWritable)
{
    const Kelvane::Testing::LocalFileSystemScope local;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ro.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner);
    // Permission bits do not stop every user, root for one. There the file can be written after
    // all and the expectation below would not hold, so the test is skipped.
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        GTEST_SKIP() << "this user may write read-only files";
    const Text::TextInput input(Kelvane::Testing::LocalFileSystemScope::item(path), 1'000);
    EXPECT_FALSE(TextCompareView::probeWritable(input));
}

// The bars under the panes fit any width the window is given: their titles stay whole (a
// pair that has no room goes as a whole), values give way, and the window can be narrow.
TEST(TextCompareViewTest, TheInfoBarsKeepTheirTitlesWholeAndLetTheWindowBeNarrow)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT, true);
    struct Case
    {
        int width;
        int leastTitles;
    };
    // The narrow width comes between the two wide ones, so the last case also shows that titles
    // dropped at 600 come back once there is room again.
    for (const Case c : {Case {1000, 5}, Case {600, 1}, Case {1400, 5}}) {
        SCOPED_TRACE(c.width);
        f.window.resize(c.width, 400);
        QApplication::processEvents();
        // A window does not shrink below its layout's minimum size, so this fails if the bars
        // demand more than 600 pixels.
        EXPECT_EQ(f.window.width(), c.width);
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            SCOPED_TRACE(std::string(Core::enumName(side)));
            FileInfoBar& bar = *f.view->infoBarOf(side);
            EXPECT_LE(bar.geometry().right(), bar.parentWidget()->width());
            int titles = 0;
            for (const QLabel* label : bar.findChildren<QLabel*>()) {
                // Pairs dropped for lack of room are hidden and count neither as titles nor as
                // squeezed labels.
                if (label->isHidden() || label->text().isEmpty())
                    continue;
                const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
                // A trailing colon tells titles from values. A title needs the full width of its
                // text; a value may be cut but has to keep some width.
                if (label->text().endsWith(u':')) {
                    ++titles;
                    EXPECT_GE(label->width(), textWidth) << label->text().toStdString();
                } else {
                    EXPECT_GT(label->width(), 0) << label->text().toStdString();
                }
            }
            EXPECT_GE(titles, c.leastTitles);
        }
    }
}

TEST(TextCompareViewTest, PanesScrollTogetherOnlyWhileLinked)
{
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many.append(QStringLiteral("line %1").arg(i));
    ViewFixture f(many, many);
    f.left()->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(f.right()->verticalScrollBar()->value(), 40);

    // With the link off the left pane moves on to 80 while the right one stays at 40. The click
    // after linking again starts from panes that are 40 apart, and both must end at the same
    // value.
    f.view->setLinkedScrolling(false);
    f.left()->verticalScrollBar()->setValue(80);
    QApplication::processEvents();
    EXPECT_EQ(f.right()->verticalScrollBar()->value(), 40);

    // Pressing the middle of the overview bar shows the middle of the content.
    f.view->setLinkedScrolling(true);
    OverviewBar& bar = *f.view->overviewBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, bar.contentsRect().center().y()));
    QApplication::processEvents();
    const qint64 middle = f.view->contentHeight() / 2;
    // The middle of the content ends up at the top of the pane. Two line heights of tolerance
    // allow for scrolling in whole lines and for the rounding of the bar's pixels.
    EXPECT_NEAR(double(f.view->topPixel()), double(middle), f.left()->lineHeight() * 2.0);
    EXPECT_EQ(f.right()->verticalScrollBar()->value(), f.left()->verticalScrollBar()->value());
}

TEST(TextCompareViewTest, ACaretOnAPaddingLineMovesThePartnersCaretToTheSameLine)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    const int padding = 5; // "five" and "six" have no partner on the right
    ASSERT_EQ(f.model->lineNumberAt(DiffSide::RIGHT, padding), -1);
    f.right()->setFocus();
    QApplication::processEvents();
    // Clicks the row itself instead of setting a cursor, so that the way from a mouse position to
    // a padding row is tested too.
    const QRect area = f.right()->lineRect(padding);
    QTest::mouseClick(f.right()->viewport(), Qt::LeftButton, {}, area.center());
    QApplication::processEvents();
    EXPECT_EQ(f.right()->textCursor().blockNumber(), padding);
    EXPECT_EQ(f.left()->textCursor().blockNumber(), padding);
    EXPECT_EQ(f.right()->rulerText(padding), QString());
    EXPECT_EQ(f.view->activeSide(), DiffSide::RIGHT);
    EXPECT_EQ(f.view->strip()->text(DiffSide::LEFT), QStringLiteral("five"));
    // The right side has no line here, so its label is empty, while the strip still shows "five"
    // from the left.
    EXPECT_EQ(f.view->strip()->label(DiffSide::RIGHT), std::nullopt);
    // A padding row is no line of the file: the bar shows no number, as the ruler does.
    EXPECT_EQ(f.view->infoBarOf(DiffSide::RIGHT)->values()[0], QString());
}

TEST(TextCompareViewTest, TheInfoBarCountsTheLinesOfTheFileNotThePaddingRows)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    struct Case
    {
        const char* name;
        DiffSide side;
        int row;
        const char* shown;
    };
    // Rows: one, two|2, three, (pad)|extra, four, five|(pad), six|(pad), seven.
    const Case cases[] = {
        {"left row after the right's extra line", DiffSide::LEFT, 4, "4"},
        {"left last line", DiffSide::LEFT, 7, "7"},
        {"right line after two padding rows", DiffSide::RIGHT, 7, "6"},
        {"right padding row", DiffSide::RIGHT, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.viewer(c.side)->setFocus();
        putCaret(*f.viewer(c.side), c.row);
        EXPECT_EQ(f.view->infoBarOf(c.side)->values()[0], QString::fromUtf8(c.shown));
    }
}

TEST(TextCompareViewTest, EveryScrollingKeyKeepsThePanesAndTheOverviewMarkerLinked)
{
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many.append(QStringLiteral("line %1").arg(i));
    ViewFixture f(many, many);
    struct Case
    {
        const char* name;
        DiffSide side;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The cases share one fixture, and each starts where the one before stopped. Page Up has room
    // because two Page Downs ran first, and Ctrl+Home moves because Ctrl+End did; reordered, a key
    // could find nothing to scroll and fail the check.
    const Case cases[] = {
        {"Page Down on the left", DiffSide::LEFT, Qt::Key_PageDown, Qt::NoModifier},
        {"Page Down on the right", DiffSide::RIGHT, Qt::Key_PageDown, Qt::NoModifier},
        {"Page Up on the right", DiffSide::RIGHT, Qt::Key_PageUp, Qt::NoModifier},
        {"Space on the left", DiffSide::LEFT, Qt::Key_Space, Qt::NoModifier},
        {"Shift+Space on the right", DiffSide::RIGHT, Qt::Key_Space, Qt::ShiftModifier},
        {"Ctrl+End on the left", DiffSide::LEFT, Qt::Key_End, Qt::ControlModifier},
        {"Ctrl+Home on the right", DiffSide::RIGHT, Qt::Key_Home, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.viewer(c.side)->setFocus();
        QApplication::processEvents();
        const int before = f.viewer(c.side)->verticalScrollBar()->value();
        const qint64 markerBefore = f.view->topPixel();
        QTest::keyClick(f.viewer(c.side), c.key, c.modifiers);
        QApplication::processEvents();
        // A second round handles what the first round's handlers queued themselves, such as a
        // follow-up for the other pane.
        QApplication::processEvents();
        const int value = f.viewer(c.side)->verticalScrollBar()->value();
        EXPECT_NE(value, before) << "the key scrolls";
        EXPECT_EQ(f.viewer(Compare::other(c.side))->verticalScrollBar()->value(), value);
        EXPECT_NE(f.view->topPixel(), markerBefore) << "the overview marker moves";
    }
}

TEST(TextCompareViewTest, PanesRulersAndStripFollowTheTextFontSettingAtOnce)
{
    QTemporaryDir folder;
    Settings::CoreSettings settings(folder.filePath(QStringLiteral("core.settings")));
    // The source refers to a local object, so it has to be reset before the test ends. Prefer
    // EXPECT_ to ASSERT_ in this test: an early return would skip the reset and leave the source
    // pointing at destroyed settings.
    PaneFont::setSource([&settings] { return &settings; });
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    // A pane's widget and its document each have a font of their own, and both have to follow; the
    // strip's editor makes the fifth.
    const auto fontsOf = [&f] {
        QList<QFont> fonts;
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            fonts.append(f.viewer(side)->font());
            fonts.append(f.viewer(side)->document()->defaultFont());
        }
        fonts.append(f.view->strip()->findChild<QPlainTextEdit*>()->font());
        return fonts;
    };
    struct Case
    {
        const char* name;
        const char* family;
        int height;
    };
    const Case cases[] = {{"the setting when the view opens", "Courier", 13},
                          {"a change, once the focus moves", "Monospace", 17}};
    // The view is already open in both cases: the settings are written first, and the fonts are
    // expected to follow once the focus has moved from one pane to the other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.table().setValue(Settings::CoreSettings::FONT_NAME_KEY,
                                  QString::fromUtf8(c.family));
        settings.table().setValue(Settings::CoreSettings::FONT_HEIGHT_KEY, c.height);
        // What a closing preference dialog brings: the focus moves.
        f.right()->setFocus();
        QApplication::processEvents();
        f.left()->setFocus();
        QApplication::processEvents();
        for (const QFont& font : fontsOf()) {
            // family() returns the name that was asked for, not the font found for it, so the test
            // needs neither font installed.
            EXPECT_EQ(font.family(), QString::fromUtf8(c.family));
            EXPECT_EQ(font.pointSize(), c.height);
        }
        EXPECT_EQ(f.left()->lineHeight(), QFontMetrics(fontsOf().front()).lineSpacing());
    }
    PaneFont::setSource({});
}

// 300 short lines, and the line `far` below the shown ones as `farLine` gives it (kept short
// when empty): only a new layout of every line forgets how that line was laid out.
constexpr int FAR_LINE = 250;

QStringList linesWithFarLine(const QString& farLine = QString())
{
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts.append(QStringLiteral("line %1").arg(i));
    if (!farLine.isEmpty())
        texts[FAR_LINE] = farLine;
    return texts;
}

TEST(TextCompareViewTest, APaneGrowingWiderKeepsItsLinesLaidOut)
{
    const int far = FAR_LINE;
    const QStringList ltr = linesWithFarLine();
    const QStringList rightToLeft
        = linesWithFarLine(QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"));
    const QStringList longLine = linesWithFarLine(QString(400, u'w'));
    struct Case
    {
        const char* name;
        QStringList left;
    };
    const Case cases[] = {{"left-to-right lines", ltr},
                          {"a right-to-left line, aligned like the others", rightToLeft},
                          {"a line wider than the narrowed pane", longLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f(c.left, RIGHT_TEXT);
        DiffSourceViewer& pane = *f.left();
        const QTextBlock line = pane.document()->findBlockByNumber(far);
        // QPlainTextEdit's document layout lays a block out on demand, and asking for its
        // rectangle is such a demand. The line count checked next shows that it took place.
        pane.document()->documentLayout()->blockBoundingRect(line);
        ASSERT_GT(line.layout()->lineCount(), 0);
        const qreal x = line.layout()->lineAt(0).naturalTextRect().left();
        const int before = pane.viewport()->width();

        f.window.resize(2000, 500);
        // Delivers just the pending layout requests, which give the panes their new width, without
        // running other queued events that could touch the layouts under test.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Makes sure that the pane really grew; at an unchanged width the checks below would prove
        // nothing.
        ASSERT_GT(pane.viewport()->width(), before + 100);
        ASSERT_GT(line.layout()->lineCount(), 0);
        // The text must also stay in place. A right-to-left line aligned to the pane's right edge
        // would move as the pane grows, so an equal x shows that its alignment does not hang on
        // the pane's width.
        EXPECT_EQ(line.layout()->lineAt(0).naturalTextRect().left(), x);
    }
}

TEST(TextCompareViewTest, TheScrollRangeReachesTheWidestLineAfterASmallerFontOrANarrowerPane)
{
    const int far = FAR_LINE;
    const QStringList shortLines = linesWithFarLine();
    const QStringList longLine = linesWithFarLine(QString(400, u'w'));
    struct Case
    {
        const char* name;
        QStringList left;
    };
    const Case cases[]
        = {{"short lines", shortLines}, {"a line far below, wider than the pane", longLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f(c.left, RIGHT_TEXT);
        DiffSourceViewer& pane = *f.left();
        const QTextBlock line = pane.document()->findBlockByNumber(far);
        // The widest line laid out sets the range; the far line is laid out only when asked.
        const auto expectRange = [&pane, &line](bool farLaidOut) {
            qreal reach = 0;
            if (farLaidOut) {
                pane.document()->documentLayout()->blockBoundingRect(line);
                reach = line.layout()->lineAt(0).naturalTextWidth()
                    + 2 * pane.document()->documentMargin();
            }
            EXPECT_NEAR(pane.horizontalScrollBar()->maximum(),
                        std::max(0, int(std::ceil(reach)) - pane.viewport()->width()), 9);
        };
        f.window.resize(2000, 500);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QFont font = pane.font();
        // The large font, with the far line laid out, builds up a wide range. The smaller font
        // must then drop it, or the pane could scroll into empty space.
        font.setPointSize(24);
        pane.setFont(font);
        pane.document()->documentLayout()->blockBoundingRect(line);
        // Smaller, the far line is not laid out again until it is shown.
        font.setPointSize(8);
        pane.setFont(font);
        expectRange(false);
        expectRange(true);

        f.window.resize(700, 500);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SCOPED_TRACE("narrower");
        // The far line was laid out by the check just before, yet no reach is expected again: a
        // narrower pane has to forget the earlier layouts and start its range anew.
        expectRange(false);
        expectRange(true);
    }
}

TEST(TextCompareViewTest, CtrlASelectsAllAndTheLinkActionSwitchesLinkedScrolling)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    f.key(Qt::Key_A);
    // characterCount() includes the final separator, which cannot be selected. The left pane has
    // 35 characters, with one line feed for the padding row, so the count is 36.
    EXPECT_EQ(f.left()->textCursor().selectedText().size(),
              f.left()->document()->characterCount() - 1);
    QAction* link = f.view->createLinkScrollingAction();
    EXPECT_TRUE(link->isCheckable());
    EXPECT_TRUE(link->isChecked());
    link->trigger();
    EXPECT_FALSE(f.view->isLinkedScrolling());
    link->trigger();
    EXPECT_TRUE(f.view->isLinkedScrolling());
}

TEST(TextCompareViewTest, AViewMadeOnALoadingThreadIsShownLaterWithItsOwnBars)
{
    auto model = std::make_shared<Text::TextCompareModel>(
        false, std::make_shared<Text::TextInput>(LEFT_TEXT.join(u'\n')),
        std::make_shared<Text::TextInput>(RIGHT_TEXT.join(u'\n')));
    std::unique_ptr<TextCompareView> view;
    // The thread builds the documents and the view while the test waits. The lambda works on
    // locals by reference, so they may be read only after wait() has returned. prepareMirror() is
    // given the application's thread, where the documents will be used.
    QThread* loader = QThread::create([&] {
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT})
            DiffSourceViewer::prepareMirror(model->document(side), nullptr,
                                            QCoreApplication::instance()->thread());
        view = std::make_unique<TextCompareView>(false, nullptr, model);
    });
    loader->start();
    loader->wait();
    delete loader;
    // An object made on the loader would by default belong to that thread, which is gone by now.
    // The view has to end up on this one to receive events.
    ASSERT_EQ(view->thread(), QThread::currentThread());

    // Panes in composites of the caller's; the strip and the bar come later, on their own.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QWidget* left = new QWidget(&window);
    QWidget* right = new QWidget(&window);
    layout->addWidget(left);
    layout->addWidget(right);
    view->setPaneComposite(DiffSide::LEFT, *left);
    // One composite is not enough: the viewers appear once both sides have theirs.
    EXPECT_EQ(view->leftViewer(), nullptr);
    view->setPaneComposite(DiffSide::RIGHT, *right);
    ASSERT_NE(view->leftViewer(), nullptr);
    // The pane shows the very document that was prepared on the loader, so its text is not built a
    // second time on this thread.
    EXPECT_EQ(view->leftViewer()->document(), model->document(DiffSide::LEFT).textDocument());
    EXPECT_EQ(view->overviewBar(), nullptr);

    // The bar and the strip are children of the window but live on the stack. Being declared after
    // it, they are destroyed first and leave its child list; the other way round the window would
    // delete them.
    OverviewBar bar(nullptr, &window);
    bar.setView(view.get());
    LineCompareStrip strip(&window);
    view->setStrip(&strip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    putCaret(*view->leftViewer(), 1);
    EXPECT_EQ(strip.text(DiffSide::RIGHT), QStringLiteral("2"));
    view->setStrip(nullptr);
    // A strip that was taken off the view hears of no further caret moves, so it keeps "2"
    // although the caret is on "one" now.
    putCaret(*view->leftViewer(), 0);
    EXPECT_EQ(strip.text(DiffSide::RIGHT), QStringLiteral("2"));
}

TEST(TextCompareViewTest, AViewGoneBeforeItsPanesLeavesThemHarmless)
{
    ViewFixture f(LEFT_TEXT, RIGHT_TEXT);
    // The QPointer turns null if the pane is deleted along with the view, so the assertion below
    // shows that the pane outlives it.
    QPointer<DiffSourceViewer> left = f.left();
    f.view.reset();
    ASSERT_TRUE(left);
    EXPECT_EQ(f.model->document(DiffSide::LEFT).viewer(), nullptr);
    left->setFocus();
    // The pane still receives keys and paint events after its view is gone. They must change no
    // text, and the ruler, with no model to ask, shows nothing.
    QTest::keyClick(left, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(left, Qt::Key_End);
    left->viewport()->repaint();
    EXPECT_EQ(f.linesOf(DiffSide::LEFT), LEFT_TEXT);
    EXPECT_EQ(left->rulerText(0), QString());
}

TEST(OverviewBarTest, GeometryIsExactForAMillionLinesOnATallBar)
{
    const qint64 lines = 1'000'000;
    EXPECT_EQ(OverviewBar::band(4000, 999'999, lines, lines), (OverviewBar::Band {3999, 1}));
    EXPECT_EQ(OverviewBar::band(4000, 500'000, 750'000, lines), (OverviewBar::Band {2000, 1001}));
    const qint64 content = lines * 17;
    // The content is 17,000,000 pixels high. A view of 1000 of them would get 1000 * 4000 /
    // 17,000,000, about 0.24 of a pixel, so the marker is held at 1 to stay visible.
    EXPECT_EQ(OverviewBar::marker(4000, content, content / 2, 1000),
              (OverviewBar::Marker {2000, 1}));
    EXPECT_EQ(OverviewBar::pixelAt(3000, 4000, content), content * 3 / 4);
}

TEST(OverviewBarTest, ALoneLeftBlockPaintsItsHalvesInDifferenceAndPadding)
{
    QStringList left;
    QStringList right;
    for (int i = 0; i < 300; ++i) {
        left.append(QStringLiteral("line %1").arg(i));
        if (i < 140 || i >= 160)
            right.append(left.last());
    }
    ViewFixture f(left, right);
    OverviewBar& bar = *f.view->overviewBar();
    bar.repaint();
    const QImage image = bar.grab().toImage();
    const QRect area = bar.contentsRect();
    const int y = area.y() + area.height() / 2; // within lines 140 to 160, below the marker
    // A quarter of the width lies in the left half and three quarters in the right: the side with
    // the lines shows the difference colour, the other the padding colour.
    EXPECT_EQ(QColor(image.pixel(area.x() + area.width() / 4, y)), TextDiffColors::difference());
    EXPECT_EQ(QColor(image.pixel(area.x() + 3 * area.width() / 4, y)), TextDiffColors::padding());
}

} // namespace
} // namespace Kelvane::TextView
