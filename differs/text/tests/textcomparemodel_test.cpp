/*
 * Checks the model that shows two inputs side by side, with padding lines where one side has
 * nothing to show. Edits go in through the padded document of one side; afterwards the input's
 * lines, the block list, the text of both documents and their Qt mirrors must all agree. One
 * helper rebuilds the expected text from blocks and lines alone and compares it with what the
 * documents report, and most tests call it after an edit. The tests cover copying a block from the
 * partner, replacing a block, undoing by restoring its saved text, and edits that must be refused.
 * Two of them run random sequences from a fixed seed.
 */
#include <differs/text/alignedviewer.h>
#include <differs/text/paddeddocument.h>
#include <differs/text/sidetextstore.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include "texttestsupport.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <random>

namespace Kelvane::Text {

namespace {

using Compare::DiffKind;
using Compare::DiffSide;

QStringList texts(std::initializer_list<const char*> lines)
{
    QStringList result;
    for (const char* line : lines)
        result.append(QString::fromLatin1(line));
    return result;
}

// The lines are joined with no LF after the last one, so {"a", "b"} becomes "a\nb" and is two
// lines, not three.
std::shared_ptr<TextInput> input(const QStringList& lines)
{
    return std::make_shared<TextInput>(lines.join(u'\n'));
}

std::shared_ptr<TextInput> input(std::initializer_list<const char*> lines)
{
    return input(texts(lines));
}

// A snapshot of what undo and redo must bring back, compared member by member. The dirty flag is
// not part of it and is checked separately where it matters.
struct State
{
    QStringList left;
    QStringList right;
    std::vector<TextBlock> blocks;
    bool operator==(const State&) const = default;
};

// The aligned text a side must show: per block its lines, or one LF per line of the other.
QString expectedText(const TextCompareModel& model, DiffSide side)
{
    QString text;
    const QList<TextLine>& lines = model.input(side).lines();
    for (const TextBlock& block : model.blocks()) {
        // This side has no lines in the block, so it shows one LF for each line of the other side.
        // A block that is empty on both sides adds nothing. For a, b against a, x, b the left text
        // is "a\n", then "\n", then "b\n".
        if (block.start(side) == block.end(side)) {
            const DiffSide other = Compare::other(side);
            text += QString(block.end(other) - block.start(other), u'\n');
            continue;
        }
        // Each line gets an LF here, including the last one of the input, so an aligned text that
        // is not empty ends with an LF.
        for (int line = block.start(side); line < block.end(side); ++line)
            text += lines[line].text() + u'\n';
    }
    return text;
}

// Walks the blocks with running positions, then compares both documents with the text rebuilt from
// them. It accepts empty blocks and neighbours of the same kind, because edits keep the blocks in
// place and do not merge them.
void expectAligned(const TextCompareModel& model)
{
    int left = 0;
    int right = 0;
    int aligned = 0;
    for (std::size_t i = 0; i < model.blocks().size(); ++i) {
        const TextBlock& block = model.blocks()[i];
        SCOPED_TRACE(block.toString().toStdString());
        ASSERT_EQ(block.leftStart(), left);
        ASSERT_EQ(block.rightStart(), right);
        ASSERT_EQ(block.alignedStart(), aligned);
        const int leftCount = block.leftEnd() - left;
        const int rightCount = block.rightEnd() - right;
        // Both sides advance by the same number of aligned lines, which is what keeps matching
        // lines at the same height.
        ASSERT_EQ(block.alignedEnd() - aligned, std::max(leftCount, rightCount));
        if (block.kind() == DiffKind::ONE_SIDED) {
            ASSERT_EQ(block.side() == DiffSide::LEFT ? rightCount : leftCount, 0);
        } else {
            ASSERT_EQ(leftCount, rightCount);
            ASSERT_FALSE(block.side());
        }
        left = block.leftEnd();
        right = block.rightEnd();
        aligned = block.alignedEnd();
    }
    // Blocks that end early would leave lines of an input out of the view.
    ASSERT_EQ(left, model.input(DiffSide::LEFT).lines().size());
    ASSERT_EQ(right, model.input(DiffSide::RIGHT).lines().size());
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
        PaddedDocument& document = model.document(side);
        const QString text = expectedText(model, side);
        ASSERT_EQ(document.text(), text);
        // Reads the text one character at a time as well, so that single-character access is held
        // to the same padding as the whole text.
        for (int offset = 0; offset < int(text.size()); ++offset)
            ASSERT_EQ(document.charAt(offset), text[offset]) << offset;
        // The LF at the end opens one more, empty line: three aligned lines "a\n\nb\n" count as
        // four document lines.
        ASSERT_EQ(document.numberOfLines(), aligned + 1);
        ASSERT_EQ(document.textDocument()->toPlainText(), text) << "the Qt mirror follows";
        for (int line = 0; line < aligned; ++line) {
            const int offset = document.lineOffset(line);
            ASSERT_EQ(document.lineOfOffset(offset), line);
            // A negative number marks a padding line, which has no line of the input to compare
            // with.
            const int number = model.lineNumberAt(side, line);
            if (number >= 0) {
                const QString& lineText = model.input(side).lines()[number].text();
                ASSERT_EQ(document.text(offset, int(lineText.size())), lineText);
            }
        }
    }
}

// Records the calls a document makes to its viewer. Repaints are collected in order, while a
// selection overwrites the one before it; {-1, -1} means that nothing has been selected yet.
class RecordingViewer : public AlignedViewer
{
public:
    void repaintRange(int offset, int length) override { repaints.append({offset, length}); }
    void selectRange(int offset, int length, bool reveal) override
    {
        selection = {offset, length};
        revealed = reveal;
    }
    QList<std::pair<int, int>> repaints;
    std::pair<int, int> selection {-1, -1};
    bool revealed = false;
};

TEST(TextCompareModelTest, PaddingLineNumbersCopyAndUndo)
{
    TextCompareModel model(false, input({"a", "b"}), input({"a", "x", "b"}));
    ASSERT_EQ(model.blocks().size(), 3u);
    PaddedDocument& left = model.document(DiffSide::LEFT);
    PaddedDocument& right = model.document(DiffSide::RIGHT);
    EXPECT_EQ(model.blocks()[1].kind(), DiffKind::ONE_SIDED);
    EXPECT_EQ(left.text(), QStringLiteral("a\n\nb\n"));
    EXPECT_EQ(right.text(), QStringLiteral("a\nx\nb\n"));
    EXPECT_EQ(model.lineNumberAt(DiffSide::LEFT, 1), -1);
    EXPECT_EQ(model.lineNumberAt(DiffSide::RIGHT, 1), 1);
    EXPECT_EQ(model.lineNumberAt(DiffSide::LEFT, 3), -1) << "after the last block";
    EXPECT_EQ(model.blocks()[1].toString(),
              QStringLiteral("kind=ONE_SIDED side=RIGHT leftStart=1 leftEnd=1 rightStart=1 "
                             "rightEnd=2 alignedStart=1 alignedEnd=2"));
    EXPECT_EQ(left.sideStore().indexOfBlock(left.sideStore().blockAtOffset(2)), 1)
        << "offset 2 is the padding line";
    EXPECT_EQ(left.lineOfOffset(2), 1);
    EXPECT_FALSE(model.isIdentical());

    RecordingViewer leftViewer;
    RecordingViewer rightViewer;
    left.setViewer(&leftViewer);
    right.setViewer(&rightViewer);
    const QString saved = left.text(1, 1);
    left.copyFromPartner(1, DiffSide::RIGHT);
    EXPECT_EQ(textsOf(model.input(DiffSide::LEFT)), texts({"a", "x", "b"}));
    EXPECT_EQ(model.blocks()[1].kind(), DiffKind::SAME);
    EXPECT_TRUE(model.isIdentical());
    EXPECT_TRUE(model.input(DiffSide::LEFT).isDirty());
    // The copied block is selected: in "a\nx\nb\n" the text "x\n" starts at offset 2 and is 2
    // characters long.
    EXPECT_EQ(leftViewer.selection, std::make_pair(2, 2));
    EXPECT_TRUE(leftViewer.revealed);
    EXPECT_FALSE(rightViewer.repaints.isEmpty()) << "both viewers repaint";
    expectAligned(model);

    // Passing RIGHT makes the block one-sided again, so a lone LF on the left counts as padding.
    // The left input therefore returns to two lines and does not gain an empty one.
    left.restoreBlock(1, DiffSide::RIGHT, saved);
    EXPECT_EQ(textsOf(model.input(DiffSide::LEFT)), texts({"a", "b"}));
    EXPECT_EQ(model.blocks()[1].kind(), DiffKind::ONE_SIDED);
    EXPECT_EQ(model.blocks()[1].side(), DiffSide::RIGHT);
    EXPECT_EQ(left.text(), QStringLiteral("a\n\nb\n"));
    expectAligned(model);
}

TEST(TextCompareModelTest, DeletingAOneSidedBlockLeavesAnEmptySameBlock)
{
    TextCompareModel model(false, input({"a", "p", "q", "b", "c"}), input({"a", "b", "z"}));
    PaddedDocument& left = model.document(DiffSide::LEFT);
    ASSERT_EQ(model.blocks()[1].kind(), DiffKind::ONE_SIDED);
    ASSERT_EQ(model.blocks()[1].side(), DiffSide::LEFT);
    const std::vector<TextBlock> before = model.blocks();
    // In "a\np\nq\nb\nc\n" the block of p and q starts at offset 2 and takes 4 characters, LFs
    // included.
    const QString saved = left.text(2, 4);
    ASSERT_EQ(saved, QStringLiteral("p\nq\n"));

    // The partner has no lines in this block, so copying from it deletes p and q.
    left.copyFromPartner(1, DiffSide::LEFT);
    EXPECT_EQ(textsOf(model.input(DiffSide::LEFT)), texts({"a", "b", "c"}));
    // The block stays in the list with no lines, so index 1 still names it when the deletion is
    // undone.
    EXPECT_EQ(model.blocks()[1].kind(), DiffKind::SAME);
    EXPECT_EQ(model.blocks()[1].alignedEnd(), model.blocks()[1].alignedStart());
    EXPECT_EQ(model.blocks()[2].alignedStart(), 1) << "later blocks move up";
    // The empty segment 1 and segment 2 both start at offset 2. A lookup by offset finds the one
    // that has text.
    EXPECT_EQ(left.sideStore().segmentIndexAt(2), 2) << "the empty segment gives way";
    EXPECT_EQ(model.document(DiffSide::RIGHT).text(), QStringLiteral("a\nb\nz\n"));
    expectAligned(model);

    // Puts p and q back into the empty block, moves the later blocks down by two aligned lines and
    // gives the right side its two padding lines again.
    left.restoreBlock(1, DiffSide::LEFT, saved);
    EXPECT_EQ(textsOf(model.input(DiffSide::LEFT)), texts({"a", "p", "q", "b", "c"}));
    EXPECT_EQ(model.blocks(), before);
    EXPECT_EQ(model.document(DiffSide::RIGHT).text(), QStringLiteral("a\n\n\nb\nz\n"));
    expectAligned(model);
}

TEST(TextCompareModelTest, IdentityAndWhitespace)
{
    EXPECT_TRUE(TextCompareModel(false, input({"a", "b"}), input({"a", "b"})).isIdentical());
    // The first argument makes the comparison ignore whitespace around a line: with true, "  a"
    // equals "a" and "b" equals "\tb "; with false the same lines differ.
    EXPECT_TRUE(TextCompareModel(true, input({"  a", "b"}), input({"a", "\tb "})).isIdentical());
    EXPECT_FALSE(TextCompareModel(false, input({"  a", "b"}), input({"a", "\tb "})).isIdentical());
}

TEST(TextCompareModelTest, RefusesWhatAnAlignedDocumentCannotDo)
{
    TextCompareModel model(false, input({"a", "b"}), input({"a", "c"}));
    PaddedDocument& left = model.document(DiffSide::LEFT);
    // The first range stops before the LF that ends block 0. The second covers the whole block,
    // but its new text has no closing LF. Neither may go through.
    EXPECT_THROW(left.replace(0, 1, QStringLiteral("x")), Core::UncheckedFailure);
    EXPECT_THROW(left.replace(0, 2, QStringLiteral("x")), Core::IllegalArgument);
    EXPECT_FALSE(model.input(DiffSide::LEFT).isDirty()) << "a refused edit changes nothing";
    EXPECT_EQ(left.text(), QStringLiteral("a\nb\n"));
    EXPECT_THROW(left.store().setText(QString()), Core::IllegalArgument);
    try {
        // The aligned lines are 0 and 1, so 2 is just past the end. The message must name both the
        // line asked for and the last valid one.
        model.blockAtAlignedLine(2);
        FAIL() << "expected an illegal argument";
    } catch (const Core::IllegalArgument& failure) {
        const QString message = QString::fromUtf8(failure.what());
        EXPECT_TRUE(message.contains(QLatin1String("line 2")));
        EXPECT_TRUE(message.contains(QLatin1String("is 1")));
    }
    EXPECT_EQ(model.blockIndexAtAlignedLine(1), 1);
    EXPECT_THROW(model.document(static_cast<DiffSide>(3)), Core::IllegalArgument);
    // A missing input is refused when the model is built, not at its first use.
    EXPECT_THROW(TextCompareModel(false, nullptr, input({"a"})), Core::IllegalArgument);
}

// A block edit that would leave unequal, non-zero line counts is refused before anything
// changes: the lines, the dirty flag, the blocks and both documents with their mirrors.
TEST(TextCompareModelTest, RefusedBlockEditChangesNothing)
{
    TextCompareModel model(false, input({"a", "b", "c"}), input({"a", "b", "c"}));
    PaddedDocument& left = model.document(DiffSide::LEFT);
    PaddedDocument& right = model.document(DiffSide::RIGHT);
    // Asks for the mirror before the refused edit, so the later checks also show that an existing
    // mirror was left alone.
    ASSERT_EQ(left.textDocument()->toPlainText(), QStringLiteral("a\nb\nc\n"));
    const std::vector<TextBlock> before = model.blocks();
    ASSERT_EQ(before.size(), 1u);

    // The range is the whole block, "a\nb\nc\n", but four lines would stand against the three on
    // the right.
    EXPECT_THROW(left.replace(0, 6, QStringLiteral("x\ny\nz\nw\n")), Core::IllegalArgument);
    EXPECT_EQ(textsOf(model.input(DiffSide::LEFT)), texts({"a", "b", "c"}));
    EXPECT_FALSE(model.input(DiffSide::LEFT).isDirty());
    EXPECT_EQ(model.blocks(), before);
    EXPECT_EQ(left.text(), QStringLiteral("a\nb\nc\n"));
    expectAligned(model);
    // The same rule holds when the lines are given to the model directly: one line against three
    // is refused.
    EXPECT_THROW(model.replaceBlockLines(0, DiffSide::RIGHT, texts({"x"})), Core::IllegalArgument);
    expectAligned(model);

    // The model still works: a balanced edit, then a copy back.
    left.replace(0, 6, QStringLiteral("a\ny\nc\n"));
    // Only the middle line differs, yet the block changes kind as a whole; an edit does not split
    // it into smaller blocks.
    EXPECT_EQ(model.blocks()[0].kind(), DiffKind::CHANGED);
    expectAligned(model);
    // A CHANGED block belongs to neither side, hence no side is passed.
    right.copyFromPartner(0, std::nullopt);
    EXPECT_EQ(textsOf(model.input(DiffSide::RIGHT)), texts({"a", "y", "c"}));
    EXPECT_TRUE(model.isIdentical());
    expectAligned(model);
}

// Editing the lines of a one-sided block changes the padding the partner shows, and the
// partner's mirror follows.
TEST(TextCompareModelTest, PaddingFollowsTheLinesOfAOneSidedBlock)
{
    TextCompareModel model(false, input({"a", "b"}), input({"a", "x", "b"}));
    PaddedDocument& left = model.document(DiffSide::LEFT);
    PaddedDocument& right = model.document(DiffSide::RIGHT);
    // Both mirrors are requested before the edit, so the final check reads mirrors that had to
    // follow it.
    left.textDocument();
    right.textDocument();
    RecordingViewer leftViewer;
    left.setViewer(&leftViewer);
    // Segment 1 of the right text is "x\n", at offset 2 with length 2. Three lines may replace it
    // because the left side has none in this block.
    const SideTextStore::Region region = right.sideStore().segmentRegion(1);
    right.replace(region.offset, region.length, QStringLiteral("x\ny\nz\n"));
    EXPECT_EQ(model.blocks()[1].alignedEnd() - model.blocks()[1].alignedStart(), 3);
    EXPECT_EQ(left.text(), QStringLiteral("a\n\n\n\nb\n"));
    // The padding on the left is now three LFs starting at offset 2, and that is the range
    // repainted.
    EXPECT_EQ(leftViewer.repaints.last(), std::make_pair(2, 3)) << "the partner repaints too";
    expectAligned(model);
}

TEST(TextCompareModelTest, BuildsOverBlocksComputedBefore)
{
    const auto left = input({"a", "b", "c"});
    const auto right = input({"a", "x", "c", "d"});
    const TextCompareModel compared(false, left, right);
    // Takes the blocks as given; they must fit the inputs, and the rest of the test passes lists
    // that do not.
    const TextCompareModel reused(false, left, right, compared.blocks());
    EXPECT_EQ(reused.blocks(), compared.blocks());
    expectAligned(reused);

    std::vector<TextBlock> gap = compared.blocks();
    gap.erase(gap.begin() + 1);
    EXPECT_THROW(TextCompareModel(false, left, right, gap), Core::IllegalArgument);
    std::vector<TextBlock> short_ = compared.blocks();
    short_.pop_back();
    EXPECT_THROW(TextCompareModel(false, left, right, short_), Core::IllegalArgument);
    std::vector<TextBlock> unbalanced = compared.blocks();
    unbalanced[1].setEnd(DiffSide::LEFT, 1);
    EXPECT_THROW(TextCompareModel(false, left, right, unbalanced), Core::IllegalArgument);
}

// Random block copies and whole-block replaces (well-formed texts of any line count, so some
// leave a block unbalanced and are refused) with an undo history: after every step the
// documents stay aligned, a refused replace changes nothing, an undo restores the exact lines
// and blocks of before, and a redo those of after.
TEST(TextCompareModelTest, RandomCopiesReplacesUndosAndRedosKeepTheAlignment)
{
    // Holds what is needed to undo and to redo one step. The side and the text are those of the
    // block before the edit: undo restores them, and redo starts from that same state.
    struct Edit
    {
        DiffSide side;
        int block;
        std::optional<DiffSide> blockSide;
        QString saved;
        std::optional<QString> replacement; // none for a copy from the partner
    };
    std::mt19937 random(3);
    const QStringList pool = {QStringLiteral("a"), QStringLiteral(" a"), QStringLiteral("b"),
                              QString(), QStringLiteral("c")};
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    // Count how often each outcome occurs, so that the test cannot pass without having met both.
    int refused = 0;
    int replaced = 0;
    for (int round = 0; round < 40; ++round) {
        QStringList sides[2];
        for (QStringList& side : sides) {
            // Each side gets 1 to 12 lines. With no side empty, the model has at least one block,
            // and pick needs a count of at least 1.
            for (int i = 1 + pick(12); i > 0; --i)
                side.append(pool[pick(int(pool.size()))]);
        }
        TextCompareModel model(round % 3 == 0, input(sides[0]), input(sides[1]));
        const auto state = [&model] {
            return State {textsOf(model.input(DiffSide::LEFT)),
                          textsOf(model.input(DiffSide::RIGHT)), model.blocks()};
        };
        // Runs an edit for the first time as well as on redo, so both take the same path through
        // the document.
        const auto apply = [&model](const Edit& edit) {
            PaddedDocument& document = model.document(edit.side);
            if (!edit.replacement) {
                document.copyFromPartner(edit.block, edit.blockSide);
                return;
            }
            // The region is looked up at each run, because the offset stored with an earlier state
            // could have moved.
            const SideTextStore::Region region = document.sideStore().segmentRegion(edit.block);
            // An empty segment shares its offset with the segment after it, so the offset alone
            // would not tell which block is meant. The segment is named before the replace for
            // that reason.
            document.sideStore().setPendingSegment(edit.block);
            document.replace(region.offset, region.length, *edit.replacement);
        };
        std::vector<std::pair<Edit, std::pair<State, State>>> history;
        // The number of edits now in effect. Entries below it can be undone, the entry at it is
        // the next to redo. Undo steps back before reading its entry; redo reads first and then
        // steps forward.
        std::size_t position = 0;
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            // 0 undoes, 1 redoes, 2 copies from the partner, 3 and 4 replace. An undo or redo with
            // nothing to act on becomes a copy.
            const int action = pick(5);
            if (action == 0 && position > 0) {
                const auto& [edit, states] = history[--position];
                model.document(edit.side).restoreBlock(edit.block, edit.blockSide, edit.saved);
                ASSERT_EQ(state(), states.first) << "undo restores the exact lines";
            } else if (action == 1 && position < history.size()) {
                const auto& [edit, states] = history[position++];
                apply(edit);
                ASSERT_EQ(state(), states.second) << "redo repeats the edit";
            } else {
                const DiffSide side = pick(2) ? DiffSide::LEFT : DiffSide::RIGHT;
                const int block = pick(int(model.blocks().size()));
                PaddedDocument& document = model.document(side);
                const SideTextStore::Region region = document.sideStore().segmentRegion(block);
                // The side and the text must be read before the edit, since the edit changes both.
                Edit edit {side, block, model.blocks()[std::size_t(block)].side(),
                           document.text(region.offset, region.length), std::nullopt};
                if (action >= 3) {
                    QString text;
                    // Zero to four lines, each closed by an LF. Zero gives an empty text, which
                    // removes the block's lines on this side.
                    for (int i = pick(5); i > 0; --i)
                        text += pool[pick(int(pool.size()))] + u'\n';
                    // Half of the texts use CRLF. Counting LFs below still gives one per line.
                    if (pick(2))
                        text.replace(u'\n', QStringLiteral("\r\n"));
                    edit.replacement = text;
                }
                const TextBlock& target = model.blocks()[std::size_t(block)];
                const int lines = edit.replacement ? int(edit.replacement->count(u'\n')) : 0;
                const int others
                    = target.end(Compare::other(side)) - target.start(Compare::other(side));
                // A copy is accepted in each case. A replace needs as many lines as the partner
                // has, or none on one of the two sides: 2 against 3 is refused, 2 against 0 and 0
                // against 3 are fine.
                const bool balanced
                    = !edit.replacement || lines == others || lines == 0 || others == 0;
                const State before = state();
                const bool wasDirty = model.input(side).isDirty();
                if (!balanced) {
                    ASSERT_THROW(apply(edit), Core::IllegalArgument);
                    ASSERT_EQ(state(), before) << "a refused replace changes nothing";
                    ASSERT_EQ(model.input(side).isDirty(), wasDirty);
                    ++refused;
                } else {
                    apply(edit);
                    if (!edit.replacement) {
                        // Read again from the model, as the edit has changed the block.
                        const TextBlock& copied = model.blocks()[std::size_t(block)];
                        ASSERT_TRUE(copied.kind() == DiffKind::SAME)
                            << copied.toString().toStdString();
                    } else {
                        ++replaced;
                    }
                    // A new edit discards what could still be redone: at position 3 of 5, the last
                    // two entries go.
                    history.resize(position);
                    history.push_back({edit, {before, state()}});
                    position = history.size();
                }
            }
            expectAligned(model);
            if (HasFatalFailure())
                return;
        }
    }
    // Guards against a change of seed or pool that would leave one of the two branches almost
    // untried.
    EXPECT_GT(refused, 50);
    EXPECT_GT(replaced, 50);
}

// A mirror that groups lines and cuts long ones shows the text, cut the same way, after
// every copy between the sides, and its offsets map to the text's and back.
TEST(TextCompareModelTest, AMirrorWithCutLinesFollowsEveryCopy)
{
    // Lines longer than 10 characters are cut in the mirror: the 25 letters of longA hide 15, the
    // 14 of longB hide 4, and "short" hides none.
    constexpr int cutAt = 10;
    const QString longA(25, u'a');
    const QString longB(14, u'b');
    TextCompareModel model(
        false,
        input(QStringList {longA, QStringLiteral("x"), QStringLiteral("short"), longB,
                           QStringLiteral("y"), QStringLiteral("z")}),
        input(QStringList {QStringLiteral("a"), QStringLiteral("x"), longB + u'!',
                           QStringLiteral("w"), longA, QStringLiteral("z")}));
    for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT})
        model.document(side).buildTextDocument({}, {}, nullptr, 2, cutAt);
    const auto expectMirrored = [&model] {
        for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
            SCOPED_TRACE(std::string(Core::enumName(side)));
            PaddedDocument& document = model.document(side);
            // Computed afresh from the full text after each copy, to compare with a mirror that
            // was built once and then had to follow the edits.
            const QString shown = TextDocument::mirrorText(document.text(), 1, cutAt);
            ASSERT_EQ(document.textDocument()->toPlainText(), shown);
            // Going from the mirror to the text and back must return each offset, the end
            // included. The opposite way is checked only at line starts and ends, because hidden
            // characters have no place of their own in the mirror.
            for (int offset = 0; offset <= int(shown.size()); ++offset)
                ASSERT_EQ(document.mirrorOffset(document.textOffset(offset)), offset) << offset;
            for (int line = 0; line < document.numberOfLines(); ++line) {
                const int start = document.lineOffset(line);
                // A line ends at its LF, one before the start of the next line; the last line ends
                // with the document.
                const int end = line + 1 < document.numberOfLines()
                    ? document.lineOffset(line + 1) - 1
                    : document.length();
                ASSERT_EQ(document.hiddenLength(line), std::max(0, end - start - cutAt)) << line;
                ASSERT_EQ(document.textOffset(document.mirrorOffset(start)), start) << line;
                ASSERT_EQ(document.textOffset(document.mirrorOffset(end)), end) << line;
            }
        }
    };
    expectMirrored();
    std::mt19937 random(7);
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        std::vector<int> differences;
        for (std::size_t i = 0; i < model.blocks().size(); ++i) {
            if (Compare::isDifference(model.blocks()[i].kind()))
                differences.push_back(int(i));
        }
        // Each copy turns one difference into a SAME block, so they run out. Stopping here also
        // avoids a remainder by zero below.
        if (differences.empty())
            break;
        const int index = differences[random() % differences.size()];
        const DiffSide side = random() % 2 ? DiffSide::LEFT : DiffSide::RIGHT;
        // The target side is random, so for a one-sided block the copy either inserts the
        // partner's lines or deletes its own, and cut lines both appear and vanish.
        model.document(side).copyFromPartner(index, model.blocks()[std::size_t(index)].side());
        expectMirrored();
    }
}

} // namespace
} // namespace Kelvane::Text
