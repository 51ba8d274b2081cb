/*
 * Checks the building and sizing of table columns, and the DiagramHostPanel that shows one of
 * several details panels at a time. For tables, a TableColumnsBuilder creates the headers and puts
 * a TableColumnLayout on the table's parent, and that layout shares out the width again when the
 * parent is resized. For panels, addPanel() wraps a panel in a PanelHost through which the panel
 * sets its title and image, and the host panel displays those of the current host. The remaining
 * tests cover tool bar actions, their keys, and the tie between a panel and its first host.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/kit/detailspanelbase.h>
#include <core/ui/kit/diagramhostpanel.h>
#include <core/ui/kit/panelhost.h>
#include <core/ui/kit/tablecolumnlayout.h>
#include <core/ui/kit/tablecolumnsbuilder.h>

#include <tests/support/qtprinters.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

class TableColumnsTest : public Testing::UiTest
{
protected:
    void SetUp() override
    {
        // The table must have a parent widget, because the builder installs the column layout on
        // the parent and not on the table.
        table = new QTableWidget(&parent);
        parent.resize(300, 200);
    }

    QString headerText(int column) const { return table->horizontalHeaderItem(column)->text(); }
    Qt::Alignment headerAlignment(int column) const
    {
        // Masks out the vertical flags, so that the tests compare the horizontal part alone.
        return Qt::Alignment(table->horizontalHeaderItem(column)->textAlignment())
            & Qt::AlignHorizontal_Mask;
    }

    QWidget parent;
    QTableWidget* table = nullptr;
};

TEST_F(TableColumnsTest, BuildsTheColumnsInOrderWithTheirAlignment)
{
    // The four rows cover no alignment, which ends as left, and two contradictory pairs: centre
    // beats right, and left beats right.
    TableColumnsBuilder builder({
        Triple(QStringLiteral("Name"), Qt::Alignment(), ColumnLayoutData::weight(1)),
        Triple(QStringLiteral("Size"), Qt::AlignHCenter | Qt::AlignRight,
               ColumnLayoutData::pixel(60)),
        Triple(QStringLiteral("Kind"), Qt::AlignRight, ColumnLayoutData::pixel(40)),
        Triple(QStringLiteral("Both"), Qt::AlignLeft | Qt::AlignRight, ColumnLayoutData::pixel(40)),
    });
    EXPECT_THROW(builder.getColumn(0), Core::IllegalArgument) << "nothing is built yet";

    builder.buildTableColumns(*table);
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(headerText(0), QStringLiteral("Name"));
    EXPECT_EQ(headerText(3), QStringLiteral("Both"));
    EXPECT_EQ(headerAlignment(0), Qt::AlignLeft);
    EXPECT_EQ(headerAlignment(1), Qt::AlignHCenter) << "centre wins over right";
    EXPECT_EQ(headerAlignment(2), Qt::AlignRight);
    EXPECT_EQ(headerAlignment(3), Qt::AlignLeft);
    // getColumn() answers with the column's index in the table and refuses an index outside 0 to
    // 3.
    EXPECT_EQ(builder.getColumn(2), 2);
    EXPECT_THROW(builder.getColumn(4), Core::IllegalArgument);
    EXPECT_THROW(builder.getColumn(-1), Core::IllegalArgument);
}

TEST_F(TableColumnsTest, AnEmptyListStillGivesTheParentTheColumnLayout)
{
    // Qt does not install a second layout on a widget that already has one, so the builder has to
    // remove this one first.
    new QVBoxLayout(&parent);
    TableColumnsBuilder builder({});
    TableColumnLayout* layout = builder.buildTableColumns(*table);
    EXPECT_EQ(table->columnCount(), 0);
    EXPECT_EQ(parent.layout(), layout) << "the earlier layout is replaced";
}

TEST_F(TableColumnsTest, KeepsPixelColumnsAndSharesTheRestByWeight)
{
    TableColumnsBuilder builder({
        Triple(QStringLiteral("Fixed"), Qt::AlignLeft, ColumnLayoutData::pixel(100)),
        Triple(QStringLiteral("Free"), Qt::AlignLeft, ColumnLayoutData::weight(1)),
    });
    builder.buildTableColumns(*table);
    parent.show();

    // Grows and then shrinks the parent, to show that the weighted column gives width back as well
    // as taking it.
    for (const int width : {300, 520, 240}) {
        SCOPED_TRACE(width);
        parent.resize(width, 200);
        // Applies the new size at once; otherwise the layout might wait for the event loop.
        parent.layout()->activate();
        EXPECT_EQ(table->geometry(), parent.rect()) << "the table fills its parent";
        const int viewport = table->maximumViewportSize().width();
        EXPECT_EQ(table->columnWidth(0), 100);
        EXPECT_EQ(table->columnWidth(1), viewport - 100);
    }
}

TEST(TableColumnLayout, SharesTheFreeWidthByWeightAndHandsOutTheRest)
{
    QWidget parent;
    auto* layout = new TableColumnLayout(&parent);
    // The weights add up to 4. A weighted column without a stated minimum still gets 20 pixels, as
    // the call with width 30 shows.
    layout->setColumnData(0, ColumnLayoutData::weight(1));
    layout->setColumnData(1, ColumnLayoutData::pixel(50));
    layout->setColumnData(2, ColumnLayoutData::weight(2));
    layout->setColumnData(3, ColumnLayoutData::weight(1, 40));

    // The fixed column leaves 100 of 150 pixels, so the shares are 25, 50 and 25. The last is
    // raised to its minimum of 40 without taking from the others, and the sum of 165 exceeds the
    // width.
    EXPECT_EQ(layout->columnWidths(150), (std::map<int, int> {{0, 25}, {1, 50}, {2, 50}, {3, 40}}))
        << "a weighted column gets at least its minimum";
    // 203 pixels are free, and the rounded-down shares 50, 101 and 50 leave 2 over. Columns 0 and
    // 2 get one each, which makes the sum exactly 253.
    EXPECT_EQ(layout->columnWidths(253), (std::map<int, int> {{0, 51}, {1, 50}, {2, 102}, {3, 50}}))
        << "the pixels left by the division go to the weighted columns in order";
    EXPECT_EQ(layout->columnWidths(30), (std::map<int, int> {{0, 20}, {1, 50}, {2, 20}, {3, 40}}))
        << "no free width: the minimums";
}

/// A panel with a title of its own and one label.
class TitledPanel : public DetailsPanelBase
{
public:
    explicit TitledPanel(QString title)
        : m_title(std::move(title))
    { }

    void createControl(QWidget* parent) override
    {
        label = new QLabel(m_title, parent);
        // The host must already be set when createControl() runs, since the title and image go
        // through it.
        getHost()->setTitle(m_title);
        getHost()->setImage(QPixmap(8, 8));
    }

    QLabel* label = nullptr;

private:
    QString m_title;
};

class HostPanelTest : public Testing::UiTest
{
protected:
    QWidget window;
};

TEST_F(HostPanelTest, ShowsTheNewestPanelAndBringsBackAnother)
{
    // The window owns the host panel, so the tests do not delete it.
    auto* host = new DiagramHostPanel(&window);
    EXPECT_EQ(host->getCurrentHost(), nullptr);
    host->refresh(); // nothing to show yet, and nothing fails

    PanelHost& first = host->addPanel(std::make_unique<TitledPanel>(QStringLiteral("First")));
    PanelHost& second = host->addPanel(std::make_unique<TitledPanel>(QStringLiteral("Second")));
    EXPECT_EQ(host->getCurrentHost(), &second);
    EXPECT_EQ(host->titleLabel()->text(), QStringLiteral("Second"));
    EXPECT_FALSE(host->imageLabel()->pixmap().isNull());
    // Panel and host refer to each other, so going from the panel to its host and back must end at
    // the same panel.
    EXPECT_EQ(&second.getPanel().getHost()->getPanel(), &second.getPanel());
    // The panel's control is built inside the composite of its own host, which keeps the controls
    // of the two panels apart.
    EXPECT_EQ(static_cast<TitledPanel&>(first.getPanel()).label->parentWidget(), first.composite());

    host->showHost(first);
    EXPECT_EQ(host->getCurrentHost(), &first);
    EXPECT_EQ(host->titleLabel()->text(), QStringLiteral("First"));
}

TEST_F(HostPanelTest, ShowsAChangedTitleAfterARefresh)
{
    auto* host = new DiagramHostPanel(&window);
    PanelHost& only = host->addPanel(std::make_unique<TitledPanel>(QStringLiteral("Before")));
    only.setTitle(QStringLiteral("After"));
    // Setting a title on the host only stores it; the label keeps the old text until refresh()
    // reads it again.
    EXPECT_EQ(host->titleLabel()->text(), QStringLiteral("Before"));
    host->refresh();
    EXPECT_EQ(host->titleLabel()->text(), QStringLiteral("After"));

    only.setTitle(QString());
    host->refresh();
    EXPECT_EQ(host->titleLabel()->text(), QString()) << "a host without a title shows none";
}

TEST_F(HostPanelTest, PutsTheActionsOnTheToolBar)
{
    auto* host = new DiagramHostPanel(&window);
    QAction one(QStringLiteral("One"));
    QAction two(QStringLiteral("Two"));
    host->setActions({&one, &two});
    EXPECT_EQ(host->toolBar()->actions(), (QList<QAction*> {&one, &two}));
    // setActions() replaces the earlier actions and does not add to them, so an empty list clears
    // the tool bar.
    host->setActions({});
    EXPECT_TRUE(host->toolBar()->actions().isEmpty());
}

TEST_F(HostPanelTest, TheActionsKeysActWhileTheFocusIsInThatPanel)
{
    // Two panels of one kind side by side offer the same key.
    auto* layout = new QVBoxLayout(&window);
    std::vector<int> runs(2, 0);
    std::vector<QLabel*> labels;
    // The test owns the actions and hands the host panels bare pointers to them.
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 2; ++i) {
        auto* host = new DiagramHostPanel(&window);
        layout->addWidget(host);
        PanelHost& added = host->addPanel(std::make_unique<TitledPanel>(QString::number(i)));
        QLabel* label = static_cast<TitledPanel&>(added.getPanel()).label;
        label->setFocusPolicy(Qt::StrongFocus);
        labels.push_back(label);
        actions.push_back(std::make_unique<QAction>(QStringLiteral("Reload")));
        // With keys valid for the whole window, Qt would find F5 ambiguous between the two actions
        // and trigger neither. Each action must therefore be limited to its own panel.
        actions.back()->setShortcut(QKeySequence(Qt::Key_F5));
        // i is copied, because the loop variable is gone by the time the key is pressed.
        QObject::connect(actions.back().get(), &QAction::triggered, [&runs, i] { ++runs[i]; });
        host->setActions({actions.back().get()});
    }
    // Focus and shortcuts work only in an active window, so the rest makes no sense without it.
    ASSERT_TRUE(Testing::showActive(window));

    labels[1]->setFocus();
    QTest::keyClick(labels[1], Qt::Key_F5);
    EXPECT_EQ(runs, (std::vector<int> {0, 1}));
    labels[0]->setFocus();
    QTest::keyClick(labels[0], Qt::Key_F5);
    EXPECT_EQ(runs, (std::vector<int> {1, 1}));
}

TEST_F(HostPanelTest, APanelTakesOneHostOnly)
{
    auto* host = new DiagramHostPanel(&window);
    PanelHost& added = host->addPanel(std::make_unique<TitledPanel>(QStringLiteral("Only")));
    // A complete second host with a panel of its own, so that the refusal below can only come from
    // the added panel having a host already.
    PanelHost other(std::make_unique<TitledPanel>(QStringLiteral("Other")), new QWidget(&window));
    EXPECT_THROW(added.getPanel().setHost(other), Core::UncheckedFailure);
    EXPECT_EQ(added.getPanel().getHost(), &added) << "the first host stays";
}

} // namespace
} // namespace Kelvane::Ui
