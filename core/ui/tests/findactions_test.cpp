// The shared find action and its dialog holder, the find/replace action over workbench
// parts, and the find targets of lists and trees.

#include <core/ui/find/filelistfindtarget.h>
#include <core/ui/find/findactions.h>
#include <core/ui/find/findreplaceaction.h>
#include <core/ui/find/findreplacedialog.h>
#include <core/ui/find/findreplacemessages.h>
#include <core/ui/find/labelleditembase.h>
#include <core/ui/find/resourceaction.h>
#include <core/ui/find/textfindtarget.h>

#include <core/services/failures/failures.h>
#include <platform/workbench/editorinput.h>
#include <platform/workbench/editorpart.h>
#include <platform/workbench/partsite.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchadvisor.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

// Follows the find feature from an action to the text or row it selects. Running an action opens a
// FindReplaceDialog through a holder, places it over a window and binds it to a find target; a
// target that changes or disappears is passed on to the dialog while it is open. The shared action
// keeps its window and target in static state, so the tests using it set both before run(). Two
// further groups search labels and table rows directly, and the last group runs real editor parts
// in a workbench. Deferred deletions are delivered by hand, because no event loop runs inside a
// test body.
TEST(FindActions, OneSharedActionWithItsKeyAndToolTip)
{
    // Forwarding a null target ahead of sharedFindAction() has to be accepted too, so this line
    // stays first.
    FindActions::forwardToTarget(nullptr);
    FindActions::sharedFindAction();
    FindAction* action = FindActions::findAction();
    ASSERT_NE(action, nullptr);
    // Asking again must keep the existing action. Qt treats one key sequence claimed by two
    // actions in the same window as ambiguous and triggers neither, so a second instance would
    // cost the user Ctrl+F.
    FindActions::sharedFindAction();
    EXPECT_EQ(FindActions::findAction(), action);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(action->toolTip(), QStringLiteral("Find/Replace... [Ctrl+F]"));
    EXPECT_FALSE(action->icon().isNull());
}

// Takes one dialog through a chain of states: opened, reused, rebound, rebuilt under another
// window, closed and opened afresh. Later steps depend on what earlier ones left behind, so they
// cannot be reordered.
TEST(FindActions, RunningFromAnotherWindowMovesTheDialogThere)
{
    FindActions::sharedFindAction();
    QWidget first;
    QWidget second;
    auto* firstEdit = new QPlainTextEdit(QStringLiteral("alpha beta"), &first);
    auto* secondEdit = new QPlainTextEdit(QStringLiteral("gamma"), &second);
    TextFindTarget* firstTarget = TextFindTarget::attach(*firstEdit);
    TextFindTarget* secondTarget = TextFindTarget::attach(*secondEdit);

    // The shell decides which window the dialog is built over, the target what it searches. They
    // are set separately: below, a new target leaves the dialog where it is, while a new shell
    // makes the next run build another dialog.
    FindActions::setFindShell(&first);
    FindActions::forwardToTarget(firstTarget);
    // The selection has to exist before run(), since the new dialog fills its find field from it.
    firstEdit->selectAll();
    FindActions::findAction()->run();
    // A QPointer turns null when the dialog is destroyed, which is how the test later sees that
    // the first dialog is gone and not just hidden.
    QPointer<FindReplaceDialog> dialog = FindAction::holder()->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWindow(), &first);
    EXPECT_EQ(dialog->findField()->currentText(), QStringLiteral("alpha beta"));

    // The same window again: the same dialog.
    FindActions::findAction()->run();
    EXPECT_EQ(FindAction::holder()->dialog(), dialog.data());

    // A new target while the dialog is open rebinds it, keeping the find text.
    FindActions::forwardToTarget(secondTarget);
    EXPECT_EQ(dialog->target(), secondTarget);
    EXPECT_EQ(dialog->findField()->currentText(), QStringLiteral("alpha beta"));

    // Setting the shell is not enough to move the dialog; the move is checked after the next
    // run().
    FindActions::setFindShell(&second);
    FindActions::findAction()->run();
    FindReplaceDialog* moved = FindAction::holder()->dialog();
    EXPECT_EQ(moved->parentWindow(), &second);
    // Compared before the deferred deletions are delivered: while the old dialog still occupies
    // its memory, a new one cannot be given the same address.
    EXPECT_NE(moved, dialog.data());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    // Closing the dialog lets the next run make a new one.
    moved->closeDialog();
    // The holder goes away together with its dialog, so holder() is null here and has to be
    // checked before use. The run that follows creates both again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindAction::holder(), nullptr);
    FindActions::findAction()->run();
    ASSERT_NE(FindAction::holder(), nullptr);
    EXPECT_NE(FindAction::holder()->dialog(), nullptr);
}

TEST(FindActions, ATargetThatGoesIsForgotten)
{
    FindActions::sharedFindAction();
    QWidget window;
    auto* edit = new QPlainTextEdit(QStringLiteral("x"), &window);
    FindActions::setFindShell(&window);
    FindActions::forwardToTarget(TextFindTarget::attach(*edit));
    FindActions::findAction()->run();
    FindReplaceDialog* dialog = FindAction::holder()->dialog();
    // Deleting the edit takes its attached target along. Dialog and action must both have dropped
    // their pointers by the time delete returns, since no events are sent before the checks; the
    // dialog itself stays open with Find disabled.
    delete edit;
    EXPECT_EQ(dialog->target(), nullptr);
    EXPECT_EQ(FindActions::findAction()->target(), nullptr);
    EXPECT_FALSE(dialog->button(FindReplaceDialog::FIND_ID)->isEnabled());
}

// The keys are the prefix followed by a fixed name: "p." gives "p.label", and an empty prefix
// gives plain "label". A missing label shows its full key, here "q.label", so that a gap in the
// texts is visible in the interface.
TEST(ResourceAction, ReadsItsTextsFromTheBundle)
{
    const MessageBundle bundle({{QStringLiteral("p.label"), QStringLiteral("Label")},
                                {QStringLiteral("p.image"), QStringLiteral("  ")},
                                {QStringLiteral("label"), QStringLiteral("Bare")}});
    ResourceAction prefixed(bundle, QStringLiteral("p."));
    EXPECT_EQ(prefixed.text(), QStringLiteral("Label"));
    // The bundle has no tool tip for this prefix. QAction then falls back to its text when asked
    // for one, so both an empty string and "Label" are acceptable.
    EXPECT_TRUE(prefixed.toolTip().isEmpty() || prefixed.toolTip() == QStringLiteral("Label"));
    // The image entry consists of blanks and must count as no image, not as a file name to load.
    EXPECT_TRUE(prefixed.icon().isNull());
    ResourceAction bare(bundle, QString());
    EXPECT_EQ(bare.text(), QStringLiteral("Bare"));
    ResourceAction missing(bundle, QStringLiteral("q."));
    EXPECT_EQ(missing.text(), QStringLiteral("q.label"));
    ResourceAction find(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX);
    EXPECT_FALSE(find.icon().isNull());
    EXPECT_FALSE(find.description().isEmpty());
}

/// A list of labels as a find target, recording the pattern it was given.
class LabelList : public LabelledItemBase
{
public:
    QStringList labels;
    // Index of the last hit, or -1 before the first one. A search that fails leaves it alone.
    int selected = -1;

    // Returns the index of the first matching label, counting the one at offset itself, or -1.
    // Forward, a negative offset starts at 0; backward, it starts at the last label, and an offset
    // past the end is pulled back to it. With four labels, backward from 9 starts at 3. An empty
    // list runs neither loop.
    int findPattern(int offset, bool forward, const QRegularExpression& pattern) override
    {
        const int count = int(labels.size());
        if (forward) {
            for (int i = std::max(offset, 0); i < count; ++i) {
                if (labels[i].contains(pattern))
                    return selected = i;
            }
        } else {
            for (int i = offset < 0 ? count - 1 : std::min(offset, count - 1); i >= 0; --i) {
                if (labels[i].contains(pattern))
                    return selected = i;
            }
        }
        return -1;
    }
    // Having no selection is reported as index 0 with length 0, the same as a selected first
    // label; selectionText() tells the two apart by being empty.
    FindRange selection() const override { return {std::max(selected, 0), 0}; }
    QString selectionText() const override { return selected < 0 ? QString() : labels[selected]; }
};

TEST(LabelledItemBase, CompilesTheOptions)
{
    LabelList list;
    list.labels = {QStringLiteral("axb"), QStringLiteral("a.b"), QStringLiteral("ÄBC"),
                   QStringLiteral("concat cat")};
    // The arguments after the text are forward, case-sensitive, whole word and pattern. Taken
    // literally, "a.b" passes over "axb" and gives 1; as a pattern, its dot accepts the x and
    // gives 0.
    EXPECT_EQ(list.findAndSelect(-1, QStringLiteral("a.b"), true, true, false), 1);
    EXPECT_EQ(list.findAndSelect(-1, QStringLiteral("a.b"), true, true, false, true), 0);
    EXPECT_EQ(list.findAndSelect(-1, QStringLiteral("äbc"), true, false, false), 2);
    EXPECT_EQ(list.findAndSelect(-1, QStringLiteral("äbc"), true, true, false), -1);
    // "conc" occurs only inside "concat", so the whole-word option rejects it.
    EXPECT_EQ(list.findAndSelect(-1, QStringLiteral("conc"), true, true, true), -1);
    // Whole word and pattern exclude each other, and asking for both is a caller's mistake. A
    // pattern that does not compile has its own type, FindPatternError, because it can come from
    // what a user typed.
    EXPECT_THROW(list.findAndSelect(-1, QStringLiteral("a"), true, true, true, true),
                 Core::UncheckedFailure);
    EXPECT_THROW(list.findAndSelect(-1, QStringLiteral("(a"), true, true, false, true),
                 FindPatternError);
    EXPECT_FALSE(list.isEditable());
    EXPECT_THROW(list.replaceSelected(QStringLiteral("x")), Core::IllegalArgument);
}

TEST(FileListFindTarget, SearchesTheColumnRowByRow)
{
    // Only column 2 receives items, so a target that read any other column would find nothing.
    QStandardItemModel model(4, 3);
    const QStringList paths = {QStringLiteral("/a/one.txt"), QStringLiteral("/b/two.txt"),
                               QStringLiteral("/c/one.txt"), QStringLiteral("/d/three.txt")};
    for (int row = 0; row < 4; ++row)
        model.setItem(row, 2, new QStandardItem(paths[row]));
    QTableView table;
    table.setModel(&model);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    FileListFindTarget* target = FileListFindTarget::attach(table, 2);
    // Positions count rows from 1, unlike the model's rows from 0, and -1 stands for no selection.
    // The file in model row 0 is therefore reported as 1.
    EXPECT_EQ(target->selectionRange(), (FindRange {-1, 0}));
    EXPECT_EQ(target->selectedText(), QString());
    EXPECT_EQ(target->findFrom(-1, QStringLiteral("one"), true, true, false), 1);
    EXPECT_EQ(target->selectionRange(), (FindRange {1, 0}));
    EXPECT_EQ(target->selectedText(), QStringLiteral("/a/one.txt"));
    // Going forward from 1 passes over the row just found and reaches 3; going backward from 2
    // reaches 1. From -1 a backward search begins at the last row, so it gives 3.
    EXPECT_EQ(target->findFrom(1, QStringLiteral("one"), true, true, false), 3);
    EXPECT_EQ(target->findFrom(2, QStringLiteral("one"), false, true, false), 1);
    EXPECT_EQ(target->findFrom(-1, QStringLiteral("one"), false, true, false), 3);
    EXPECT_EQ(target->findFrom(-1, QStringLiteral("nothing"), true, true, false), -1);
    // A miss also clears the row selected by the search before it, in contrast to LabelList above.
    EXPECT_TRUE(table.selectionModel()->selectedIndexes().isEmpty());

    // Through the dialog: Find moves from row to row and wraps.
    QWidget window;
    // Both objects live on the stack. The dialog is declared after its parent and so is destroyed
    // first, which takes it out of the window's children before the window deletes them.
    FindReplaceDialog dialog(&window);
    dialog.buildDialog();
    dialog.bindTarget(target, target->isEditable(), true);
    dialog.findField()->setEditText(QStringLiteral("one"));
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(target->selectionRange(), (FindRange {1, 0}));
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(target->selectionRange(), (FindRange {3, 0}));
    // Row 3 holds the last match and row 4 has none, so this press continues from the top and
    // reports the wrap.
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(target->selectionRange(), (FindRange {1, 0}));
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::WRAPPED);
    EXPECT_FALSE(dialog.button(FindReplaceDialog::REPLACE_ALL_ID)->isEnabled());
}

// ---- over workbench parts ----

class NamedInput : public Workbench::EditorInput
{
public:
    // The name ends up as the editor's content as well: TextEditor uses it as part name and then
    // as initial text, so open("first text") gives an editor containing exactly that.
    explicit NamedInput(QString name)
        : m_name(std::move(name))
    { }
    bool exists() const override { return true; }
    QIcon getImageDescriptor() const override { return {}; }
    QString getName() const override { return m_name; }
    QString getToolTipText() const override { return m_name; }

private:
    QString m_name;
};

/// An editor with a text that the find action searches.
class TextEditor : public Workbench::EditorPart, public FindTargetSource
{
public:
    // The name has to be read before the input is moved away in the last line; afterwards the
    // local pointer is empty.
    void init(Workbench::PartSite& site, std::unique_ptr<Workbench::EditorInput> input) override
    {
        setSite(&site);
        setPartName(input->getName());
        setInput(std::move(input));
    }
    // Needs init() to have run, because the part name becomes the text. Until this method is
    // called, edit and target are null and findTarget() returns null. The edit belongs to its
    // parent widget, so the two members are plain observers.
    void createPartControl(QWidget* parent) override
    {
        auto* layout = new QVBoxLayout(parent);
        edit = new QPlainTextEdit(getPartName(), parent);
        layout->addWidget(edit);
        target = TextFindTarget::attach(*edit);
    }
    void setFocus() override { }
    void doSave() override { }
    void doSaveAs() override { }
    bool isDirty() const override { return false; }
    bool isSaveAsAllowed() const override { return false; }
    FindTarget* findTarget() override { return target; }
    std::optional<bool> isInputModifiable() const override { return modifiable; }

    QPlainTextEdit* edit = nullptr;
    TextFindTarget* target = nullptr;
    // Changed directly by a test to make the part read-only for replacing. The edit widget itself
    // stays editable, so what the dialog shows comes from this flag.
    bool modifiable = true;
};

class FindReplaceActionTest : public ::testing::Test
{
protected:
    // The editor type is registered before the workbench starts, and the page can be asked for
    // only once start() has returned the window.
    FindReplaceActionTest()
    {
        m_workbench.registerEditor(QStringLiteral("text"),
                                   [] { return std::make_unique<TextEditor>(); });
        m_window = m_workbench.start();
        m_page = m_window->getActivePage();
    }

    // The cast is valid because the id "text" is registered above with a factory that makes
    // TextEditor objects. Another id here would need another cast.
    TextEditor* open(const QString& name)
    {
        return static_cast<TextEditor*>(
            m_page->openEditor(std::make_unique<NamedInput>(name), QStringLiteral("text")));
    }

    // Declared ahead of the workbench, which is constructed from it and must be destroyed before
    // it.
    Workbench::WorkbenchAdvisor m_advisor;
    Workbench::Workbench m_workbench {m_advisor};
    Workbench::WorkbenchWindow* m_window = nullptr;
    Workbench::WorkbenchPage* m_page = nullptr;
};

TEST_F(FindReplaceActionTest, TheDialogFollowsTheActivePart)
{
    TextEditor* first = open(QStringLiteral("first text"));
    TextEditor* second = open(QStringLiteral("second text"));
    // Set before the part is activated below, so that the flag is in place when the dialog is
    // bound to it.
    second->modifiable = false;
    m_page->activate(first);

    // Given a workbench window and no target, the action takes its target from the active part
    // already at construction, before any run().
    FindReplaceAction action(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX,
                             m_window);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.target(), first->target);
    first->edit->selectAll();
    action.run();
    DialogHolder* holder = DialogHolder::partHolder();
    ASSERT_NE(holder, nullptr);
    FindReplaceDialog* dialog = holder->dialog();
    EXPECT_EQ(dialog->target(), first->target);
    EXPECT_EQ(dialog->findField()->currentText(), QStringLiteral("first text"));
    EXPECT_TRUE(dialog->replaceField()->isEnabled());

    // Activating the other part rebinds the dialog with that part's edit flag.
    m_page->activate(second);
    EXPECT_EQ(dialog->target(), second->target);
    EXPECT_FALSE(dialog->replaceField()->isEnabled());
    EXPECT_EQ(dialog->findField()->currentText(), QStringLiteral("first text"));

    // Closing the active part leaves the dialog without a target, or with the next part's.
    m_page->closeEditor(second, false);
    EXPECT_NE(dialog->target(), second->target);
    m_page->closeEditor(first, false);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->target(), nullptr);
}

// Covers the other way to build the action: a plain widget as window and a target fixed by the
// caller. No part can supply a target later, so null is refused in the constructor.
TEST_F(FindReplaceActionTest, AFixedWindowNeedsATarget)
{
    QWidget window;
    EXPECT_THROW(FindReplaceAction(FindReplaceMessages::bundle(),
                                   FindReplaceMessages::ACTION_PREFIX, &window, nullptr),
                 Core::UncheckedFailure);
    auto* edit = new QPlainTextEdit(QStringLiteral("abc"), &window);
    FindReplaceAction action(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX,
                             &window, TextFindTarget::attach(*edit));
    EXPECT_TRUE(action.isEnabled());
    action.run();
    ASSERT_NE(DialogHolder::windowHolder(), nullptr);
    QPointer<FindReplaceDialog> dialog = DialogHolder::windowHolder()->dialog();
    EXPECT_EQ(dialog->parentWindow(), &window);

    QWidget other;
    auto* otherEdit = new QPlainTextEdit(QStringLiteral("abc"), &other);
    FindReplaceAction second(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX,
                             &other, TextFindTarget::attach(*otherEdit));
    // Actions with a fixed window share one window holder, separate from the part holder used
    // above. Running the second action therefore replaces the first action's dialog instead of
    // adding another.
    second.run();
    EXPECT_EQ(DialogHolder::windowHolder()->dialog()->parentWindow(), &other);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(FindReplaceActionTest, TheLastResultLeavesTheStatusLineWithItsSession)
{
    TextEditor* first = open(QStringLiteral("one text, two texts"));
    TextEditor* second = open(QStringLiteral("other"));
    m_page->activate(first);
    FindReplaceAction action(FindReplaceMessages::bundle(), FindReplaceMessages::ACTION_PREFIX,
                             m_window);
    action.run();
    QPointer<FindReplaceDialog> dialog = DialogHolder::partHolder()->dialog();
    ASSERT_TRUE(dialog);
    QStatusBar& status = *m_window->statusBar();
    const QString replaced = FindReplaceMessages::REPLACEMENTS.arg(2);
    // Runs Replace All and checks that its message reached both the window's status line and the
    // dialog. The sample has two matches because "texts" counts as well. The lambda returns void,
    // as the ASSERT macros require, and a failed one leaves the lambda, not the test.
    const auto replaceAll = [&] {
        dialog->findField()->setEditText(QStringLiteral("text"));
        dialog->replaceField()->setEditText(QStringLiteral("word"));
        dialog->pressButton(FindReplaceDialog::REPLACE_ALL_ID);
        ASSERT_EQ(status.currentMessage(), replaced);
        ASSERT_EQ(dialog->statusText(), replaced);
    };

    // Another tab: its text was not searched, and the line says nothing of the first one.
    replaceAll();
    m_page->activate(second);
    EXPECT_EQ(status.currentMessage(), QString());
    EXPECT_EQ(dialog->statusText(), QString());

    // A message shown since by someone else stays.
    m_page->activate(first);
    // The first round turned the text into "one word, two words". Without restoring it, the next
    // Replace All would find nothing and the expected count of 2 would not appear.
    first->edit->setPlainText(QStringLiteral("one text, two texts"));
    replaceAll();
    // Takes the place of the replacement message, so leaving the part must compare before
    // clearing: only the session's own message may be removed.
    status.showMessage(QStringLiteral("Saved"));
    m_page->activate(second);
    EXPECT_EQ(status.currentMessage(), QStringLiteral("Saved"));

    // The session's end takes its message with it.
    m_page->activate(first);
    first->edit->setPlainText(QStringLiteral("one text, two texts"));
    replaceAll();
    dialog->pressButton(FindReplaceDialog::CLOSE_ID);
    // Checked before the deferred deletion is delivered: closing clears the line at once and does
    // not wait for the dialog's destruction.
    EXPECT_EQ(status.currentMessage(), QString());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
} // namespace Kelvane::Ui
