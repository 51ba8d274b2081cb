// The find/replace dialog over a text target: matching rules, the buttons' search start,
// wrapping, the status messages, replacing, histories and options across runs.

#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/coreplugin.h>
#include <core/services/plugin/dialogsettings.h>
#include <core/ui/find/findpattern.h>
#include <core/ui/find/findreplacedialog.h>
#include <core/ui/find/findreplacemessages.h>
#include <core/ui/find/textfindtarget.h>

#include <tests/support/qtprinters.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Ui {
namespace {

// Drives a real FindReplaceDialog over a QPlainTextEdit and judges it by the selection, the text
// and the status message. The fixture removes stored settings, then makes the plugin, the edit and
// its target; open() sets text and selection before it binds a new dialog, because binding reads
// the selection. Tests then fill fields, click options and press buttons as a user would. Loops
// delete their dialog after each round, since open() overwrites the only pointer to it. The last
// test leaves the dialog out and checks how the settings file recovers from damage.
class FindReplaceTest : public ::testing::Test
{
protected:
    FindReplaceTest()
    {
        // Every test starts from the first use: no stored dialog settings.
        QFile::remove(Core::CoreBundleActivator::coreFolder() + u'/'
                      + Core::CorePlugin::DIALOG_SETTINGS_FILE);
        // Made after the file is removed, so that it cannot pick up options an earlier test
        // stored.
        m_plugin = std::make_unique<Core::CorePlugin>();
        m_window.resize(400, 300);
        m_edit = new QPlainTextEdit(&m_window);
        m_target = TextFindTarget::attach(*m_edit);
    }

    ~FindReplaceTest() override
    {
        // A test may have deleted or closed its dialog already, in which case the QPointer is
        // null. A remaining one is deleted here, while the edit and its target still exist.
        if (m_dialog)
            delete m_dialog.data();
    }

    /// A new dialog bound to the text with the caret at `caret` (or the selection given).
    FindReplaceDialog& open(const QString& text, int selectionStart = 0, int selectionEnd = 0)
    {
        // Setting the text resets the caret, so the selection has to follow it, and binding comes
        // last. Equal start and end give a bare caret; the defaults put it at 0.
        m_edit->setPlainText(text);
        select(selectionStart, selectionEnd);
        m_dialog = new FindReplaceDialog(&m_window);
        m_dialog->buildDialog();
        m_dialog->bindTarget(m_target, true, true);
        return *m_dialog;
    }

    // The anchor goes to start and the caret to end, so start may be the larger number for a
    // selection made backward.
    void select(int start, int end)
    {
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
    }

    void setFind(const QString& text) { m_dialog->findField()->setEditText(text); }
    void setReplace(const QString& text) { m_dialog->replaceField()->setEditText(text); }
    // Clicks instead of setting the state, so the handlers run as they do for a user. A click
    // toggles, hence the comparison first. Qt ignores click() on a disabled box, so an option must
    // be enabled before it is checked here.
    void check(QCheckBox* box, bool on)
    {
        if (box->isChecked() != on)
            box->click();
    }
    // Gives the lower position first, whichever way the selection was made.
    std::pair<int, int> selection() const
    {
        const QTextCursor cursor = m_edit->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    QString text() const { return m_edit->toPlainText(); }

    // Declared first and so destroyed last: the window and any dialog still in it go while the
    // plugin exists.
    std::unique_ptr<Core::CorePlugin> m_plugin;
    QWidget m_window;
    QPlainTextEdit* m_edit;
    TextFindTarget* m_target;
    // Does not own the dialog; the window does, as its parent. It turns null on deletion, which
    // makes the destructor's check reliable.
    QPointer<FindReplaceDialog> m_dialog;
};

// The tables are filled by position, and the three flags next to each other are all bool. Swapping
// or inserting one would still compile and silently change what the rows test.
struct MatchCase
{
    const char* name;
    QString text;
    QString find;
    bool regex;
    bool caseSensitive;
    bool wholeWord;
    int expected; // start of the match, -1 for none
};

// Searches forward from position 0 and compares where the match starts. In "concatenate cat" the
// letters cat first occur at 3, inside a word; the whole-word option rejects that and the separate
// word at 12 is found.
TEST_F(FindReplaceTest, MatchingRules)
{
    const MatchCase cases[] = {
        {"literal dot misses any character", QStringLiteral("axb"), QStringLiteral("a.b"), false,
         false, false, -1},
        {"literal dot finds a dot", QStringLiteral("axb a.b"), QStringLiteral("a.b"), false, false,
         false, 4},
        {"pattern dot finds any character", QStringLiteral("axb"), QStringLiteral("a.b"), true,
         false, false, 0},
        {"case folding beyond ASCII", QStringLiteral("xx äbc"), QStringLiteral("ÄBC"), false, false,
         false, 3},
        {"case-sensitive misses other case", QStringLiteral("äbc"), QStringLiteral("ÄBC"), false,
         true, false, -1},
        {"whole word skips a part of a word", QStringLiteral("concatenate cat"),
         QStringLiteral("cat"), false, false, true, 12},
        {"whole word with letters beyond ASCII", QStringLiteral("Straßen Straße"),
         QStringLiteral("Straße"), false, false, true, 8},
        {"dot stops at a line end", QStringLiteral("a\nb"), QStringLiteral("a.b"), true, false,
         false, -1},
        {"caret matches at every line", QStringLiteral("x\nyz"), QStringLiteral("^y"), true, false,
         false, 2},
        {"dollar matches at every line", QStringLiteral("ab\ncd"), QStringLiteral("b$"), true,
         false, false, 1},
    };
    for (const MatchCase& each : cases) {
        SCOPED_TRACE(each.name);
        open(each.text);
        // Each option is set explicitly, in both directions, so no row depends on defaults or on
        // the row before it.
        check(m_dialog->regexBox(), each.regex);
        check(m_dialog->caseBox(), each.caseSensitive);
        setFind(each.find);
        // Comes after the find text, because the whole-word box is enabled only while that text is
        // a single word.
        check(m_dialog->wholeWordBox(), each.wholeWord);
        // Without wrapping, the status can be only empty or NOT_FOUND here, which is what the two
        // branches below expect.
        check(m_dialog->wrapBox(), false);
        m_dialog->pressButton(FindReplaceDialog::FIND_ID);
        if (each.expected < 0) {
            EXPECT_EQ(m_dialog->statusText(), FindReplaceMessages::NOT_FOUND);
        } else {
            EXPECT_EQ(selection().first, each.expected);
            EXPECT_EQ(m_dialog->statusText(), QString());
        }
        delete m_dialog.data();
    }
}

TEST_F(FindReplaceTest, FirstUseHasWrapOnAndTheOtherOptionsOff)
{
    FindReplaceDialog& dialog = open(QStringLiteral("text"));
    EXPECT_TRUE(dialog.wrapBox()->isChecked());
    EXPECT_FALSE(dialog.caseBox()->isChecked());
    EXPECT_FALSE(dialog.wholeWordBox()->isChecked());
    EXPECT_FALSE(dialog.incrementalBox()->isChecked());
    EXPECT_FALSE(dialog.regexBox()->isChecked());
    EXPECT_TRUE(dialog.forwardRadio()->isChecked());
    EXPECT_TRUE(dialog.allScopeRadio()->isChecked());
}

TEST_F(FindReplaceTest, WrappingShowsItsMessageOnlyAfterAWrap)
{
    // The caret at 9 is already past the start of the second "one" at 8, so nothing lies ahead and
    // the search restarts at 0. The next press goes on from 3, finds 8 to 11 without wrapping and
    // must clear the message.
    FindReplaceDialog& dialog = open(QStringLiteral("one two one"), 9, 9);
    setFind(QStringLiteral("one"));
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::WRAPPED);
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(selection(), std::make_pair(8, 11));
    EXPECT_EQ(dialog.statusText(), QString());

    check(dialog.wrapBox(), false);
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    // Nothing follows position 11. A miss leaves the earlier selection standing, and it is an
    // ordinary result, not an error.
    EXPECT_EQ(selection(), std::make_pair(8, 11));
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::NOT_FOUND);
    EXPECT_FALSE(dialog.statusIsError());
}

TEST_F(FindReplaceTest, BackwardFromTheStartWithoutWrapDoesNotSearch)
{
    // The caret is at 0, so there is no text before it. Without wrap the press must end there and
    // not quietly begin at the end; with wrap it does begin there and finds the last match, 4 to
    // 7.
    FindReplaceDialog& dialog = open(QStringLiteral("abc abc"));
    setFind(QStringLiteral("abc"));
    check(dialog.wrapBox(), false);
    dialog.backwardRadio()->click();
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::NOT_FOUND);
    check(dialog.wrapBox(), true);
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::WRAPPED);
}

TEST_F(FindReplaceTest, ShiftReturnSearchesBackwardAndCtrlShiftReturnDoesNot)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"Return", Qt::NoModifier, {8, 9}},
        {"Shift+Return", Qt::ShiftModifier, {0, 1}},
        {"Ctrl+Shift+Return", Qt::ControlModifier | Qt::ShiftModifier, {8, 9}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The middle x is selected, with one match on either side, so the resulting selection
        // shows the direction: 8 for forward, 0 for backward. Shift reverses the search only when
        // it is the sole modifier.
        FindReplaceDialog& dialog = open(QStringLiteral("x...x...x"), 4, 5);
        setFind(QStringLiteral("x"));
        QTest::keyClick(dialog.findField()->lineEdit(), Qt::Key_Return, each.modifiers);
        EXPECT_EQ(selection(), each.expected);
        delete m_dialog.data();
    }
}

TEST_F(FindReplaceTest, ReplaceRightAfterBindingReplacesTheSelectedMatch)
{
    // Binding takes the selected "cat" as find text and also as the current match, which is why
    // Replace works without a Find before it and changes the middle word.
    FindReplaceDialog& dialog = open(QStringLiteral("cat cat cat"), 4, 7);
    EXPECT_EQ(dialog.findField()->currentText(), QStringLiteral("cat"));
    setReplace(QStringLiteral("dog"));
    dialog.pressButton(FindReplaceDialog::REPLACE_ID);
    EXPECT_EQ(text(), QStringLiteral("cat dog cat"));

    // Find first moves past the selection.
    dialog.bindTarget(m_target, true, true);
    // The text is now "cat dog cat". The search starts behind the selected first word and lands on
    // 8 to 11; starting at the selection's beginning would return the same word again.
    select(0, 3);
    dialog.bindTarget(m_target, true, true);
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_EQ(selection(), std::make_pair(8, 11));
}

TEST_F(FindReplaceTest, AReplaceTheTargetRefusesShowsWhyAndChangesNothing)
{
    FindReplaceDialog& dialog = open(QStringLiteral("cat dog"));
    check(dialog.regexBox(), true);
    setFind(QStringLiteral("c.t"));
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    ASSERT_EQ(selection(), std::make_pair(0, 3));
    // The user selects something else: it is no longer the match.
    select(4, 7);
    // The pattern matched "cat", but "dog" is selected now. Replacing must fail rather than
    // overwrite text the pattern never matched.
    setReplace(QStringLiteral("x"));
    dialog.pressButton(FindReplaceDialog::REPLACE_ID);
    EXPECT_EQ(text(), QStringLiteral("cat dog"));
    EXPECT_TRUE(dialog.statusIsError());
    EXPECT_FALSE(dialog.statusText().isEmpty());
}

TEST_F(FindReplaceTest, ReplaceAllReportsNoneOneOrMany)
{
    struct Case
    {
        QString text;
        QString message;
        QString result;
    };
    const Case cases[] = {
        {QStringLiteral("xyz"), FindReplaceMessages::NOT_FOUND, QStringLiteral("xyz")},
        {QStringLiteral("a b"), FindReplaceMessages::ONE_REPLACEMENT, QStringLiteral("A b")},
        {QStringLiteral("a a a"), FindReplaceMessages::REPLACEMENTS.arg(3),
         QStringLiteral("A A A")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        // From the start also when searching backward.
        FindReplaceDialog& dialog = open(each.text, int(each.text.size()), int(each.text.size()));
        dialog.backwardRadio()->click();
        // Case sensitivity keeps the inserted "A" from being a match for "a" itself.
        check(dialog.caseBox(), true);
        setFind(QStringLiteral("a"));
        setReplace(QStringLiteral("A"));
        dialog.pressButton(FindReplaceDialog::REPLACE_ALL_ID);
        EXPECT_EQ(dialog.statusText(), each.message);
        EXPECT_FALSE(dialog.statusIsError());
        EXPECT_EQ(text(), each.result);
        delete m_dialog.data();
    }
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoStepAndEndsOnEmptyMatches)
{
    // The pattern x* matches the empty string wherever there is no x, so the loop must move on by
    // itself after an empty match or it would never end. In UTF-16 units the text is 7 long; the
    // boundaries are 0, 1, 2, 3, 5, 6 and 7. Position 4 lies inside the emoji's surrogate pair and
    // is skipped, which leaves 7 replacements.
    FindReplaceDialog& dialog = open(QStringLiteral("ab\n😀c\n"));
    check(dialog.regexBox(), true);
    setFind(QStringLiteral("x*"));
    setReplace(QStringLiteral("-"));
    dialog.pressButton(FindReplaceDialog::REPLACE_ALL_ID);
    // Every code point boundary once, the surrogate pair kept whole.
    EXPECT_EQ(text(), QStringLiteral("-a-b-\n-😀-c-\n-"));
    EXPECT_EQ(dialog.statusText(), FindReplaceMessages::REPLACEMENTS.arg(7));
    // One undo has to bring back the whole text, not just the last of the seven replacements.
    m_edit->undo();
    EXPECT_EQ(text(), QStringLiteral("ab\n😀c\n"));
}

TEST_F(FindReplaceTest, GroupReferencesAndEscapesInTheReplacement)
{
    FindReplaceDialog& dialog = open(QStringLiteral("k=v; a=b"));
    check(dialog.regexBox(), true);
    setFind(QStringLiteral("(\\w)=(\\w)"));
    setReplace(QStringLiteral("$2=$1 \\$0 \\\\"));
    dialog.pressButton(FindReplaceDialog::REPLACE_ALL_ID);
    EXPECT_EQ(text(), QStringLiteral("v=k $0 \\; b=a $0 \\"));
}

TEST_F(FindReplaceTest, ABadPatternOrReplacementShowsAsAnError)
{
    struct Case
    {
        const char* name;
        QString find;
        QString replace;
    };
    // The last three patterns are valid and match the text, so their errors come from the
    // replacement: a group number beyond the one group, a dollar without a number, and a backslash
    // with nothing after it.
    const Case cases[] = {
        {"unclosed group", QStringLiteral("(ab"), QStringLiteral("x")},
        {"missing group", QStringLiteral("(ab)"), QStringLiteral("$2")},
        {"dollar without a digit", QStringLiteral("ab"), QStringLiteral("$x")},
        {"lone backslash", QStringLiteral("ab"), QStringLiteral("x\\")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        FindReplaceDialog& dialog = open(QStringLiteral("ab ab"));
        check(dialog.regexBox(), true);
        setFind(each.find);
        setReplace(each.replace);
        dialog.pressButton(FindReplaceDialog::REPLACE_ALL_ID);
        EXPECT_TRUE(dialog.statusIsError());
        EXPECT_FALSE(dialog.statusText().isEmpty());
        // Even with two matches, an error must leave the text as it was, with no first replacement
        // already made.
        EXPECT_EQ(text(), QStringLiteral("ab ab"));
        delete m_dialog.data();
    }
}

// The counterpart to replacing right after binding: in pattern mode a selection present at binding
// does not count as a match, although "ab" is selected here. A successful Find enables the button.
TEST_F(FindReplaceTest, ReplaceWaitsForASearchInPatternMode)
{
    FindReplaceDialog& dialog = open(QStringLiteral("ab ab"), 0, 2);
    check(dialog.regexBox(), true);
    dialog.bindTarget(m_target, true, true);
    EXPECT_FALSE(dialog.button(FindReplaceDialog::REPLACE_ID)->isEnabled());
    dialog.pressButton(FindReplaceDialog::FIND_ID);
    EXPECT_TRUE(dialog.button(FindReplaceDialog::REPLACE_ID)->isEnabled());
}

TEST_F(FindReplaceTest, ContentAssistOnlyInPatternMode)
{
    FindReplaceDialog& dialog = open(QStringLiteral("text"));
    EXPECT_FALSE(dialog.isContentAssistEnabled());
    check(dialog.regexBox(), true);
    EXPECT_TRUE(dialog.isContentAssistEnabled());
    QStringList constructs;
    // Reads the proposals from the completer's model, one per row. The list must offer group
    // references and escapes, the two special forms a replacement understands.
    for (int row = 0; row < dialog.replaceAssist()->model()->rowCount(); ++row)
        constructs << dialog.replaceAssist()->model()->index(row, 0).data().toString();
    EXPECT_TRUE(constructs.contains(QStringLiteral("$1")));
    EXPECT_TRUE(constructs.contains(QStringLiteral("\\$")));
    check(dialog.regexBox(), false);
    EXPECT_FALSE(dialog.isContentAssistEnabled());
}

TEST_F(FindReplaceTest, WholeWordNeedsAWord)
{
    FindReplaceDialog& dialog = open(QStringLiteral("text"));
    // Letters, digits and underscore make a word, and letters beyond ASCII count too. A space or a
    // dot inside the text disables the box.
    for (const auto& [find, word] :
         {std::pair {QStringLiteral("abc_9"), true}, std::pair {QStringLiteral("a b"), false},
          std::pair {QStringLiteral("a.b"), false}, std::pair {QStringLiteral("çé"), true}}) {
        SCOPED_TRACE(find.toStdString());
        setFind(find);
        EXPECT_EQ(dialog.wholeWordBox()->isEnabled(), word);
    }
}

TEST_F(FindReplaceTest, AMultiLineSelectionSearchesItsLines)
{
    // The selection runs from the start of the second line into the middle of "three". Only its
    // first line goes into the find field, as the whole would not serve as literal search text.
    FindReplaceDialog& dialog = open(QStringLiteral("one\ntwo x\nthree x\nx"), 4, 13);
    EXPECT_EQ(dialog.findField()->currentText(), QStringLiteral("two x"));
    EXPECT_TRUE(dialog.selectedLinesRadio()->isChecked());
    // A range is offset and length, so this is not the selection's 4 to 13. The scope grows to
    // full lines: "two x", the line break and "three x" make 5 + 1 + 7 = 13 characters and end at
    // 17. The x at 16 is therefore replaced, although it lies outside the selection, and the one
    // at 18 is not.
    EXPECT_EQ(m_target->scope(), (FindRange {4, 13}));
    setFind(QStringLiteral("x"));
    setReplace(QStringLiteral("y"));
    dialog.pressButton(FindReplaceDialog::REPLACE_ALL_ID);
    EXPECT_EQ(text(), QStringLiteral("one\ntwo y\nthree y\nx"));
}

TEST_F(FindReplaceTest, APatternSelectionIsTakenEscaped)
{
    open(QStringLiteral("a.b\nc"));
    check(m_dialog->regexBox(), true);
    // Pattern mode must already be on when the next dialog is bound, since the selection is taken
    // over at that moment. Storing the option and opening a new dialog achieves this.
    m_dialog->storeSettings();
    delete m_dialog.data();
    FindReplaceDialog& dialog = open(QStringLiteral("a.b\nc"), 0, 5);
    // In pattern mode the line break does not cut the selection short. The dot and the line break
    // each get a backslash, so the pattern matches exactly the selected text.
    EXPECT_EQ(dialog.findField()->currentText(), QStringLiteral("a\\.b\\\nc"));
}

TEST_F(FindReplaceTest, IncrementalSearchGrowsFromItsBase)
{
    // The caret at 1 is the base. Typing "a" skips the one at 0 and selects 4 to 5; "abd" is
    // searched from 1 again and not from the last match, giving 4 to 7. Emptying the field returns
    // the caret to 1.
    FindReplaceDialog& dialog = open(QStringLiteral("abc abd"), 1, 1);
    check(dialog.incrementalBox(), true);
    dialog.findField()->setEditText(QStringLiteral("a"));
    EXPECT_EQ(selection(), std::make_pair(4, 5));
    dialog.findField()->setEditText(QStringLiteral("abd"));
    EXPECT_EQ(selection(), std::make_pair(4, 7));
    dialog.findField()->setEditText(QString());
    EXPECT_EQ(selection(), std::make_pair(1, 1));
}

TEST_F(FindReplaceTest, AReadOnlyTextIsSearchedButNotChanged)
{
    FindReplaceDialog& dialog = open(QStringLiteral("aaa"));
    m_edit->setReadOnly(true);
    // Bound again so that the dialog takes up the new read-only state. The caller still passes
    // true for editable, and the target's own state must prevail.
    dialog.bindTarget(m_target, true, true);
    setFind(QStringLiteral("a"));
    EXPECT_TRUE(dialog.button(FindReplaceDialog::FIND_ID)->isEnabled());
    EXPECT_FALSE(dialog.button(FindReplaceDialog::REPLACE_ALL_ID)->isEnabled());
    EXPECT_FALSE(dialog.replaceField()->isEnabled());
}

TEST_F(FindReplaceTest, HistoriesOptionsAndBoundsSurviveARestart)
{
    Core::CorePlugin* plugin = m_plugin.get();
    {
        FindReplaceDialog& dialog = open(QStringLiteral("text"));
        check(dialog.caseBox(), true);
        check(dialog.wrapBox(), false);
        // None of these words occurs in the text, so failed searches have to enter the history as
        // well.
        for (int i = 0; i < 10; ++i) {
            setFind(QStringLiteral("word%1").arg(i));
            dialog.pressButton(FindReplaceDialog::FIND_ID);
        }
        setFind(QStringLiteral("word7"));
        dialog.pressButton(FindReplaceDialog::FIND_ID);
        dialog.resize(560, 470);
        // Closing hands the options, history and size to the plugin's settings; save() below then
        // writes them to disk.
        dialog.closeDialog();
    }
    plugin->dialogSettings().save();
    const QString file = plugin->dialogSettings().filePath();

    // A separate object reads the file, so the check sees what was written and not what the plugin
    // still holds in memory.
    Core::DialogSettings reread(file);
    const Core::DialogSettingsSection* section
        = reread.root().section(FindReplaceDialog::SETTINGS_SECTION);
    ASSERT_NE(section, nullptr);
    const QStringList history = section->getArray(QStringLiteral("findhistory")).value();
    // Newest first, without duplicates, at most eight. After ten searches word9 to word2 remain;
    // searching word7 again moves it to the front instead of adding it twice.
    EXPECT_EQ(
        history,
        (QStringList {QStringLiteral("word7"), QStringLiteral("word9"), QStringLiteral("word8"),
                      QStringLiteral("word6"), QStringLiteral("word5"), QStringLiteral("word4"),
                      QStringLiteral("word3"), QStringLiteral("word2")}));

    // Plays the restart. The old plugin is destroyed by this assignment, so the pointer `plugin`
    // must not be used below it.
    m_plugin = std::make_unique<Core::CorePlugin>();
    FindReplaceDialog& dialog = open(QStringLiteral("text"));
    EXPECT_TRUE(dialog.caseBox()->isChecked());
    EXPECT_FALSE(dialog.wrapBox()->isChecked());
    EXPECT_EQ(dialog.findHistory(), history);
    EXPECT_EQ(dialog.findField()->count(), 8);
    EXPECT_EQ(dialog.size(), QSize(560, 470));
}

TEST(FindReplaceSettings, ADamagedFileIsReportedOnceAndDefaultsUsed)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("dialog_settings.txt"));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<<not a settings file");
    damaged.close();
    int reports = 0;
    // Installed before the settings object exists, so a report made on construction or on first
    // access would both be counted.
    Core::ProblemHook::install([&](std::exception_ptr) { ++reports; });
    Core::DialogSettings settings(file);
    EXPECT_EQ(settings.root().section(FindReplaceDialog::SETTINGS_SECTION), nullptr);
    // A second access must not report the same damage again, hence one report in total.
    settings.root();
    // The hook refers to the local counter and must be removed before that goes out of scope.
    Core::ProblemHook::install({});
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(settings.isLoaded());
    // Damaged content must not block later saving: the defaults take new values, and the saved
    // file can be read again.
    settings.root().addSection(QStringLiteral("s")).put(QStringLiteral("k"), true);
    settings.save();
    Core::DialogSettings reread(file);
    EXPECT_TRUE(reread.root().section(QStringLiteral("s"))->getBoolean(QStringLiteral("k")));
}

} // namespace
} // namespace Kelvane::Ui
