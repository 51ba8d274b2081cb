/*
 * Checks lists that stack rows of widgets: the plain list, the one whose rows can be moved and
 * removed with buttons, and the one that shows background tasks. A list takes ownership of each
 * content and asks it to make its control, while the tests keep plain pointers or references to
 * look at it later. The lists sit in a visible window so that layout, visibility and clicks are
 * real. Controls of removed rows are deleted through posted events, which the tests have to
 * deliver themselves.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/backgroundtask.h>
#include <core/ui/kit/orderedrowlist.h>
#include <core/ui/kit/rowlist.h>
#include <core/ui/work/progresslist.h>
#include <core/ui/work/progresspanel.h>

#include <tests/support/qtprinters.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Ui {
namespace {

/// A label of a fixed height; counts how often it made its control.
class LabelRow : public RowContent
{
public:
    explicit LabelRow(QString text, int height = 50)
        : m_text(std::move(text))
        , m_height(height)
    { }

    // The guarded pointer turns null once the label is destroyed, so this never gives a dangling
    // control.
    QWidget* getControl() const override { return m_label.data(); }
    int getHeight() const override { return m_height; }
    void createControl(QWidget* parent) override
    {
        // The parent owns the label. A second call makes a new one and points to it, leaving the
        // earlier label to its own parent.
        m_label = new QLabel(m_text, parent);
        ++made;
    }

    QString text() const { return m_text; }
    int made = 0;

private:
    QString m_text;
    int m_height;
    QPointer<QLabel> m_label;
};

QStringList latin(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromLatin1(text);
    return list;
}

QStringList textsOf(const std::vector<RowContent*>& contents)
{
    QStringList texts;
    // The cast is unchecked, so this may be used only on lists filled with LabelRow contents.
    for (RowContent* content : contents)
        texts << static_cast<LabelRow*>(content)->text();
    return texts;
}

class RowListTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        // Given the window as its parent, the layout is installed on it and owned by it.
        layout = new QVBoxLayout(&window);
        window.resize(300, 400);
        window.show();
    }

    /// Lets the controls of removed rows go.
    static void dropRemoved()
    {
        // Deferred deletions normally wait for the event loop, which does not run between the
        // steps of a test. Sending them by hand makes the controls vanish at a known point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(RowListTest, IsAsTallAsItsRowsAndHiddenWithoutThem)
{
    auto* list = new RowList(&window);
    layout->addWidget(list);
    EXPECT_FALSE(list->isVisibleTo(&window));

    auto content = std::make_unique<LabelRow>(QStringLiteral("one"));
    // Taken before the pointer is moved into the list; the object stays where it is, so the
    // reference remains good while the list holds the row.
    LabelRow& row = *content;
    list->addRow(std::move(content));
    EXPECT_TRUE(list->isVisibleTo(&window));
    // The content's 50 pixels and 2 more that each row adds for its line.
    EXPECT_EQ(list->heightHint(), 52);
    EXPECT_EQ(list->sizeHint().height(), 52);
    EXPECT_EQ(list->height(), 52) << "the parent's layout placed it anew";
    EXPECT_EQ(row.getControl()->height(), 50);

    // Taken before the removal, because the list owned the content and row should not be used
    // after it.
    QPointer<QWidget> control = row.getControl();
    list->removeRow(row);
    EXPECT_FALSE(list->isVisibleTo(&window));
    EXPECT_EQ(list->heightHint(), 0);
    dropRemoved();
    EXPECT_TRUE(control.isNull()) << "the row's control is disposed of";
}

TEST_F(RowListTest, DrawsLinesBetweenRowsOnly)
{
    auto* list = new RowList(&window);
    layout->addWidget(list);
    // Kept as a plain pointer to name the row in the removal below; ownership passes to the list
    // when it is added.
    auto* third = new LabelRow(QStringLiteral("three"), 30);
    list->addRow(std::make_unique<LabelRow>(QStringLiteral("one"), 10));
    list->addRow(std::make_unique<LabelRow>(QStringLiteral("two"), 20));
    list->addRow(std::unique_ptr<RowContent>(third));
    // Each row counts its 2 extra pixels, the last one too, although its line is hidden.
    EXPECT_EQ(list->heightHint(), 12 + 22 + 32);

    const std::vector<RowListRow*> rows = list->rows();
    EXPECT_TRUE(rows[0]->separator()->isVisibleTo(list));
    EXPECT_TRUE(rows[1]->separator()->isVisibleTo(list));
    EXPECT_FALSE(rows[2]->separator()->isVisibleTo(list));
    EXPECT_LT(rows[0]->content().getControl()->y(), rows[0]->separator()->y())
        << "a line lies below its row";

    // With the last row gone, the second becomes the last and has to hide the line it showed
    // before.
    list->removeRow(*third);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_FALSE(list->rows()[1]->separator()->isVisibleTo(list));
    EXPECT_EQ(textsOf(list->getContents()), latin({"one", "two"}));
}

TEST_F(RowListTest, ClearsAndRefusesUnknownContents)
{
    auto* list = new RowList(&window);
    // Clearing an empty list is allowed and changes nothing.
    list->clear();
    EXPECT_EQ(list->rowCount(), 0);

    list->addRow(std::make_unique<LabelRow>(QStringLiteral("one")));
    LabelRow stranger(QStringLiteral("stranger"));
    // Written out instead of using EXPECT_THROW because the message matters as well: it has to
    // name the class of the refused content, followed by an @.
    try {
        list->removeRow(stranger);
        FAIL() << "an unknown content was removed";
    } catch (const Core::IllegalArgument& refused) {
        EXPECT_TRUE(QString::fromUtf8(refused.what()).contains(QStringLiteral("LabelRow@")))
            << refused.what();
    }
    EXPECT_EQ(list->rowCount(), 1);

    list->addRow(std::make_unique<LabelRow>(QStringLiteral("two")));
    list->clear();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->isVisibleTo(&window));
}

TEST_F(RowListTest, ResizesItselfWithoutALayoutAround)
{
    QWidget bare;
    auto* list = new RowList(&bare, true);
    list->resize(200, 5);
    list->addRow(std::make_unique<LabelRow>(QStringLiteral("one"), 40));
    // With no layout to place it, the list sets its own height and keeps its width of 200. The 5
    // pixels give way to 40 + 2 for the row and the frame at top and bottom; a frame width of 1
    // would make 44.
    EXPECT_EQ(list->size(), QSize(200, 42 + 2 * list->frameWidth()));
}

class OrderedRowListTest : public RowListTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as it creates the layout that the list is added to.
        RowListTest::SetUp();
        list = new OrderedRowList(&window);
        layout->addWidget(list);
        for (const char* text : {"a", "b", "c"})
            list->addRow(std::make_unique<LabelRow>(QString::fromLatin1(text)));
    }

    /// Whether each entry's up and down buttons are enabled, as "ud" letters or "-".
    QString buttonStates() const
    {
        QString states;
        for (OrderedRow* row : list->items()) {
            states += row->upButton()->isEnabled() ? QLatin1Char('u') : QLatin1Char('-');
            states += row->downButton()->isEnabled() ? QLatin1Char('d') : QLatin1Char('-');
            // An enabled remove button adds nothing and a disabled one adds "!". An expected text
            // without that mark thus also states that every entry can be removed. For three
            // entries "-d ud u-" means that the first cannot go up and the last cannot go down.
            states += row->removeButton()->isEnabled() ? QString() : QStringLiteral("!");
            states += QLatin1Char(' ');
        }
        return states.trimmed();
    }

    OrderedRowList* list = nullptr;
};

TEST_F(OrderedRowListTest, OffersOnlyTheMovesThatStayInTheList)
{
    EXPECT_EQ(textsOf(list->getContents()), latin({"a", "b", "c"}));
    EXPECT_EQ(buttonStates(), QStringLiteral("-d ud u-"));
}

TEST_F(OrderedRowListTest, ReordersAndRemovesWithTheButtons)
{
    // The content object survives the move, so its counter can be read afterwards: one control
    // from being added and a second from the reordering.
    auto* c = static_cast<LabelRow*>(list->getContents()[2]);
    QTest::mouseClick(list->items()[2]->upButton(), Qt::LeftButton);
    EXPECT_EQ(textsOf(list->getContents()), latin({"a", "c", "b"}));
    EXPECT_EQ(buttonStates(), QStringLiteral("-d ud u-"));
    EXPECT_EQ(c->made, 2) << "a reordered row makes its control again";
    dropRemoved();

    // The order is now a, c, b, so moving the first entry down gives c, a, b. The remove button of
    // the middle entry then takes out a.
    QTest::mouseClick(list->items()[0]->downButton(), Qt::LeftButton);
    EXPECT_EQ(textsOf(list->getContents()), latin({"c", "a", "b"}));
    dropRemoved();

    QTest::mouseClick(list->items()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(textsOf(list->getContents()), latin({"c", "b"}));
    EXPECT_EQ(buttonStates(), QStringLiteral("-d u-"));
    EXPECT_EQ(list->rowCount(), 2);
    dropRemoved();

    // The rows are laid out in the new order.
    const std::vector<RowContent*> contents = list->getContents();
    // Each control's own position is relative to its row, so both are mapped to the list before
    // they are compared.
    EXPECT_LT(contents[0]->getControl()->mapTo(list, QPoint()).y(),
              contents[1]->getControl()->mapTo(list, QPoint()).y());
}

TEST_F(OrderedRowListTest, RemovesAndClearsByContent)
{
    RowContent* b = list->getContents()[1];
    list->removeRow(*b);
    EXPECT_EQ(textsOf(list->getContents()), latin({"a", "c"}));
    // The entry that moved up to the end loses its down button, just as after a removal by click.
    EXPECT_EQ(buttonStates(), QStringLiteral("-d u-"));

    LabelRow stranger(QStringLiteral("stranger"));
    EXPECT_THROW(list->removeRow(stranger), Core::IllegalArgument);
    EXPECT_EQ(list->rowCount(), 2);

    list->clear();
    EXPECT_TRUE(list->getContents().empty());
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->isVisibleTo(&window));
}

/// A task whose work ends at once.
class IdleTask : public Core::BackgroundTask
{
protected:
    void work() override { }
};

TEST_F(RowListTest, DropsTheRowOfAClosedTaskAndHidesWithTheLast)
{
    auto* list = new ProgressList(&window);
    layout->addWidget(list);
    const auto first = std::make_shared<IdleTask>();
    const auto second = std::make_shared<IdleTask>();
    list->addTask(first);
    list->addTask(second);
    for (const auto& task : {first, second}) {
        task->startTask();
        // Waiting here makes sure that both tasks have ended before the panels are looked at.
        task->waitUntilDone();
    }
    // Both rows are still there although their tasks are done: the end of a task alone does not
    // remove its row.
    EXPECT_EQ(list->heightHint(), 2 * (ProgressRow::HEIGHT + 2));
    EXPECT_EQ(list->rows()[0]->content().getControl()->palette().color(QPalette::Window),
              QColor(Qt::white));

    // The user closes a task once it has ended: its panel shows the end, then the button
    // that stopped it closes it.
    const auto closeOf = [list](int row) {
        auto* panel = static_cast<ProgressPanel*>(
            list->rows()[static_cast<std::size_t>(row)]->content().getControl());
        EXPECT_EQ(panel->completionMode(), ProgressCompletion::WAIT_FOR_USER);
        EXPECT_FALSE(panel->remainingValue()->isVisibleTo(panel));
        // Called by hand to put the panel into its ended state, in which a click on the stop
        // button closes the row instead of stopping the task.
        panel->finished(true);
        return panel->stopButton();
    };
    QTest::mouseClick(closeOf(0), Qt::LeftButton);
    // An assertion that ends the test, since the next line reads the first row and must not do so
    // on an empty list.
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(static_cast<ProgressRow&>(list->rows()[0]->content()).task(), second);
    EXPECT_TRUE(list->isVisibleTo(&window));
    dropRemoved();

    // The second task's row has moved up to index 0, so the same index closes it.
    QTest::mouseClick(closeOf(0), Qt::LeftButton);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(list->isVisibleTo(&window));
    dropRemoved();

    // A task that has already ended can be added again; it only serves to give clearTasks a row to
    // remove.
    list->addTask(first);
    list->clearTasks();
    EXPECT_EQ(list->rowCount(), 0);
}

} // namespace
} // namespace Kelvane::Ui
