/*
 * Drives the language definition editors, the panel that holds them, and the language menu and
 * chooser through their real widgets, then checks what comes back out. An editor is built over a
 * definition, style or rule owned by the test and writes the typed values into it on commit(), so
 * that object has to outlive the editor. The panel instead hands out an edited language built from
 * its rows and leaves the language it was given alone; the tests prove this by comparing stored
 * text. The menu turns a set of names into groups by initial, and the chooser fills its popup that
 * way from a name source. Rule positions in the sample language are used as row numbers by the
 * panel tests, so its order matters.
 */
#include <differs/text/view/languages/editor/definitioneditor.h>
#include <differs/text/view/languages/editor/delimiteddefinitioneditor.h>
#include <differs/text/view/languages/editor/extensionsfield.h>
#include <differs/text/view/languages/editor/fieldwords.h>
#include <differs/text/view/languages/editor/keyworddefinitioneditor.h>
#include <differs/text/view/languages/editor/languagechooser.h>
#include <differs/text/view/languages/editor/languagecopier.h>
#include <differs/text/view/languages/editor/languagedefinitionpanel.h>
#include <differs/text/view/languages/editor/languagemenu.h>
#include <differs/text/view/languages/editor/ruleeditor.h>
#include <differs/text/view/languages/editor/ruleentry.h>
#include <differs/text/view/languages/editor/rulestyleeditor.h>
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languageregistry.h>

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/structuredwriter.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/kit/buttonfield.h>
#include <core/ui/kit/labelvaluegridalt.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Helpers get a namespace of their own: test files are compiled several to a unit.
namespace Kelvane::TextView::LanguagePanelTests {
namespace {

// Keeps order, duplicates and empty texts as given: list({"cpp", "h"}) is a list of exactly two
// words, ready to compare with what an editor returns.
QStringList list(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

/// The definition as it would be stored, to compare languages as the user's files would.
QByteArray definitionText(const Language& language)
{
    // Declared before the buffer, which keeps a pointer to it and fills it while the language is
    // written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Core::StructuredWriter writer(buffer, QStringLiteral("test"));
    language.write(writer);
    // The writer is closed before the bytes are returned, so two languages are compared as
    // finished documents.
    writer.close();
    return bytes;
}

// Sends the field a focus-out event directly, so it need not be shown or have the focus. The
// reason matters: the extensions field tidies its text on a Tab but not when a popup takes the
// focus.
void leave(QWidget* field, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent focusOut(QEvent::FocusOut, reason);
    // Delivery is synchronous: the field's handlers have run when this returns, which is why the
    // event can live on the stack and the caller can check the text at once.
    QApplication::sendEvent(field, &focusOut);
}

// A null escape stands for a rule without an escape character, which is what leaving out the last
// argument gives. The rule name "delimited" is fixed here and checked by a panel test.
HighlightRule delimitedRule(RuleKind kind, const QString& start, const QString& end,
                            QChar escape = QChar())
{
    auto definition = std::make_unique<DelimitedDefinition>(kind);
    definition->startSequence = start;
    // Assigned even when empty, so a line comment made with QString() really has an empty end
    // sequence and not one left from the constructor.
    definition->endSequence = end;
    definition->escapeCharacter = escape;
    return HighlightRule(QStringLiteral("delimited"), RuleStyle {10, 20, 30, RuleStyle::ITALIC},
                         std::move(definition));
}

// The rule name "keywords" is relied on by the panel tests, which use it to tell an untouched rule
// from one whose name was edited.
HighlightRule keywordRule(const QStringList& words, bool ignoreCase = false)
{
    auto definition = std::make_unique<KeywordDefinition>();
    definition->words = words;
    definition->ignoreCase = ignoreCase;
    return HighlightRule(QStringLiteral("keywords"), RuleStyle {0, 0, 255, RuleStyle::BOLD},
                         std::move(definition));
}

/// A language of the kinds a real definition has: keywords, a line comment, strings and a
/// block comment.
std::vector<HighlightRule> sampleRules()
{
    // The order is part of the contract with the panel tests: 0 is keywords, 1 the line comment, 2
    // the string with a backslash escape, 3 the block comment without an escape.
    std::vector<HighlightRule> rules;
    rules.push_back(keywordRule({QStringLiteral("if"), QStringLiteral("else")}, true));
    rules.push_back(delimitedRule(RuleKind::EndOfLine, QStringLiteral("//"), QString()));
    rules.push_back(
        delimitedRule(RuleKind::SingleLine, QStringLiteral("\""), QStringLiteral("\""), u'\\'));
    rules.push_back(delimitedRule(RuleKind::MultiLine, QStringLiteral("/*"), QStringLiteral("*/")));
    return rules;
}

// Casting to a reference throws std::bad_cast for a keyword rule, so a rule of the wrong kind
// fails the test instead of being read as something else. The result points into the rule and must
// not outlive it.
const DelimitedDefinition& delimited(const HighlightRule& rule)
{
    return dynamic_cast<const DelimitedDefinition&>(rule.definition());
}

// The counterpart of delimited(), with the same failure on a rule of another kind and the same
// lifetime.
const KeywordDefinition& keywords(const HighlightRule& rule)
{
    return dynamic_cast<const KeywordDefinition&>(rule.definition());
}

// Both functions are run on the same inputs, because the normal form has to be the words joined by
// single blanks. "a\tb\nc" splits into three words and normalises to "a b c"; a text of blanks
// gives no words and an empty normal form.
TEST(FieldWords, SplitsAtBlanksAndDropsEmptyWords)
{
    const struct
    {
        const char* text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"c", {QStringLiteral("c")}},
        {"  if    else  ", {QStringLiteral("if"), QStringLiteral("else")}},
        {"a\tb\nc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldWords::words(QString::fromUtf8(c.text)), c.words);
        EXPECT_EQ(FieldWords::normalised(QString::fromUtf8(c.text)), c.words.join(u' '));
    }
}

TEST(ExtensionsField, LeavingTheFieldNormalisesItsWords)
{
    ExtensionsField field;
    field.textField()->setText(QStringLiteral("   cpp  hpp    h "));
    // The words are in normal form before the field is left, too.
    EXPECT_EQ(field.words(), list({"cpp", "hpp", "h"}));
    // The field's own context menu takes the focus only for a moment.
    leave(field.textField(), Qt::PopupFocusReason);
    // Still the raw text: tidying it while a menu is open would move the text under the user's
    // cursor and selection.
    EXPECT_EQ(field.textField()->text(), QStringLiteral("   cpp  hpp    h "));
    leave(field.textField());
    EXPECT_EQ(field.textField()->text(), QStringLiteral("cpp hpp h"));

    // Words set from code appear in normal form right away, with no need to leave the field.
    field.setWords({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(field.textField()->text(), QStringLiteral("a b"));
    EXPECT_FALSE(field.statusControl()->text().isEmpty());
}

// Leaving the field rewrites what is displayed, while the definition is checked after commit(): "
// while    do  " becomes "while do" on screen and then the two words "while" and "do".
TEST(KeywordDefinitionEditor, WordsNormaliseToSingleBlanks)
{
    KeywordDefinition definition;
    KeywordDefinitionEditor editor(definition, nullptr);
    editor.wordsField()->setPlainText(QStringLiteral("   while    do  "));
    leave(editor.wordsField());
    EXPECT_EQ(editor.wordsField()->toPlainText(), QStringLiteral("while do"));

    editor.ignoreCaseBox()->setChecked(true);
    editor.commit();
    EXPECT_EQ(definition.words, list({"while", "do"}));
    EXPECT_TRUE(definition.ignoreCase);
}

// An end-of-line rule has nothing to end it but the line, so endField() is null and callers must
// test it before use. The stored end sequence still has to survive a commit, since the user was
// never shown it.
TEST(DelimitedDefinitionEditor, EndOfLineShowsNoEndFieldAndKeepsItsEndSequence)
{
    DelimitedDefinition definition(RuleKind::EndOfLine);
    definition.startSequence = QStringLiteral("#");
    definition.endSequence = QStringLiteral("kept");
    DelimitedDefinitionEditor editor(definition, nullptr);
    EXPECT_EQ(editor.endField(), nullptr);
    // Looks at the labels as well, because a missing field with its label left behind would still
    // suggest something to fill in.
    for (QLabel* label : editor.findChildren<QLabel*>())
        EXPECT_NE(label->text(), DelimitedDefinitionEditor::END_LABEL);

    editor.startField()->setText(QStringLiteral("--"));
    editor.commit();
    EXPECT_EQ(definition.startSequence, QStringLiteral("--"));
    EXPECT_EQ(definition.endSequence, QStringLiteral("kept"));
}

// The box and the field decide together: an escape is stored when the box is ticked and the field
// holds a character, and a null character otherwise.
TEST(DelimitedDefinitionEditor, TheEscapeCharacterNeedsTheTickedBoxAndACharacter)
{
    const struct
    {
        const char* name;
        bool ticked;
        const char* field;
        QChar expected;
    } cases[] = {
        {"ticked with a character", true, "\\", u'\\'},
        {"ticked and empty", true, "", QChar()},
        {"not ticked", false, "\\", QChar()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DelimitedDefinition definition(RuleKind::SingleLine);
        // Starting from 'x' makes the two null results meaningful: the old escape has to be
        // cleared, not merely never set.
        definition.escapeCharacter = u'x';
        DelimitedDefinitionEditor editor(definition, nullptr);
        EXPECT_TRUE(editor.escapeBox()->isChecked());
        EXPECT_EQ(editor.escapeField()->text(), QStringLiteral("x"));
        editor.escapeBox()->setChecked(c.ticked);
        EXPECT_EQ(editor.escapeField()->isEnabled(), c.ticked);
        // Setting text from code works on a disabled field too, so in the unticked case the field
        // does hold a backslash and it is the box alone that makes the result null.
        editor.escapeField()->setText(QString::fromUtf8(c.field));
        editor.endField()->setText(QStringLiteral("'"));
        editor.commit();
        EXPECT_EQ(definition.escapeCharacter, c.expected);
        EXPECT_EQ(definition.endSequence, QStringLiteral("'"));
    }
}

// A definition without an escape opens with the box unticked and the field disabled. The length
// limit is what keeps the text within the single QChar the definition can store.
TEST(DelimitedDefinitionEditor, TheEscapeFieldTakesOneCharacter)
{
    DelimitedDefinition definition(RuleKind::MultiLine);
    DelimitedDefinitionEditor editor(definition, nullptr);
    EXPECT_FALSE(editor.escapeBox()->isChecked());
    EXPECT_FALSE(editor.escapeField()->isEnabled());
    EXPECT_EQ(editor.escapeField()->maxLength(), 1);
}

// The flags combine as bits, 1 for bold and 2 for italic, so the four cases cover each
// combination.
TEST(RuleStyleEditor, CommitsTheColourAndTheFlags)
{
    const struct
    {
        bool bold;
        bool italic;
        int flags;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The style starts with the opposite flags, so both boxes have to change something. For
        // flags 1 it starts at 3 - 1 = 2, italic alone, and must end as bold alone.
        RuleStyle style {1, 2, 3, 3 - c.flags};
        RuleStyleEditor editor(style, nullptr);
        EXPECT_EQ(editor.color(), QColor(1, 2, 3));
        EXPECT_EQ(editor.swatch()->color(), QColor(1, 2, 3));
        editor.boldBox()->setChecked(c.bold);
        editor.italicBox()->setChecked(c.italic);
        // The alpha of 7 has nowhere to go: a RuleStyle stores red, green and blue, and the result
        // is compared on those and the flags.
        editor.setColor(QColor(200, 100, 50, 7));
        editor.commit();
        EXPECT_EQ(style, (RuleStyle {200, 100, 50, c.flags}));
    }
}

TEST(RuleStyleEditor, TheSwatchOpensTheColourDialogAtTheCurrentColour)
{
    RuleStyle style {40, 50, 60, 0};
    RuleStyleEditor editor(style, nullptr);
    // The click returns while the dialog is open, so the test can go on to find it among the
    // editor's children and operate it. A dialog that blocked here would hang the test.
    editor.swatch()->button()->click();
    auto* dialog = editor.findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog->currentColor(), QColor(40, 50, 60));
    dialog->setCurrentColor(QColor(9, 8, 7));
    dialog->accept();
    EXPECT_EQ(editor.color(), QColor(9, 8, 7));
    EXPECT_EQ(editor.swatch()->color(), QColor(9, 8, 7));
    // Accepting the dialog changes the editor and its swatch but not yet the style, which keeps
    // its old colour until commit().
    EXPECT_EQ(style, (RuleStyle {40, 50, 60, 0}));
    editor.commit();
    EXPECT_EQ(style, (RuleStyle {9, 8, 7, 0}));
}

// The four changes form a ring, so each kind is left once and entered once, including both
// crossings between keyword and delimited definitions.
TEST(RuleEditor, AKindChangeGivesTheNewKindsDefaultDefinition)
{
    const struct
    {
        RuleKind from;
        RuleKind to;
    } cases[] = {
        {RuleKind::SingleLine, RuleKind::MultiLine},
        {RuleKind::MultiLine, RuleKind::EndOfLine},
        {RuleKind::EndOfLine, RuleKind::Keywords},
        {RuleKind::Keywords, RuleKind::SingleLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Core::enumName(c.from)) + " to "
                     + std::string(Core::enumName(c.to)));
        // The rule starts with content that must not carry over: the word "typed" has to be gone
        // after leaving keywords, and the '!' escape has to be null in a new delimited definition.
        HighlightRule rule = c.from == RuleKind::Keywords
            ? keywordRule({QStringLiteral("typed")})
            : delimitedRule(c.from, QStringLiteral("<<"), QStringLiteral(">>"), u'!');
        RuleEditor editor(rule, nullptr);
        editor.nameField()->setText(QStringLiteral("renamed"));
        // The selector's index is the ordinal of the kind. Setting it goes through the same change
        // signal as a user's choice.
        editor.kindSelector()->setCurrentIndex(Core::enumOrdinal(c.to));
        EXPECT_EQ(editor.kind(), c.to);
        // The rule holds a definition of the new kind at once, before commit(). Anything that kept
        // a reference to the old definition may not use it after a kind change.
        EXPECT_EQ(rule.definition().kind(), c.to);
        editor.commit();
        EXPECT_EQ(rule.name, QStringLiteral("renamed"));
        if (c.to == RuleKind::Keywords) {
            EXPECT_TRUE(keywords(rule).words.isEmpty());
            EXPECT_NE(dynamic_cast<KeywordDefinitionEditor*>(editor.definitionEditor()), nullptr);
        } else {
            EXPECT_EQ(delimited(rule).startSequence, DelimitedDefinition::DEFAULT_START);
            // Holds for an end-of-line rule as well, although its editor has no field to show the
            // end sequence in.
            EXPECT_EQ(delimited(rule).endSequence, DelimitedDefinition::DEFAULT_END);
            EXPECT_TRUE(delimited(rule).escapeCharacter.isNull());
            auto* shown = dynamic_cast<DelimitedDefinitionEditor*>(editor.definitionEditor());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->startField()->text(), DelimitedDefinition::DEFAULT_START);
            EXPECT_EQ(shown->endField() == nullptr, c.to == RuleKind::EndOfLine);
        }
    }
}

// Replacing the definition on a choice that changes nothing would throw away the user's typing, so
// the same editor object must stay in place and still commit the typed "`".
TEST(RuleEditor, ChoosingTheSameKindKeepsWhatWasTyped)
{
    HighlightRule rule
        = delimitedRule(RuleKind::SingleLine, QStringLiteral("'"), QStringLiteral("'"));
    RuleEditor editor(rule, nullptr);
    auto* before = editor.definitionEditor();
    dynamic_cast<DelimitedDefinitionEditor&>(*before).startField()->setText(QStringLiteral("`"));
    // Called directly because a combo box sends no change signal when its current index is set
    // again, so the selector could not bring this case about.
    editor.changeKind(RuleKind::SingleLine);
    EXPECT_EQ(editor.definitionEditor(), before);
    editor.commit();
    EXPECT_EQ(delimited(rule).startSequence, QStringLiteral("`"));
}

// Selector rows and enum ordinals have to agree, since other code converts between them without a
// lookup. The keyword kind has ordinal 0, hence the current index expected for this rule.
TEST(RuleEditor, ListsTheKindsInOrderAndCommitsWhenItGoes)
{
    HighlightRule rule = keywordRule({QStringLiteral("a")});
    auto* editor = new RuleEditor(rule, nullptr);
    ASSERT_EQ(editor->kindSelector()->count(), 4);
    for (const RuleKind kind : Core::enumValues<RuleKind>())
        EXPECT_EQ(editor->kindSelector()->itemText(Core::enumOrdinal(kind)), kindLabel(kind));
    EXPECT_EQ(editor->kindSelector()->currentIndex(), 0);
    editor->nameField()->setText(QStringLiteral("typed"));
    // Deleting the editor must commit the pending name without an explicit commit(). It follows
    // that a rule has to be alive when its editor is destroyed.
    delete editor;
    EXPECT_EQ(rule.name, QStringLiteral("typed"));
}

// Shows a built-in language of four rules and two extensions in a fresh panel before each test.
// Row numbers in the tests follow the order of sampleRules().
class DefinitionPanelTest : public ::testing::Test
{
protected:
    DefinitionPanelTest()
        : builtIn(true, sampleRules(), {QStringLiteral("c"), QStringLiteral("h")})
    {
        panel.setLanguage(builtIn);
    }

    // Looks the editor up on each call, because a kind change puts another one in the row. A row
    // of keywords throws std::bad_cast.
    DelimitedDefinitionEditor& delimitedEditor(int row)
    {
        return dynamic_cast<DelimitedDefinitionEditor&>(*panel.ruleEditor(row)->definitionEditor());
    }

    // Kept beside the panel so that tests can check it is unchanged after editing; declared first,
    // it is also destroyed after the panel.
    Language builtIn;
    LanguageDefinitionPanel panel;
};

TEST_F(DefinitionPanelTest, ShowsOneRowPerRuleInOrder)
{
    ASSERT_EQ(panel.ruleCount(), 4);
    EXPECT_EQ(panel.extensionsField()->textField()->text(), QStringLiteral("c h"));
    for (int row = 0; row < panel.ruleCount(); ++row) {
        SCOPED_TRACE(row);
        // Row and rule share an index counted from 0, while the label the user sees counts from 1.
        EXPECT_EQ(panel.ruleEditor(row)->kind(), builtIn.rules()[size_t(row)].definition().kind());
        EXPECT_EQ(panel.ruleList()->labelAt(row)->text(), QString::number(row + 1));
    }
    EXPECT_EQ(panel.ruleEditor(1)->nameField()->text(), QStringLiteral("delimited"));
}

// Editing a built-in language yields a user's language with the same content. The stored texts are
// equal although the flags differ, so the flag is not part of the stored form and needs its own
// check.
TEST_F(DefinitionPanelTest, TheEditedLanguageOfABuiltInOneIsTheUsers)
{
    const std::shared_ptr<const Language> edited = panel.editedLanguage();
    EXPECT_FALSE(edited->builtIn());
    EXPECT_TRUE(builtIn.builtIn());
    EXPECT_EQ(definitionText(*edited), definitionText(builtIn));
}

TEST_F(DefinitionPanelTest, EditsReachTheEditedLanguageAndNeverTheOriginal)
{
    // Taken before any edit, so that a write into the shown language would show up as a difference
    // in its stored text.
    const QByteArray original = definitionText(builtIn);
    panel.extensionsField()->textField()->setText(QStringLiteral(" cc  hh "));
    panel.ruleEditor(0)->nameField()->setText(QStringLiteral("reserved"));
    delimitedEditor(3).startField()->setText(QStringLiteral("(*"));
    // The kind change must drop the quote this rule started with, while the edit made to row 3
    // just before has to survive it.
    panel.ruleEditor(2)->kindSelector()->setCurrentIndex(Core::enumOrdinal(RuleKind::MultiLine));
    panel.addRule();

    // No commit is called here: asking for the edited language has to collect what is typed in the
    // rows, including the one just added.
    const std::shared_ptr<const Language> edited = panel.editedLanguage();
    EXPECT_EQ(definitionText(builtIn), original);
    EXPECT_EQ(edited->extensions(), list({"cc", "hh"}));
    // Four sample rules and the added one, which comes last at index 4 with the default name, the
    // keyword kind and the default style.
    ASSERT_EQ(edited->rules().size(), 5U);
    EXPECT_EQ(edited->rules()[0].name, QStringLiteral("reserved"));
    EXPECT_EQ(delimited(edited->rules()[3]).startSequence, QStringLiteral("(*"));
    EXPECT_EQ(delimited(edited->rules()[2]).kind(), RuleKind::MultiLine);
    EXPECT_EQ(delimited(edited->rules()[2]).startSequence, DelimitedDefinition::DEFAULT_START);
    const HighlightRule& added = edited->rules()[4];
    EXPECT_EQ(added.name, HighlightRule::DEFAULT_NAME);
    EXPECT_EQ(added.definition().kind(), RuleKind::Keywords);
    EXPECT_EQ(added.style, RuleStyle());
}

// Switching languages discards the rows together with what was typed in them: "dropped" must
// appear neither in the new language nor in the old one.
TEST_F(DefinitionPanelTest, AnotherLanguageReplacesEveryRow)
{
    panel.ruleEditor(0)->nameField()->setText(QStringLiteral("dropped"));
    const Language other(false, {keywordRule({QStringLiteral("x")})}, {QStringLiteral("o")});
    panel.setLanguage(other);
    ASSERT_EQ(panel.ruleCount(), 1);
    EXPECT_EQ(panel.ruleEditor(0)->nameField()->text(), QStringLiteral("keywords"));
    EXPECT_EQ(definitionText(*panel.editedLanguage()), definitionText(other));
    // The row that went wrote only into its own copy.
    EXPECT_EQ(builtIn.rules()[0].name, QStringLiteral("keywords"));
}

// A disabled panel is for reading: its inputs and buttons are off, but the scroller stays enabled
// so a long list of rules can still be looked through.
TEST_F(DefinitionPanelTest, DisablingLeavesTheListScrollable)
{
    panel.setEnabled(false);
    EXPECT_FALSE(panel.isEditable());
    EXPECT_FALSE(panel.extensionsField()->isEnabled());
    EXPECT_FALSE(panel.addRuleButton()->isEnabled());
    EXPECT_FALSE(panel.applyButton()->isEnabled());
    EXPECT_TRUE(panel.ruleScroller()->isEnabled());
    EXPECT_TRUE(panel.ruleScroller()->verticalScrollBar()->isEnabled());
    for (int row = 0; row < panel.ruleCount(); ++row) {
        EXPECT_FALSE(panel.ruleEditor(row)->nameField()->isEnabled());
        EXPECT_FALSE(panel.ruleEditor(row)->kindSelector()->isEnabled());
    }
    // A language shown while disabled comes disabled too.
    panel.setLanguage(builtIn);
    EXPECT_FALSE(panel.ruleEditor(0)->nameField()->isEnabled());

    panel.setEnabled(true);
    EXPECT_TRUE(panel.applyButton()->isEnabled());
    EXPECT_TRUE(panel.ruleEditor(3)->nameField()->isEnabled());
    // The escape field follows its box, not the panel.
    EXPECT_TRUE(delimitedEditor(2).escapeField()->isEnabled());
    // The block comment has no escape character, so its box is unticked and enabling the panel
    // must not switch the field on; the string rule in row 2 has a backslash and gets its field
    // back.
    EXPECT_FALSE(delimitedEditor(3).escapeField()->isEnabled());
}

// Adding a rule must not count as applying: after both clicks the listener has run once and the
// panel has 4 + 1 rows.
TEST_F(DefinitionPanelTest, TheApplyButtonRunsItsListeners)
{
    int applied = 0;
    panel.addApplyListener([&applied] { ++applied; });
    panel.applyButton()->click();
    panel.addRuleButton()->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(panel.ruleCount(), 5);
}

TEST_F(DefinitionPanelTest, AnAddedRuleIsScrolledIntoViewWithItsNameToType)
{
    // Shown in a window too low for every rule, at the top of the list.
    panel.resize(700, 320);
    panel.show();
    // Positions inside the scroller and the keyboard focus mean something once the window is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // QApplication::focusWidget() answers for the active window, so the focus check further down
    // depends on this.
    QApplication::setActiveWindow(&panel);
    // With every rule fitting in the window there would be nothing to scroll and the test would
    // prove nothing, so this stops it early.
    ASSERT_GT(panel.ruleScroller()->verticalScrollBar()->maximum(), 0);
    ASSERT_EQ(panel.ruleScroller()->verticalScrollBar()->value(), 0);

    panel.addRuleButton()->click();
    RuleEditor* added = panel.ruleEditor(panel.ruleCount() - 1);
    // As soon as the click is done, not only once queued events have run.
    EXPECT_TRUE(added->isVisible());
    QWidget* viewport = panel.ruleScroller()->viewport();
    // The row's rectangle in the viewport's coordinates. The whole row has to lie inside, so one
    // that is half scrolled into view fails.
    const QRect shown(added->mapTo(viewport, QPoint(0, 0)), added->size());
    EXPECT_TRUE(viewport->rect().contains(shown))
        << shown.y() << "+" << shown.height() << " in " << viewport->height();
    EXPECT_EQ(QApplication::focusWidget(), added->nameField());
    // The default name is selected, so the first key typed replaces it.
    EXPECT_EQ(added->nameField()->selectedText(), HighlightRule::DEFAULT_NAME);
}

// The copy keeps the built-in flag, unlike the panel's edited language. The definitions must be at
// different addresses, or an edit of the copy would reach the original.
TEST(LanguageCopier, CopiesTheDefinitionAndTheBuiltInFlag)
{
    for (const bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn);
        const Language original(builtIn, sampleRules(), {QStringLiteral("x")});
        const std::unique_ptr<Language> copy = LanguageCopier::copy(original);
        EXPECT_EQ(copy->builtIn(), builtIn);
        EXPECT_EQ(definitionText(*copy), definitionText(original));
        EXPECT_NE(&copy->rules()[0].definition(), &original.rules()[0].definition());
    }
}

// Flattens the menu into one text per item so that a whole menu can be compared at once: a submenu
// A with two names becomes "A > Abd,abc". It goes one level deep.
std::vector<QString> texts(const std::vector<std::unique_ptr<Link::MenuModel>>& items)
{
    std::vector<QString> result;
    for (const auto& item : items) {
        QString text = QString::fromStdU16String(item->text());
        if (item->hasChildren()) {
            QStringList children;
            for (const Link::MenuModel* child : item->children())
                children.append(QString::fromStdU16String(child->text()));
            text += QStringLiteral(" > ") + children.join(u',');
        }
        result.push_back(text);
    }
    return result;
}

// Groups are ordered by their upper-case initial, so "c" stands between "Ada" and "Java"; inside a
// group plain character order applies, so "Abd" precedes "abc". A letter or digit with a single
// name shows the name itself, whereas names starting with a mark go under "#" at the end, even a
// lone one.
TEST(LanguageMenu, GroupsNamesByTheirInitialInUpperCase)
{
    const struct
    {
        const char* name;
        std::vector<const char*> names;
        std::vector<const char*> items;
    } cases[] = {
        {"distinct initials give a flat menu", {"Java", "c", "Ada"}, {"Ada", "c", "Java"}},
        {"one initial in two cases shares a submenu", {"abc", "Abd", "Z"}, {"A > Abd,abc", "Z"}},
        {"digits come before letters", {"R", "4th", "3d"}, {"3d", "4th", "R"}},
        {"marks share the last submenu",
         {"_x", "C", "+y", "Plain Text"},
         {"C", "Plain Text", "# > +y,_x"}},
        {"a single marked name is still under its key", {"_x", "Ada"}, {"Ada", "# > _x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageMenu menu;
        for (const char* name : c.names)
            menu.add(QString::fromUtf8(name));
        std::vector<QString> expected;
        for (const char* item : c.items)
            expected.push_back(QString::fromUtf8(item));
        EXPECT_EQ(texts(menu.items()), expected);
    }
}

TEST(LanguageMenu, RefusesNamesItCannotShowOnce)
{
    LanguageMenu menu;
    EXPECT_THROW(menu.add(QString()), Core::IllegalArgument);
    menu.add(QStringLiteral("Ada"));
    // Caught by hand because the message matters too: it has to quote the name that was refused.
    try {
        menu.add(QStringLiteral("Ada"));
        ADD_FAILURE() << "a second Ada was taken";
    } catch (const Core::IllegalArgument& failure) {
        EXPECT_NE(std::string(failure.what()).find("'Ada'"), std::string::npos);
    }
    EXPECT_THROW(menu.add(QStringLiteral("a,b")), Core::IllegalArgument);
    EXPECT_THROW(menu.add(QStringLiteral("*b")), Core::IllegalArgument);
    // The one group is that of "Ada": a refused name leaves no empty group behind.
    EXPECT_EQ(menu.groups().size(), 1U);
}

// Searches the direct entries of this menu, not its submenus, for exactly this text. Null means
// there is none, so callers check before using the result.
QAction* findEntry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The chooser neither trims nor checks the name against the offered ones: the source here is
// empty, yet a name with a leading blank and an empty one both come back unchanged.
TEST(LanguageChooser, ReturnsExactlyTheNameThatWasSet)
{
    LanguageChooser chooser([] { return QStringList(); });
    EXPECT_EQ(chooser.name(), LanguageStore::DEFAULT_LANGUAGE_NAME);
    for (const QString& name :
         {QStringLiteral(" leading blank"), QStringLiteral("C++"), QString()}) {
        chooser.setName(name);
        EXPECT_EQ(chooser.name(), name);
    }
}

TEST(LanguageChooser, PressingTheButtonOpensTheMenuUnderIt)
{
    // Counts calls of the name source, which must be asked once for an opening of the menu.
    int asked = 0;
    LanguageChooser chooser([&asked] {
        ++asked;
        return list({"Plain Text", "Perl", "Go"});
    });
    chooser.resize(300, 40);
    chooser.show();
    chooser.button()->click();
    QMenu* menu = chooser.menuRenderer().menu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(asked, 1);
    // The menu's top left corner sits at the button's bottom left, in screen coordinates.
    EXPECT_EQ(menu->pos(), chooser.button()->mapToGlobal(QPoint(0, chooser.button()->height())));
    // Three names give two entries, because "Plain Text" and "Perl" share the submenu P and "Go"
    // stands alone.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Go"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("P"));
    // An open popup would otherwise stay in front of whatever runs next.
    menu->hide();
}

TEST(LanguageChooser, AUserFileWithAMarkAppearsUnderItsKey)
{
    QTemporaryDir userFolder;
    ASSERT_TRUE(userFolder.isValid());
    {
        // The inner block closes the file, and so flushes it, before the registry looks at the
        // folder. The language gets its name "_x" from the file name.
        QFile file(
            userFolder.filePath(QStringLiteral("_x.") + LanguageStore::DEFINITION_EXTENSION));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(definitionText(Language(false, {}, {QStringLiteral("xx")})));
    }
    LanguageRegistry registry(userFolder.path());
    LanguageChooser chooser(registry);
    QStringList chosen;
    chooser.addSelectionListener([&chosen](const QString& name) { chosen.append(name); });

    // Fills the menu without showing it, which is enough to inspect and trigger its entries.
    chooser.menuRenderer().rebuildMenu();
    QMenu* menu = chooser.menuRenderer().menu();
    ASSERT_NE(menu, nullptr);
    QAction* last = menu->actions().last();
    ASSERT_NE(last->menu(), nullptr);
    EXPECT_EQ(last->text(), LanguageMenu::OTHER_KEY);
    QAction* entry = findEntry(*last->menu(), QStringLiteral("_x"));
    ASSERT_NE(entry, nullptr);
    // The built-in languages are there too, grouped by initial.
    QAction* groupC = findEntry(*menu, QStringLiteral("C"));
    ASSERT_NE(groupC, nullptr);
    ASSERT_NE(groupC->menu(), nullptr);
    EXPECT_NE(findEntry(*groupC->menu(), QStringLiteral("C++")), nullptr);

    // Triggering the entry sets the chooser's name and tells the listener once, with the same
    // name.
    entry->trigger();
    EXPECT_EQ(chooser.name(), QStringLiteral("_x"));
    EXPECT_EQ(chosen, QStringList({QStringLiteral("_x")}));
}

TEST(LanguageChooser, FailuresOfTheNamesAreReportedAndTheRestStaysOffered)
{
    QStringList reported;
    // The hook is global and writes into a local list, so it has to be taken out again before the
    // list goes.
    Core::ProblemHook::install([&reported](std::exception_ptr failure) {
        try {
            // An exception_ptr gives no access to its exception, so it is thrown again to read the
            // message.
            std::rethrow_exception(failure);
        } catch (const std::exception& problem) {
            reported.append(QString::fromUtf8(problem.what()));
        }
    });
    LanguageChooser chooser([] {
        // The empty name and the second "Go" are refused one by one, giving two reports, and the
        // first "Go" stays in the menu.
        return QStringList({QStringLiteral("Go"), QString(), QStringLiteral("Go")});
    });
    chooser.menuRenderer().rebuildMenu();
    EXPECT_EQ(reported.size(), 2);
    ASSERT_EQ(chooser.menuRenderer().menu()->actions().size(), 1);
    EXPECT_EQ(chooser.menuRenderer().menu()->actions().first()->text(), QStringLiteral("Go"));

    // Here the source itself fails. The rebuild must report that and leave an empty menu instead
    // of letting the exception out.
    LanguageChooser failing(
        []() -> QStringList { throw Core::CoreFailure(QStringLiteral("no languages today")); });
    failing.menuRenderer().rebuildMenu();
    Core::ProblemHook::install({});
    // The list still holds the two earlier reports, so the failing source adds exactly the third.
    ASSERT_EQ(reported.size(), 3);
    EXPECT_EQ(reported.last(), QStringLiteral("no languages today"));
    EXPECT_TRUE(failing.menuRenderer().menu()->actions().isEmpty());
}

} // namespace
} // namespace Kelvane::TextView::LanguagePanelTests
