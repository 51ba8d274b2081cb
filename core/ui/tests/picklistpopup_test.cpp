/*
 * Checks the list of candidates that opens below a text field and narrows as the user types.
 * PickMatcher decides which candidates fit the filter, PickListPopup shows them and handles the
 * keys, clicks and focus of the field, and CommaListPickPopup does the same for the last item of a
 * comma-separated text. The fixtures build a real window with a field and a button, because
 * showing and closing depend on focus and activation. A popup is made with makePopup() or
 * makeCommaPopup() before anything else is used, and a SelectionCounter records the events it
 * raises.
 */
#include "uitestsupport.h"

#include <core/services/collections/simplelabelprovider.h>
#include <core/ui/actions/commalistpickpopup.h>
#include <core/ui/actions/picklistpopup.h>
#include <core/ui/actions/pickmatcher.h>

#include <tests/support/qtprinters.h>

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

TEST(PickMatcher, MatchesByModeIgnoringCase)
{
    struct Case
    {
        MatchMode mode;
        const char16_t* filter;
        const char16_t* text;
        bool matches;
    };
    // A regular expression has to cover the whole text, so "ell" fails on "Hello" although
    // CONTAINS accepts it. An expression that cannot be parsed matches nothing, not even the same
    // characters. Ignoring case goes beyond ASCII: capital sigma fits both of its small forms.
    const Case cases[] = {
        {MatchMode::CONTAINS, u"", u"anything", true},
        {MatchMode::EXACT, u"", u"anything", true},
        {MatchMode::REGULAR_EXPRESSION, u"", u"anything", true},
        {MatchMode::CONTAINS, u"ell", u"Hello", true},
        {MatchMode::CONTAINS, u"ELL", u"hello", true},
        {MatchMode::CONTAINS, u"a b", u"xa by", true},
        {MatchMode::CONTAINS, u"z", u"hello", false},
        {MatchMode::STARTS_WITH, u"he", u"Hello", true},
        {MatchMode::STARTS_WITH, u"ell", u"Hello", false},
        {MatchMode::EXACT, u"hello", u"HELLO", true},
        {MatchMode::EXACT, u"hell", u"hello", false},
        {MatchMode::CONTAINS, u"\u00c4R", u"b\u00e4r", true},
        {MatchMode::CONTAINS, u"\u03a3", u"\u03c3\u03c2", true},
        {MatchMode::REGULAR_EXPRESSION, u"h.*o", u"Hello", true},
        {MatchMode::REGULAR_EXPRESSION, u"ell", u"Hello", false},
        {MatchMode::REGULAR_EXPRESSION, u"[", u"[", false},
        {MatchMode::REGULAR_EXPRESSION, u"(unclosed", u"(unclosed", false},
    };
    for (const Case& c : cases) {
        const QString filter = QString::fromUtf16(c.filter);
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QStringLiteral("%1 '%2' '%3'")
                         .arg(QString::fromLatin1(Core::enumName(c.mode)), filter, text)
                         .toStdString());
        EXPECT_EQ(PickMatcher(c.mode, filter).matches(text), c.matches);
    }
}

TEST(PickMatcher, NumbersTheModesLikeTheTextMatcher)
{
    // The numbers are fixed values that other code may rely on, so they are spelled out here and
    // not derived from the enum.
    EXPECT_EQ(textMatcherMode(MatchMode::CONTAINS), 0);
    EXPECT_EQ(textMatcherMode(MatchMode::STARTS_WITH), 1);
    EXPECT_EQ(textMatcherMode(MatchMode::REGULAR_EXPRESSION), 2);
    EXPECT_EQ(textMatcherMode(MatchMode::EXACT), 3);
    EXPECT_EQ(Core::enumValues<MatchMode>().size(), 4u);
    EXPECT_EQ(Core::enumFromName<MatchMode>("STARTS_WITH"), MatchMode::STARTS_WITH);
}

/// Counts the default-selection events and can keep Enter from the field.
class SelectionCounter : public Listener
{
public:
    void handleEvent(Event& event) override
    {
        ++count;
        // Checked inside the handler, so an event of another type fails the test that raised it.
        EXPECT_EQ(event.type, PickListPopup::DEFAULT_SELECTION);
        // Clearing doit keeps the key from the field; the event is counted all the same.
        if (refuse)
            event.doit = false;
    }
    int count = 0;
    bool refuse = false;
};

class PickListTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        anchor = new QLineEdit(&window);
        other = new QPushButton(QStringLiteral("Elsewhere"), &window);
        layout->addWidget(anchor);
        layout->addWidget(other);
        window.move(100, 100);
        // If the window does not become active, this fatal failure in SetUp() makes the test
        // framework skip the test body.
        ASSERT_TRUE(Testing::showActive(window));
    }

    void makePopup(MatchMode mode = MatchMode::CONTAINS)
    {
        popup = PickListPopup::openPickList(anchor, mode,
                                            std::make_unique<Core::SimpleLabelProvider>());
        finish();
    }

    void finish()
    {
        popup->addPickListener(&counter);
        // alphabet comes last on purpose: the rows keep the order in which they were added, which
        // differs from the alphabetical one.
        popup->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                         QStringLiteral("alphabet")});
        anchor->setFocus();
        // Lets the focus change take effect before the test types. Nothing has been typed so far,
        // so the list is still closed.
        QCoreApplication::processEvents();
    }

    QString selectedText() const
    {
        const int row = popup->selectedRow();
        // Row -1 means that nothing is selected, and it gives an empty text.
        return row < 0 ? QString() : popup->elementAt(row).toString();
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < popup->rowCount(); ++row)
            texts << popup->elementAt(row).toString();
        return texts;
    }

    QWidget window;
    QLineEdit* anchor = nullptr;
    QPushButton* other = nullptr;
    // Null until makePopup() or makeCommaPopup() has run, so a test must call one of them first.
    PickListPopup* popup = nullptr;
    SelectionCounter counter;
};

TEST_F(PickListTest, OpensBelowTheFieldAndNarrowsAsOneTypes)
{
    makePopup();
    EXPECT_FALSE(popup->isShowing()) << "an unchanged empty field opens nothing";

    QTest::keyClicks(anchor, QStringLiteral("al"));
    ASSERT_TRUE(popup->isShowing());
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    EXPECT_EQ(popup->popupShell()->geometry(),
              QRect(below, QSize(anchor->width(), PickListPopup::POPUP_HEIGHT)));
    EXPECT_EQ(rows(), (QStringList {QStringLiteral("alpha"), QStringLiteral("alphabet")}));
    EXPECT_EQ(selectedText(), QStringLiteral("alpha"));

    // The field now holds "alphab", which alpha no longer fits. The selection moves to the
    // candidate that is left.
    QTest::keyClicks(anchor, QStringLiteral("phab"));
    EXPECT_EQ(rows(), QStringList {QStringLiteral("alphabet")});
    EXPECT_EQ(selectedText(), QStringLiteral("alphabet"));

    // Five steps back from the six letters of "alphab" leave "a", and the rows dropped earlier
    // come back.
    QTest::keyClick(anchor, Qt::Key_Backspace);
    QTest::keyClick(anchor, Qt::Key_Backspace);
    QTest::keyClick(anchor, Qt::Key_Backspace);
    QTest::keyClick(anchor, Qt::Key_Backspace);
    QTest::keyClick(anchor, Qt::Key_Backspace);
    EXPECT_EQ(anchor->text(), QStringLiteral("a"));
    EXPECT_EQ(rows().size(), 4) << "every candidate holds an a";
}

TEST_F(PickListTest, ArrowKeysWrapAroundTheList)
{
    makePopup();
    // Replaces the fixture's candidates with three short ones, so that each step of the wrap is
    // visible.
    popup->clearItems();
    popup->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(popup->selectedRow(), -1);

    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_EQ(selectedText(), QStringLiteral("a")) << "with no selection, Down selects the first";
    QTest::keyClick(anchor, Qt::Key_Up);
    EXPECT_EQ(selectedText(), QStringLiteral("c")) << "from the first, Up selects the last";
    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_EQ(selectedText(), QStringLiteral("a")) << "from the last, Down wraps to the first";
    EXPECT_EQ(anchor->text(), QString()) << "the arrow keys never reach the field";
}

TEST_F(PickListTest, EnterAcceptsTheSelectedCandidateAndClosesWithoutAnEvent)
{
    makePopup();
    QTest::keyClicks(anchor, QStringLiteral("a"));
    // Typing selected alpha, the first row; one step down is beta because the rows are not sorted.
    QTest::keyClick(anchor, Qt::Key_Down);
    EXPECT_EQ(selectedText(), QStringLiteral("beta"));

    QTest::keyClick(anchor, Qt::Key_Return);
    EXPECT_EQ(anchor->text(), QStringLiteral("beta"));
    // The cursor goes behind the accepted text, which has four letters, so the user can type on.
    EXPECT_EQ(anchor->cursorPosition(), 4);
    EXPECT_EQ(popup->lastText(), QStringLiteral("beta"));
    EXPECT_FALSE(popup->isShowing());
    // Enter is used up by accepting the candidate, so the listeners hear nothing. The second Enter
    // finds no list and is the one that counts.
    EXPECT_EQ(counter.count, 0);

    QTest::keyClick(anchor, Qt::Key_Return);
    EXPECT_EQ(counter.count, 1) << "Enter without a list raises the event";
    EXPECT_EQ(anchor->text(), QStringLiteral("beta"));
}

TEST_F(PickListTest, AClickAcceptsARowAndRaisesOneEvent)
{
    makePopup();
    QTest::keyClicks(anchor, QStringLiteral("m"));
    ASSERT_EQ(rows(), QStringList {QStringLiteral("gamma")});
    QTableView* table = popup->table();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    // visualRect() gives coordinates within the viewport, so the click has to go to the viewport
    // and not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(anchor->text(), QStringLiteral("gamma"));
    EXPECT_FALSE(popup->isShowing());
    // Unlike accepting with Enter, a click does raise the default-selection event.
    EXPECT_EQ(counter.count, 1);
}

TEST_F(PickListTest, AnEmptyListLeavesTheKeysAloneAndEnterRaisesAnEvent)
{
    makePopup();
    QTest::keyClicks(anchor, QStringLiteral("zz"));
    EXPECT_EQ(popup->rowCount(), 0);
    QTest::keyClick(anchor, Qt::Key_Down);
    QTest::keyClick(anchor, Qt::Key_Up);
    EXPECT_EQ(popup->selectedRow(), -1);
    // The spy shows whether Enter got through to the field itself, apart from the event the popup
    // raises.
    QSignalSpy returns(anchor, &QLineEdit::returnPressed);
    QTest::keyClick(anchor, Qt::Key_Return);
    EXPECT_EQ(anchor->text(), QStringLiteral("zz"));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(returns.count(), 1);

    // From here the listener clears doit: the event is still counted, but the field no longer sees
    // the key.
    counter.refuse = true;
    QTest::keyClick(anchor, Qt::Key_Return);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(returns.count(), 1) << "a listener kept the key from the field";
}

TEST_F(PickListTest, EscapeAndFocusElsewhereCloseTheList)
{
    makePopup();
    QTest::keyClicks(anchor, QStringLiteral("b"));
    ASSERT_TRUE(popup->isShowing());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window) << "the list never takes the keyboard";
    QTest::keyClick(anchor, Qt::Key_Escape);
    EXPECT_FALSE(popup->isShowing());

    // The text is now "be", which still fits beta, so typing opens the list again after Escape.
    QTest::keyClicks(anchor, QStringLiteral("e"));
    ASSERT_TRUE(popup->isShowing());
    other->setFocus();
    // The focus change has to be processed before the list can be expected to have closed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isShowing());

    anchor->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isShowing()) << "only typing opens the list, never the focus coming back";
    QTest::keyClicks(anchor, QStringLiteral("t"));
    EXPECT_TRUE(popup->isShowing());
}

// The list came back when the user returned to the field's page, and stayed where it was
// when a section above the field opened or closed.
TEST_F(PickListTest, TheListGoesWithItsPageAndFollowsTheFieldWhenWhatIsAboveItChanges)
{
    QWidget top;
    auto* tabs = new QTabWidget(&top);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* above = new QFrame(page);
    above->setFixedHeight(20);
    auto* field = new QLineEdit(page);
    pageLayout->addWidget(above);
    pageLayout->addWidget(field);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Lists"));
    tabs->addTab(new QWidget, QStringLiteral("Other"));
    (new QVBoxLayout(&top))->addWidget(tabs);
    top.resize(400, 400);
    top.move(120, 120);
    ASSERT_TRUE(Testing::showActive(top));
    PickListPopup* list = PickListPopup::openPickList(
        field, MatchMode::CONTAINS, std::make_unique<Core::SimpleLabelProvider>());
    list->addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("a"));
    ASSERT_TRUE(list->isShowing());
    // Worked out anew on each call, because the field moves during the test.
    const auto below = [field] {
        return field->mapToGlobal(QPoint(0, field->height()));
    };
    EXPECT_EQ(list->popupShell()->pos(), below());

    above->setFixedHeight(120); // a section above the field opens
    // The layout moves the field only when the event loop runs, so the test waits for the list to
    // follow, for at most five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->popupShell()->pos() == below(); }, 5000))
        << "the list stays below the field";
    EXPECT_EQ(list->popupShell()->width(), field->width());

    // Switching the tab hides the field without any key or click in it, and the list must close
    // with it.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isShowing()) << "the field's page was put away";
    tabs->setCurrentIndex(0);
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isShowing()) << "coming back to the page is not typing";
    QTest::keyClicks(field, QStringLiteral("l"));
    EXPECT_TRUE(list->isShowing());
    EXPECT_EQ(list->popupShell()->pos(), below());
}

TEST_F(PickListTest, AListWithNothingToOfferStaysClosedUntilCandidatesCome)
{
    makePopup();
    QTest::keyClicks(anchor, QStringLiteral("zz"));
    ASSERT_EQ(popup->rowCount(), 0);
    EXPECT_FALSE(popup->isShowing());
    // The new candidate fits the typed "zz", so the list opens without another key.
    popup->addItems({QStringLiteral("zzz")});
    EXPECT_TRUE(popup->isShowing()) << "candidates came while the user types";
    popup->clearItems();
    EXPECT_FALSE(popup->isShowing());

    // The list is already closed here, yet Escape still counts: it ends the typing, so the same
    // candidate that opened the list before no longer does.
    QTest::keyClick(anchor, Qt::Key_Escape);
    popup->addItems({QStringLiteral("zzz")});
    EXPECT_FALSE(popup->isShowing()) << "Escape closed the list for good";
    EXPECT_EQ(anchor->text(), QStringLiteral("zz"));
}

TEST_F(PickListTest, FollowsTheWindowAndIgnoresChangesOnceDisposed)
{
    makePopup(MatchMode::STARTS_WITH);
    QTest::keyClicks(anchor, QStringLiteral("g"));
    ASSERT_TRUE(popup->isShowing());
    // Moving the window does not touch the field's place within it, so the popup has to watch the
    // window as well.
    window.move(150, 160);
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->popupShell()->pos(), anchor->mapToGlobal(QPoint(0, anchor->height())));

    popup->dispose();
    EXPECT_TRUE(popup->isDisposed());
    // After dispose(), adding, hiding and typing must all pass without effect, and the object can
    // still be asked for its state.
    popup->addItem(QStringLiteral("late"));
    popup->hide();
    QTest::keyClicks(anchor, QStringLiteral("a"));
    EXPECT_FALSE(popup->isShowing());
}

// Runs on the same window and candidates, but with the popup that completes one item of a list.
class CommaListTest : public PickListTest
{
protected:
    void makeCommaPopup()
    {
        popup = new CommaListPickPopup(anchor, MatchMode::CONTAINS,
                                       std::make_unique<Core::SimpleLabelProvider>());
        finish();
    }
};

TEST_F(CommaListTest, CompletesOnlyTheLastItem)
{
    makeCommaPopup();
    struct Case
    {
        const char* text;
        const char* filter;
        const char* accepted;
    };
    // The filter is the trimmed text behind the last comma, and accepting replaces just that part.
    // In the third case the first item keeps its spaces, while the second is trimmed and the
    // separator becomes a comma and one space. A text ending in a comma has an empty last item, so
    // the candidate is added.
    const Case cases[] = {
        {"x", "x", "w"},
        {"x, y, z", "z", "x, y, w"},
        {" x ,  y  , z", "z", " x , y, w"},
        {"x,", "", "x, w"},
        {"", "", "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(popup->filterTextFor(text), QString::fromLatin1(c.filter));
        EXPECT_EQ(popup->acceptedText(text, QStringLiteral("w")), QString::fromLatin1(c.accepted));
    }
}

TEST_F(CommaListTest, TypingACommaAcceptsTheSelectedCandidate)
{
    makeCommaPopup();
    // The first comma already accepts beta, the candidate selected at that point, and changes
    // nothing as the text is the same. The filter is then "gam".
    QTest::keyClicks(anchor, QStringLiteral("beta, gam"));
    ASSERT_TRUE(popup->isShowing());
    EXPECT_EQ(rows(), QStringList {QStringLiteral("gamma")});

    QTest::keyClicks(anchor, QStringLiteral(","));
    // The candidate is filled in before the comma is typed, so lastText() holds the text without
    // the final comma.
    EXPECT_EQ(anchor->text(), QStringLiteral("beta, gamma,"));
    EXPECT_EQ(popup->lastText(), QStringLiteral("beta, gamma"));
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(popup->isShowing()) << "the next item starts at once";
    // The item behind the new comma is empty and an empty filter fits everything, so all four
    // candidates are offered.
    EXPECT_EQ(rows().size(), 4);
}

} // namespace
} // namespace Kelvane::Ui
