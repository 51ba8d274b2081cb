/*
 * Drives the setting editors through their widgets and checks both ends: what a control shows and
 * what arrives in the settings table. Tests on the fixture add editors to a SettingsForm, act on
 * the controls by clicks, key presses or signals emitted by hand, and read the table; in the other
 * direction they change the table and refresh. The tests for scale positions, refused ranges and
 * form teardown build their own objects instead. Several cases check that merely showing a value,
 * even an unreadable one, writes nothing back.
 */
#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/editors/choicesettingeditor.h>
#include <core/settings/editors/colorsettingeditor.h>
#include <core/settings/editors/compositesettingeditor.h>
#include <core/settings/editors/fieldsettingeditor.h>
#include <core/settings/editors/fontsettingeditor.h>
#include <core/settings/editors/notesettingeditor.h>
#include <core/settings/editors/numbersettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/editors/suggestionsettingeditor.h>
#include <core/settings/editors/textsettingeditor.h>
#include <core/settings/editors/valuefieldsettingeditor.h>

#include "testsettings.h"

#include <core/services/failures/failures.h>
#include <core/settings/settings/fontsettingvalue.h>
#include <core/ui/kit/buttonfield.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kelvane::SettingsUi {
namespace {

using Testing::TestChoice;
using Testing::TestSettings;

const QString s_number = QStringLiteral("number");

/// A value whose current choice is not among the choices its editor lists: what a settings
/// file of another version gives.
class ForeignChoiceValue final : public Settings::SettingValue
{
public:
    QVariant get() const override { return QVariant::fromValue(current); }
    void set(const QVariant& value) override
    {
        current = value.value<const Settings::ChoiceSource*>();
        ++sets;
    }
    // Not owned. The tests point it at static choices, which outlive the editor.
    const Settings::ChoiceSource* current = nullptr;
    // Counts writes, because current alone would not reveal an editor that writes the same choice
    // back while showing it.
    int sets = 0;
};

class EditorsTest : public ::testing::Test
{
protected:
    // Builds the editor in place and hands it to the form. The downcast holds because addEditor
    // returns the very object it was given; the pointer stays valid as long as the form.
    template<typename Editor, typename... Args>
    Editor* add(Args&&... args)
    {
        return static_cast<Editor*>(
            form.addEditor(std::make_unique<Editor>(std::forward<Args>(args)...)));
    }

    // The tests rely on its starting values: the flag is off, the text is "plain", the colour is
    // black and the font is Serif at 12.
    TestSettings settings;
    QWidget window;
    // Declared after window so that it is destroyed first and leaves its parent. In the other
    // order the window would delete this member as its child, and it would then be destroyed a
    // second time. The editors inside also go before the settings they write to.
    SettingsForm form {&window};
};

// One row holds two separate checks: position must show shownAtPosition, and value must map to
// positionOfValue. The two need not describe the same point: "Log333" moves the scale to 0, which
// shows "1.00", but asks for the position of 10.
struct PositionCase
{
    // Becomes part of the gtest test name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    NumberEditorStyle style;
    double minimum;
    double maximum;
    int decimals;
    int position;
    const char* shownAtPosition;
    double value;
    int positionOfValue;
};

class NumberPositionTest : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(NumberPositionTest, PositionsAndValuesMapBothWays)
{
    const PositionCase& c = GetParam();
    TestSettings settings;
    QWidget parent;
    NumberSettingEditor editor(settings.factory().newDoubleSetting(s_number), c.decimals, c.minimum,
                               c.maximum, QString(), QString(), c.style);
    editor.createControl(&parent);
    // Moving the scale has to do two things at once: update the field's text and store the number.
    // The next two checks look at one each.
    editor.scale()->setValue(c.position);
    EXPECT_EQ(editor.field()->text(), QString::fromUtf8(c.shownAtPosition));
    // Compared as formatted text, since a position may stand for a number with no short decimal
    // form: 500 on the logarithmic range 1 to 1000 is the square root of 1000, 31.6227..., shown
    // as "31.62".
    EXPECT_EQ(editor.format(settings.table().getDouble(s_number)),
              QString::fromUtf8(c.shownAtPosition));
    EXPECT_EQ(editor.valueToPosition(c.value), c.positionOfValue);
}

// Positions run from 0 to 1000. On the linear range 0 to 10, position 250 is 10 * 250 / 1000 =
// 2.5. On the logarithmic range 1 to 1000, the value 10 lies one third of the way, since log 10 /
// log 1000 = 1/3, hence 333. Values outside the range, including infinity, stop at the nearest
// end, and a value that is not a number goes to 0.
INSTANTIATE_TEST_SUITE_P(
    Edges, NumberPositionTest,
    ::testing::Values(
        PositionCase {"Linear250", NumberEditorStyle::LINEAR, 0, 10, 2, 250, "2.50", 2.5, 250},
        PositionCase {"Linear999", NumberEditorStyle::LINEAR, 0, 10, 2, 999, "9.99", 9.99, 999},
        PositionCase {"LinearEnds", NumberEditorStyle::LINEAR, 0, 10, 0, 1000, "10", 0, 0},
        PositionCase {"Log333", NumberEditorStyle::LOGARITHMIC, 1, 1000, 2, 0, "1.00", 10, 333},
        PositionCase {"Log500", NumberEditorStyle::LOGARITHMIC, 1, 1000, 2, 500, "31.62", 1000,
                      1000},
        PositionCase {"LinearAbove", NumberEditorStyle::LINEAR, 0, 10, 1, 100, "1.0", 1e300, 1000},
        PositionCase {"LinearBelow", NumberEditorStyle::LINEAR, 0, 10, 1, 100, "1.0", -1e300, 0},
        PositionCase {"LogNotPositive", NumberEditorStyle::LOGARITHMIC, 1, 1000, 1, 0, "1.0", -5,
                      0},
        PositionCase {"Infinite", NumberEditorStyle::LINEAR, 0, 10, 1, 0, "0.0",
                      std::numeric_limits<double>::infinity(), 1000},
        PositionCase {"NotANumber", NumberEditorStyle::LINEAR, 0, 10, 1, 0, "0.0",
                      std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Typing is taken over on Enter. The number is stored as typed, neither rounded to the shown
// decimals nor limited to the range; only the scale stops at its ends.
TEST_F(EditorsTest, NumberEnterStoresTheTypedNumberAndIgnoresLetters)
{
    auto* editor = add<NumberSettingEditor>(settings.factory().newDoubleSetting(s_number), 1, 0.0,
                                            10.0, QStringLiteral("Width"), QStringLiteral("px"),
                                            NumberEditorStyle::LINEAR);
    struct Case
    {
        const char* typed;
        double stored;
        const char* shown;
        int position;
    };
    // The rows run in order against one editor, so a refused text must bring back the result of
    // the row before it: "abc" and "" leave 4.25, and "inf" leaves 20. The value 4.25 shows as
    // "4.3" with one decimal but keeps position 425. The value 20 lies above the maximum of 10, so
    // the scale stands at 1000 while the field still shows "20.0".
    const Case cases[] = {
        {"4.25", 4.25, "4.3", 425}, {"abc", 4.25, "4.3", 425}, {"", 4.25, "4.3", 425},
        {" 20 ", 20, "20.0", 1000}, {"inf", 20, "20.0", 1000}, {"-3", -3, "-3.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->field()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(editor->field(), Qt::Key_Return);
        // Exact comparison works here because 4.25, 20 and -3 have exact binary forms.
        EXPECT_EQ(settings.table().getDouble(s_number), c.stored);
        EXPECT_EQ(editor->field()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(editor->scale()->value(), c.position);
    }
}

TEST(NumberSettingEditorTest, RangesWithoutPositionsAreRefused)
{
    struct Case
    {
        NumberEditorStyle style;
        double minimum;
        double maximum;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A logarithmic range needs a minimum above zero, since zero and negative numbers have no
    // logarithm. A range of no width, such as 5 to 5, would divide by zero when a value is turned
    // into a position. Bounds that are not a number need their own rows because comparisons like
    // minimum >= maximum are false for them.
    const Case cases[] = {
        {NumberEditorStyle::LOGARITHMIC, 0, 10}, {NumberEditorStyle::LOGARITHMIC, -1, 10},
        {NumberEditorStyle::LINEAR, 5, 5},       {NumberEditorStyle::LINEAR, 6, 5},
        {NumberEditorStyle::LINEAR, nan, 5},     {NumberEditorStyle::LINEAR, 0, nan},
    };
    TestSettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        EXPECT_THROW(NumberSettingEditor(settings.factory().newDoubleSetting(s_number), 1,
                                         c.minimum, c.maximum, QString(), QString(), c.style),
                     Core::IllegalArgument);
    }
}

TEST_F(EditorsTest, CheckBoxStoresItsState)
{
    auto* editor = add<CheckSettingEditor>(
        settings.factory().newFlagSetting(QStringLiteral("flag")), QStringLiteral("Flag"));
    EXPECT_FALSE(editor->box()->isChecked());
    editor->box()->click();
    EXPECT_TRUE(settings.table().getBoolean(QStringLiteral("flag")));
    // The table is changed without going through the box, so the last check shows that refreshAll
    // reads the value again.
    settings.table().setValue(QStringLiteral("flag"), false);
    form.refreshAll();
    EXPECT_FALSE(editor->box()->isChecked());
}

TEST_F(EditorsTest, ColorShowsTheStoredColorAndStoresTheChosenOne)
{
    window.show();
    auto* editor = add<ColorSettingEditor>(
        settings.factory().newStringSetting(QStringLiteral("color")), QStringLiteral("Colour"));
    EXPECT_EQ(editor->color(), QColor(Qt::black));
    EXPECT_EQ(editor->button()->color(), QColor(Qt::black));
    EXPECT_EQ(editor->button()->alpha(), 255);
    EXPECT_EQ(editor->button()->inset(), ColorSettingEditor::INSET);

    editor->button()->button()->click();
    // click() has already returned although the dialog is still open, so the editor must open it
    // without blocking. A blocking dialog would stop the test before it reached accept().
    auto* dialog = window.findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::black));
    dialog->setCurrentColor(Qt::white);
    dialog->accept();
    EXPECT_EQ(settings.table().getString(QStringLiteral("color")), QStringLiteral("255 255 255"));
    EXPECT_EQ(editor->button()->color(), QColor(Qt::white));

    editor->button()->button()->click();
    // Looked up again rather than reusing the old pointer, because the accepted dialog need not
    // exist any more.
    dialog = window.findChild<QColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(Qt::red);
    // Red was already the dialog's current colour, so this shows that a colour is stored on
    // accepting and not while the user is still choosing.
    dialog->reject();
    EXPECT_EQ(settings.table().getString(QStringLiteral("color")), QStringLiteral("255 255 255"));
}

TEST_F(EditorsTest, ColorTextsThatAreNotThreeNumbersShowNoColorAndStay)
{
    auto* editor = add<ColorSettingEditor>(
        settings.factory().newStringSetting(QStringLiteral("color")), QStringLiteral("Colour"));
    // Covers too few and too many parts, numbers outside 0 to 255, letters, an empty text and a
    // hexadecimal number. The editor shows an invalid colour for these, and the stored text must
    // survive the refresh unchanged.
    for (const char* text : {"1 2", "1 2 3 4", "300 0 0", "-1 0 0", "a b c", "", "0x10 0 0"}) {
        SCOPED_TRACE(text);
        settings.table().setValue(QStringLiteral("color"), QString::fromUtf8(text));
        editor->refresh();
        EXPECT_FALSE(editor->color().isValid());
        EXPECT_EQ(settings.table().getString(QStringLiteral("color")), QString::fromUtf8(text));
    }
    // Extra spaces around and between the numbers are accepted, so this text still reads as 255,
    // 128 and 0.
    settings.table().setValue(QStringLiteral("color"), QStringLiteral(" 255  128 0 "));
    editor->refresh();
    EXPECT_EQ(editor->color(), QColor(255, 128, 0));
}

TEST_F(EditorsTest, FontShowsTheStoredFontAndStoresTheChosenOne)
{
    window.show();
    // One value over two settings: the font's name is kept as a string and its height as an
    // integer. Accepting the dialog with a size of 17 therefore has to arrive in fontHeight.
    auto value = std::make_unique<Settings::FontSettingValue>(
        settings.factory().newStringSetting(QStringLiteral("fontName")),
        settings.factory().newIntSetting(QStringLiteral("fontHeight")));
    auto* editor = add<FontSettingEditor>(std::move(value), QStringLiteral("Sample"));
    EXPECT_EQ(editor->sample()->font().family(), QStringLiteral("Serif"));
    EXPECT_EQ(editor->sample()->font().pointSize(), 12);

    editor->button()->click();
    auto* dialog = window.findChild<QFontDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentFont(QFont(QStringLiteral("Monospace"), 17));
    dialog->accept();
    EXPECT_EQ(settings.table().getInt(QStringLiteral("fontHeight")), 17);
    EXPECT_EQ(editor->sample()->font().pointSize(), 17);
}

TEST_F(EditorsTest, ChoiceEditorsOverAnUnknownValueShowNoSelectionUntilAPick)
{
    // Static because the choice list holds pointers to these objects, while the form with its
    // editors belongs to the fixture and is destroyed after the test body has ended. Plain locals
    // would be gone by then.
    static const TestChoice first("First", "a");
    static const TestChoice second("Second", "b");
    static const TestChoice other("Other", "z");
    const Settings::ChoiceList choices {&first, &second};

    auto foreign = std::make_unique<ForeignChoiceValue>();
    foreign->current = &other;
    // Kept to watch the value after it has been moved away. It stays valid because the editor owns
    // the value and the form owns the editor.
    ForeignChoiceValue* listValue = foreign.get();
    ChoiceSettingEditor* list = nullptr;
    ASSERT_NO_THROW(list = add<ChoiceSettingEditor>(std::move(foreign), choices));
    EXPECT_EQ(list->list()->currentIndex(), -1);
    EXPECT_EQ(list->list()->count(), 2);

    auto radios = std::make_unique<ForeignChoiceValue>();
    radios->current = &other;
    ForeignChoiceValue* radioValue = radios.get();
    TextSettingEditor* text = nullptr;
    ASSERT_NO_THROW(text
                    = add<TextSettingEditor>(std::move(radios), choices, QStringLiteral("Mode")));
    for (QRadioButton* button : text->buttons())
        EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(text->buttons()[1]->toolTip(), QStringLiteral("Second tip"));
    ASSERT_NO_THROW(form.refreshAll());
    // The counters can only grow, so a sum of zero means that neither building nor refreshing
    // wrote to either value.
    EXPECT_EQ(listValue->sets + radioValue->sets, 0);
    EXPECT_EQ(listValue->current, &other);

    list->list()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal a user's pick gives, so the test emits
    // it by hand after moving the index.
    Q_EMIT list->list()->activated(1);
    EXPECT_EQ(listValue->current, &second);
    EXPECT_EQ(list->list()->currentIndex(), 1);
    // click() acts like a user's click and so reaches the editor, which setChecked would not do
    // for a handler on clicked signals.
    text->buttons()[0]->click();
    EXPECT_EQ(radioValue->current, &first);
    EXPECT_TRUE(text->buttons()[0]->isChecked());
    EXPECT_FALSE(text->buttons()[1]->isChecked());
}

TEST_F(EditorsTest, ChoiceEditorsOverDescriptorsSelectTheStoredChoice)
{
    static const TestChoice first("First", "a");
    static const TestChoice second("Second", "b");
    const Settings::ChoiceList choices {&first, &second};
    const QString key = QStringLiteral("choice");
    // Both editors work on the same key through separate values, so a pick in one can be followed
    // into the other. The stored choice at the start is "b", the second of the list, hence index
    // 1.
    auto* list
        = add<ChoiceSettingEditor>(settings.factory().newChoiceSetting(key, choices), choices);
    auto* text = add<TextSettingEditor>(settings.factory().newChoiceSetting(key, choices), choices,
                                        QStringLiteral("Mode"));
    EXPECT_EQ(list->list()->currentIndex(), 1);
    EXPECT_TRUE(text->buttons()[1]->isChecked());

    // A text of another version shows no selection and stays until a pick.
    settings.table().setValue(key, QStringLiteral("from-elsewhere"));
    ASSERT_NO_THROW(form.refreshAll());
    EXPECT_EQ(list->list()->currentIndex(), -1);
    EXPECT_FALSE(text->buttons()[0]->isChecked() || text->buttons()[1]->isChecked());
    EXPECT_EQ(settings.table().getString(key), QStringLiteral("from-elsewhere"));

    text->buttons()[0]->click();
    EXPECT_EQ(settings.table().getString(key), QStringLiteral("a"));
    // The pick was made in the radio buttons. Refreshing brings the list to the same stored
    // choice, "a" at index 0.
    form.refreshAll();
    EXPECT_EQ(list->list()->currentIndex(), 0);
}

TEST_F(EditorsTest, FieldStoresEveryEditAndCompositeTidiesWhenLeft)
{
    const QString key = QStringLiteral("text");
    auto* field
        = add<FieldSettingEditor>(settings.factory().newStringSetting(key), QStringLiteral("Text"));
    EXPECT_EQ(field->field()->text(), QStringLiteral("plain"));
    // The field shows a value from its start; the user goes to its end to add to it.
    EXPECT_EQ(field->field()->cursorPosition(), 0);
    QTest::keyClick(field->field(), Qt::Key_End);
    // There is no Enter and no change of focus here: the typed letters alone must turn "plain"
    // into "plainer" in the table.
    QTest::keyClicks(field->field(), QStringLiteral("er"));
    EXPECT_EQ(settings.table().getString(key), QStringLiteral("plainer"));

    auto* words = add<CompositeSettingEditor>(settings.factory().newStringSetting(key),
                                              QStringLiteral("Words"));
    struct Case
    {
        const char* typed;
        const char* tidied;
    };
    // Commas, semicolons and spaces all separate words, empty pieces are dropped and the rest is
    // joined by one space. In "alpha, ,beta" the piece between the commas is blank, which leaves
    // "alpha beta"; " , " holds no word at all and becomes an empty text.
    const Case cases[]
        = {{"alpha, ,beta", "alpha beta"}, {"  one;two  ,three ", "one two three"}, {" , ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        words->field()->setText(QString::fromUtf8(c.typed));
        // setText does not emit editingFinished, so leaving the field is imitated by hand. The
        // tidied text must then appear in the field as well as in the table.
        Q_EMIT words->field()->editingFinished();
        EXPECT_EQ(words->field()->text(), QString::fromUtf8(c.tidied));
        EXPECT_EQ(settings.table().getString(key), QString::fromUtf8(c.tidied));
    }
}

TEST_F(EditorsTest, ListFieldsStayReadableBesideLongLabelsInANarrowForm)
{
    const QString key = QStringLiteral("text");
    const QString label = QStringLiteral(
        "Ignore differences in these parameters, written one after the other (comma-separated):");
    auto* field = add<FieldSettingEditor>(settings.factory().newStringSetting(key), label);
    auto* words = add<CompositeSettingEditor>(settings.factory().newStringSetting(key), label);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(&form);
    window.resize(300, 200);
    window.show();
    // Lets the pending show and layout events run; before that the fields would not have their
    // final widths.
    QCoreApplication::processEvents();
    for (const QLineEdit* edit : {field->field(), words->field()}) {
        // The limit is the width of twenty letters in the field's own font, so it follows the
        // platform's font instead of a fixed number of pixels. With a window of 300 pixels, the
        // long label must give way to the field.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QString(20, u'x')));
    }
}

TEST_F(EditorsTest, SuggestionsAreOfferedAndAPickIsStored)
{
    const QString key = QStringLiteral("text");
    auto* editor = add<SuggestionSettingEditor>(
        settings.factory().newStringSetting(key),
        [] {
            return QStringList {QStringLiteral("plain"), QStringLiteral("fancy")};
        },
        QStringLiteral("Style"));
    EXPECT_EQ(editor->dropDown()->count(), 2);
    EXPECT_EQ(editor->dropDown()->currentIndex(), 0);
    // Has to come before the signal: the editor's handler ignores the emitted index and reads the
    // current text, so activated(1) alone would store "plain" again.
    editor->dropDown()->setCurrentIndex(1);
    Q_EMIT editor->dropDown()->activated(1);
    EXPECT_EQ(settings.table().getString(key), QStringLiteral("fancy"));
    settings.table().setValue(key, QStringLiteral("other"));
    editor->refresh();
    // "other" is not among the suggestions, so no item is selected, yet the edit field must still
    // show it.
    EXPECT_EQ(editor->dropDown()->currentIndex(), -1);
    EXPECT_EQ(editor->dropDown()->currentText(), QStringLiteral("other"));
}

TEST_F(EditorsTest, ValueFieldShowsTheValueReadOnlyAndNoteShowsItsText)
{
    auto* value = add<ValueFieldSettingEditor>(
        settings.factory().newIntSetting(QStringLiteral("fontHeight")), QStringLiteral("Height"));
    EXPECT_EQ(value->field()->text(), QStringLiteral("12"));
    EXPECT_TRUE(value->field()->isReadOnly());
    auto* note = add<NoteSettingEditor>(QStringLiteral("A note."));
    EXPECT_EQ(note->label()->text(), QStringLiteral("A note."));
    EXPECT_TRUE(note->label()->wordWrap());
    // A note has nothing to edit but still has a value object, so value() can be called on it;
    // what it gives is an invalid QVariant.
    EXPECT_FALSE(note->value().get().isValid());
}

TEST_F(EditorsTest, EditorsAfterBeginGroupLandInTheGroup)
{
    auto* before = add<CheckSettingEditor>(
        settings.factory().newFlagSetting(QStringLiteral("flag")), QStringLiteral("Before"));
    QGroupBox* group = form.beginGroup(QStringLiteral("Group"));
    EXPECT_EQ(form.currentParent(), group);
    auto* first = add<FieldSettingEditor>(
        settings.factory().newStringSetting(QStringLiteral("text")), QStringLiteral("First"));
    auto* second = add<CheckSettingEditor>(
        settings.factory().newFlagSetting(QStringLiteral("flag")), QStringLiteral("Second"));
    auto* later = add<ColorSettingEditor>(
        settings.factory().newStringSetting(QStringLiteral("color")), QStringLiteral("Later"));
    EXPECT_EQ(before->box()->parentWidget(), &form);
    EXPECT_EQ(group->parentWidget(), &form);
    // A field sits in a row widget together with its label, so the group is two levels up. A check
    // box is its own row and has the group as its direct parent.
    EXPECT_EQ(first->field()->parentWidget()->parentWidget(), group);
    EXPECT_EQ(second->box()->parentWidget(), group);
    EXPECT_EQ(later->button()->button()->parentWidget()->parentWidget(), group);
    // The group itself is not an editor and does not count, while the editor added before it does.
    EXPECT_EQ(form.editors().size(), 4U);
}

TEST_F(EditorsTest, SetAllEnabledReachesEveryControl)
{
    static const TestChoice first("First", "a");
    const Settings::ChoiceList choices {&first};
    auto* number = add<NumberSettingEditor>(settings.factory().newDoubleSetting(s_number), 1, 0.0,
                                            10.0, QString(), QString(), NumberEditorStyle::LINEAR);
    auto* color = add<ColorSettingEditor>(
        settings.factory().newStringSetting(QStringLiteral("color")), QStringLiteral("Colour"));
    auto* text = add<TextSettingEditor>(
        settings.factory().newChoiceSetting(QStringLiteral("choice"), choices), choices,
        QStringLiteral("Mode"));
    form.setAllEnabled(false);
    EXPECT_FALSE(number->scale()->isEnabled());
    EXPECT_FALSE(number->field()->isEnabled());
    EXPECT_FALSE(color->button()->isEnabled());
    // isEnabled() is also false when a parent widget is disabled, so this holds whether the editor
    // disables the button or the box around it.
    EXPECT_FALSE(text->buttons()[0]->isEnabled());
    form.setAllEnabled(true);
    EXPECT_TRUE(number->scale()->isEnabled());
    EXPECT_TRUE(text->buttons()[0]->isEnabled());
}

} // namespace
} // namespace Kelvane::SettingsUi

namespace Kelvane::SettingsUi {
namespace {

TEST(SettingsFormTest, AFormGoesWithTheFocusInAFieldAndNothingIsStoredOnTheWay)
{
    TestSettings settings;
    const QString key = QStringLiteral("text");
    settings.table().setValue(key, QStringLiteral("kept"));
    auto window = std::make_unique<QWidget>();
    // Created with new and not held by the test, because the window is its parent and deletes it.
    auto* form = new SettingsForm(window.get());
    auto* words = static_cast<CompositeSettingEditor*>(
        form->addEditor(std::make_unique<CompositeSettingEditor>(
            settings.factory().newStringSetting(key), QStringLiteral("Words"))));
    window->show();
    words->field()->setFocus();
    words->field()->setText(QStringLiteral("typed, not left"));
    // Deletes the window, and the form with it, while the field has the focus and holds text that
    // was never confirmed. If the field reported the end of editing on the way, the tidied text
    // "typed not left" would replace "kept".
    window.reset();
    EXPECT_EQ(settings.table().getString(key), QStringLiteral("kept"));
}

} // namespace
} // namespace Kelvane::SettingsUi
