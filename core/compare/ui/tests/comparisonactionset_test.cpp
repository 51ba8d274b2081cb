/*
 * Checks a ComparisonActionSet against a scripted view that plays both the navigation and the
 * copier role. Each test builds a FakeView with a number of differences, triggers the set's
 * actions or sends key presses, and reads the calls the view recorded or the enabled states of the
 * actions. The view starts with no current difference, so tests that need one first trigger a
 * navigation action. The last test needs a shown, active window, since it checks where the
 * shortcuts take effect.
 */
#include <core/compare/ui/comparisonactionset.h>
#include <core/compare/ui/diffnavigation.h>

#include <core/services/failures/failures.h>
#include <core/ui/actions/keystroke.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace Kelvane::CompareUi {
namespace {

using Compare::DiffSide;

// A view of numbered differences whose answers the tests set and whose calls they read.
class FakeView : public DiffNavigation, public DiffCopier
{
public:
    // The values of these ints are never read; only their addresses serve as differences.
    explicit FakeView(int count)
        : items(static_cast<std::size_t>(count))
    { }

    // An index outside the items gives null, which is how the fake reports that there is no such
    // difference. With 3 items, item(3) and item(-1) are null.
    Difference item(int index) const
    {
        return index < 0 || index >= int(items.size()) ? nullptr
                                                       : &items[static_cast<std::size_t>(index)];
    }
    // Pointer distance turns an address back into its index, with -1 for null. It works only for
    // addresses handed out by item(), and only while the vector isn't resized.
    int indexOf(Difference difference) const
    {
        return difference ? int(static_cast<const int*>(difference) - items.data()) : -1;
    }

    Difference currentDiff() const override { return item(current); }
    Difference firstDiff() const override { return item(0); }
    Difference lastDiff() const override { return item(int(items.size()) - 1); }
    // With current at -1 this is item(0), so stepping forward from no selection lands on the first
    // difference.
    Difference nextDiff() const override { return item(current + 1); }
    Difference previousDiff() const override { return item(current - 1); }
    void selectDiff(Difference difference) override
    {
        // A null selection is recorded as -1 and also clears the current difference.
        selected.push_back(indexOf(difference));
        current = indexOf(difference);
    }
    bool canCopy(Difference, DiffSide side) const override
    {
        return side == DiffSide::LEFT ? copyLeft : copyRight;
    }
    void copyDiff(Difference difference, DiffSide side) override
    {
        copies.emplace_back(indexOf(difference), side);
    }

    std::vector<int> items;
    int current = -1;
    bool copyLeft = true;
    bool copyRight = true;
    std::vector<int> selected;
    std::vector<std::pair<int, DiffSide>> copies;
};

// Lists the states in the declared order of DiffCommand: first, previous, next, last, copy left,
// copy right.
std::vector<bool> enabledStates(const ComparisonActionSet& set)
{
    std::vector<bool> states;
    for (DiffCommand command : Core::enumValues<DiffCommand>())
        states.push_back(set.action(command)->isEnabled());
    return states;
}

TEST(ComparisonActionSetTest, ActionsCarryTheCommandsAcceleratorsInOrder)
{
    FakeView view(2);
    const ComparisonActionSet set(view, &view);
    const std::vector<QKeySequence> keys {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
                                          QKeySequence(Qt::CTRL | Qt::Key_Up),
                                          QKeySequence(Qt::CTRL | Qt::Key_Down),
                                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
                                          QKeySequence(Qt::CTRL | Qt::Key_Left),
                                          QKeySequence(Qt::CTRL | Qt::Key_Right)};
    const std::vector<DiffCommand> commands = Core::enumValues<DiffCommand>();
    // Stops here on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(commands.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        const DiffCommandAction* action = set.action(commands[i]);
        EXPECT_EQ(action->command(), commands[i]);
        EXPECT_EQ(action->shortcut(), keys[i]);
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(action->toolTip().endsWith(QLatin1Char(']')));
        EXPECT_FALSE(action->icon().isNull());
    }
    EXPECT_EQ(set.navigationActions().size(), 4);
    EXPECT_EQ(set.navigationActions().first(), set.action(DiffCommand::FIRST_DIFF));
    EXPECT_EQ(set.copyActions().last(), set.action(DiffCommand::COPY_RIGHT));
}

TEST(ComparisonActionSetTest, WithoutDifferencesEverythingIsDisabled)
{
    FakeView view(0);
    const ComparisonActionSet set(view, &view);
    EXPECT_EQ(enabledStates(set), std::vector<bool>(6, false));
}

TEST(ComparisonActionSetTest, NavigationPassesWhatTheQueriesReturnUnguarded)
{
    FakeView view(3);
    ComparisonActionSet set(view, &view);
    // Nothing is current yet, so the copy actions are off although the copier would allow both,
    // while previous is on although it has no target.
    EXPECT_EQ(enabledStates(set), (std::vector<bool> {true, true, true, true, false, false}));

    set.action(DiffCommand::LAST_DIFF)->trigger();
    set.action(DiffCommand::PREVIOUS_DIFF)->trigger();
    set.action(DiffCommand::FIRST_DIFF)->trigger();
    set.action(DiffCommand::PREVIOUS_DIFF)->trigger(); // none before the first
    set.action(DiffCommand::NEXT_DIFF)->trigger();
    // Last of 3 gives 2, previous 1, first 0; previous from 0 passes null, recorded as -1; next
    // from -1 is 0 again.
    EXPECT_EQ(view.selected, (std::vector<int> {2, 1, 0, -1, 0}));
    EXPECT_EQ(enabledStates(set), std::vector<bool>(6, true));
}

TEST(ComparisonActionSetTest, CopyActionsFollowTheCopierAndAreDisabledAfterACopy)
{
    FakeView view(2);
    view.copyRight = false;
    ComparisonActionSet set(view, &view);
    set.action(DiffCommand::NEXT_DIFF)->trigger();
    EXPECT_TRUE(set.action(DiffCommand::COPY_LEFT)->isEnabled());
    EXPECT_FALSE(set.action(DiffCommand::COPY_RIGHT)->isEnabled());

    set.action(DiffCommand::COPY_LEFT)->trigger();
    ASSERT_EQ(view.copies.size(), 1u);
    EXPECT_EQ(view.copies[0], std::make_pair(0, DiffSide::LEFT));
    // The copier would allow another copy; the set waits for the owner's refresh.
    EXPECT_FALSE(set.action(DiffCommand::COPY_LEFT)->isEnabled());
    set.refreshActions();
    EXPECT_TRUE(set.action(DiffCommand::COPY_LEFT)->isEnabled());
}

TEST(ComparisonActionSetTest, ASetWithoutCopierHasDisabledCopyActionsItCannotHandOut)
{
    FakeView view(2);
    ComparisonActionSet set(view);
    set.action(DiffCommand::FIRST_DIFF)->trigger();
    EXPECT_FALSE(set.action(DiffCommand::COPY_LEFT)->isEnabled());
    EXPECT_FALSE(set.action(DiffCommand::COPY_RIGHT)->isEnabled());
    EXPECT_THROW(set.copyActions(), Core::UncheckedFailure);
    // Bypasses the disabled action; without a copier the command has to end without an exception
    // and without a copy.
    ComparisonActionSet::runCommand(DiffCommand::COPY_RIGHT, set);
    EXPECT_TRUE(view.copies.empty());
}

TEST(ComparisonActionSetTest, KeysWorkOnlyInsideTheWidgetTheSetIsInstalledOn)
{
    FakeView view(3);
    ComparisonActionSet set(view, &view);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* inside = new QWidget(&window);
    auto* insideField = new QLineEdit(inside);
    auto* outsideField = new QLineEdit(&window);
    layout->addWidget(inside);
    layout->addWidget(outsideField);
    // Only the inner widget gets the shortcuts; the second field is its sibling, not its child.
    set.installOn(*inside);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt matches widget shortcuts only in the active window, so without this the key presses could
    // go unnoticed.
    QApplication::setActiveWindow(&window);

    outsideField->setFocus();
    QTest::keyClick(outsideField, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(view.selected.empty());

    insideField->setFocus();
    QTest::keyClick(insideField, Qt::Key_Down, Qt::ControlModifier);
    // Ctrl+Down made item 0 current; with Shift it jumps to the last of 3, item 2.
    QTest::keyClick(insideField, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.selected, (std::vector<int> {0, 2}));
}

} // namespace
} // namespace Kelvane::CompareUi
