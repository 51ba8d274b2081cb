// The find/replace engine without any widget: over a plain string target it searches with
// wrapping, replaces after checking the target takes edits, and turns a target's failure
// into an error outcome.

#include <core/ui/find/findpattern.h>
#include <core/ui/find/findreplacemessages.h>
#include <core/ui/find/findreplacemodel.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Kelvane::Ui {
namespace {

/// A string with a selection: plain, case-sensitive matching; it can refuse edits, and
/// replaces only a selection that is the last match.
class StringTarget final : public FindTarget, public FindTargetEditCheck
{
public:
    explicit StringTarget(QString initial)
        : text(std::move(initial))
    { }

    bool canFind() const override { return true; }
    // Searches from offset and returns where the match starts, or -1. A negative offset means the
    // whole text: from the start going forward, from the end going backward. A hit becomes both
    // the selection and the last match; a miss leaves both as they were. The two unnamed flags are
    // ignored, so options passed through them change nothing here.
    int findFrom(int offset, const QString& find, bool forward, bool, bool) override
    {
        // A fixed trigger for the pattern failure: this target parses no patterns, so one agreed
        // text makes it throw the way a target does on a malformed one.
        if (find == QStringLiteral("(("))
            throw FindPatternError(QStringLiteral("unbalanced"));
        qsizetype index = -1;
        if (forward)
            index = text.indexOf(find, offset < 0 ? 0 : offset);
        else
            index = text.lastIndexOf(find, offset < 0 ? text.size() : offset);
        // Selection and last match are set together, which is what lets replaceSelected tell later
        // whether the selection was moved in between.
        if (index >= 0) {
            selection = {int(index), int(find.size())};
            lastMatch = selection;
        }
        return int(index);
    }
    FindRange selectionRange() const override { return selection; }
    QString selectedText() const override { return text.mid(selection.offset, selection.length); }
    bool isEditable() const override { return editable; }
    void replaceSelected(const QString& replacement) override
    {
        // Offset and length must both agree. After a hit at {0, 2}, a selection of {0, 1} is
        // refused, and the throw comes before the text is touched.
        if (selection != lastMatch)
            throw FindStateError(QStringLiteral("The selection is not the match."));
        // The selection then covers the inserted text: replacing {0, 2} of "ab ab" with "c" gives
        // "c ab" and the selection {0, 1}.
        text.replace(selection.offset, selection.length, replacement);
        selection.length = int(replacement.size());
        // Forgets the match, so a second replacement without a new find is refused instead of
        // overwriting the text just inserted.
        lastMatch = {-1, 0};
    }
    // Kept apart from isEditable so that a case can have a target that claims to be editable and
    // still refuses when the edit is about to start.
    bool prepareForEdit() override { return acceptsEdits; }

    QString text;
    FindRange selection;
    FindRange lastMatch {-1, 0};
    bool editable = true;
    bool acceptsEdits = true;
};

// One row of the table: a starting text, an operation, and the outcome and text expected after it.
// A row's lambda may also check what only it knows, such as the selection or the count.
struct ModelCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only characters
    // GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    QString text;
    /// Prepares the target and the model, then runs the operation.
    std::function<FindOutcome(StringTarget&, FindReplaceModel&)> run;
    bool done;
    // No value and an empty string are different expectations: a plain find sets an empty status,
    // while a replacement that succeeds sets none at all.
    std::optional<QString> status;
    bool error;
    QString textAfter;
};

class FindReplaceModelTest : public ::testing::TestWithParam<ModelCase>
{
};

// The defaults include wrapping, which the wrapping case relies on; noWrap switches just that off.
FindOptions forwardOptions()
{
    return FindOptions {};
}

FindOptions noWrap()
{
    FindOptions options;
    options.wrap = false;
    return options;
}

TEST_P(FindReplaceModelTest, Outcome)
{
    const ModelCase& c = GetParam();
    // Declared before the model, which is given its address, so the model is destroyed first.
    StringTarget target(c.text);
    FindReplaceModel model;
    model.bind(&target, true);
    model.setInitialFind(false);
    const FindOutcome outcome = c.run(target, model);
    EXPECT_EQ(outcome.done, c.done);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.error, c.error);
    // Checked for failing rows too, where it shows that the text was left alone.
    EXPECT_EQ(target.text, c.textAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindReplaceModelTest,
    ::testing::Values(
        ModelCase {"FindsPastTheSelection", QStringLiteral("ab ab"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       // The first "ab" is already selected, so a search from offset 0 would find
                       // it again. The hit at 3 shows that the search moves on past it.
                       str.selection = {0, 2};
                       const FindOutcome outcome
                           = engine.search(QStringLiteral("ab"), forwardOptions(), true);
                       EXPECT_EQ(str.selection, (FindRange {3, 2}));
                       return outcome;
                   },
                   true, QString(), false, QStringLiteral("ab ab")},
        ModelCase {"WrapsAndSaysSo", QStringLiteral("ab x"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       // The caret stands behind the only match, so nothing is found from 3
                       // onwards and the hit at 0 has to come from wrapping. It still counts as
                       // done; the status and the beep tell that the search wrapped.
                       str.selection = {3, 0};
                       const FindOutcome outcome
                           = engine.search(QStringLiteral("ab"), forwardOptions(), true);
                       EXPECT_TRUE(outcome.beep);
                       EXPECT_EQ(str.selection, (FindRange {0, 2}));
                       return outcome;
                   },
                   true, FindReplaceMessages::WRAPPED, false, QStringLiteral("ab x")},
        ModelCase {"NotFoundWithoutWrapping", QStringLiteral("ab x"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       // Same text and caret as the wrapping case, but with wrapping off. A
                       // missing match is not done, yet it is no error either.
                       str.selection = {3, 0};
                       return engine.search(QStringLiteral("ab"), noWrap(), false);
                   },
                   false, FindReplaceMessages::NOT_FOUND, false, QStringLiteral("ab x")},
        ModelCase {"AMalformedPatternIsAnError", QStringLiteral("ab"),
                   [](StringTarget&, FindReplaceModel& engine) {
                       // The target throws inside findFrom; the model catches it and passes the
                       // exception's text on as the status, so nothing is thrown at the caller.
                       return engine.search(QStringLiteral("(("), forwardOptions(), false);
                   },
                   false, QStringLiteral("unbalanced"), true, QStringLiteral("ab")},
        ModelCase {"ReplacesTheMatch", QStringLiteral("ab ab"),
                   [](StringTarget&, FindReplaceModel& engine) {
                       // The search has to come first: it makes the selection the last match,
                       // without which the target refuses the replacement.
                       engine.search(QStringLiteral("ab"), forwardOptions(), false);
                       return engine.replaceSelection(QStringLiteral("c"), false);
                   },
                   true, std::nullopt, false, QStringLiteral("c ab")},
        ModelCase {"ASelectionThatIsNoLongerTheMatchIsReported", QStringLiteral("ab ab"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       engine.search(QStringLiteral("ab"), forwardOptions(), false);
                       // Shortens the selection from {0, 2} to {0, 1}, so it no longer equals the
                       // last match and the target throws on replacing.
                       str.selection = {0, 1};
                       return engine.replaceSelection(QStringLiteral("c"), false);
                   },
                   false, QStringLiteral("The selection is not the match."), true,
                   QStringLiteral("ab ab")},
        ModelCase {"ReplaceAllCountsItsReplacements", QStringLiteral("ab ab ab"),
                   [](StringTarget&, FindReplaceModel& engine) {
                       // The text shrinks while the matches are replaced: after the first, "c ab
                       // ab" has its next match at 2, not at 3. All three must still be found and
                       // counted.
                       const FindOutcome outcome = engine.replaceAll(
                           QStringLiteral("ab"), QStringLiteral("c"), forwardOptions());
                       EXPECT_EQ(outcome.count, 3);
                       return outcome;
                   },
                   true, FindReplaceMessages::REPLACEMENTS.arg(3), false, QStringLiteral("c c c")},
        ModelCase {"ATargetThatRefusesEditsIsCheckedBeforeAnyChange", QStringLiteral("ab ab"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       // The target still says it is editable, so the refusal comes from
                       // prepareForEdit. The count of -1 sets this apart from a run that replaced
                       // nothing, which counts 0.
                       str.acceptsEdits = false;
                       const FindOutcome outcome = engine.replaceAll(
                           QStringLiteral("ab"), QStringLiteral("c"), forwardOptions());
                       EXPECT_EQ(outcome.count, -1);
                       return outcome;
                   },
                   false, FindReplaceMessages::NOT_EDITABLE, true, QStringLiteral("ab ab")},
        ModelCase {"AReadOnlyTargetReplacesNothing", QStringLiteral("ab ab"),
                   [](StringTarget& str, FindReplaceModel& engine) {
                       // Unlike a refused edit, a read-only target gives no error: the outcome is
                       // the same as when no match was found, with a count of 0.
                       str.editable = false;
                       const FindOutcome outcome = engine.replaceAll(
                           QStringLiteral("ab"), QStringLiteral("c"), forwardOptions());
                       EXPECT_EQ(outcome.count, 0);
                       return outcome;
                   },
                   false, FindReplaceMessages::NOT_FOUND, false, QStringLiteral("ab ab")}),
    [](const ::testing::TestParamInfo<ModelCase>& row) { return row.param.name; });

} // namespace
} // namespace Kelvane::Ui
