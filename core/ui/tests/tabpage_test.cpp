/*
 * Checks that tool pages in a tab folder report being shown and hidden exactly when that changes,
 * and that a page's keys work only while the focus is inside it. Each test page appends its
 * changes to a list shared by the whole fixture, so the tests can compare the order of events
 * across pages. The fixture shows its folder first, and addPage then processes posted events, so a
 * page's first report is in the list before the test goes on. Tests clear the list after this
 * set-up and look only at what their own steps add.
 */
#include "uitestsupport.h"

#include <core/ui/actions/acceleratedaction.h>
#include <core/ui/actions/acceleratorregistry.h>
#include <core/ui/actions/keystroke.h>
#include <core/ui/actions/tooltabpage.h>

#include <tests/support/qtprinters.h>

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

/// A tool page that logs its visibility changes as "<name> shown" and "<name> hidden".
class LoggingPage : public ToolTabPage
{
public:
    // The base constructor puts the page into the folder, and content() is ready for a layout once
    // it has returned.
    LoggingPage(QTabWidget* folder, const QString& name, QStringList& log)
        : ToolTabPage(folder)
        , m_name(name)
        , m_log(log)
    {
        setTitle(name);
        auto* layout = new QVBoxLayout(content());
        layout->addWidget(new QLabel(name, content()));
    }
    void onShown() override { m_log << m_name + QStringLiteral(" shown"); }
    void onHidden() override { m_log << m_name + QStringLiteral(" hidden"); }

private:
    QString m_name;
    // A reference, so all pages of a test write into one list and the order between them is kept.
    QStringList& m_log;
};

class TabPageTest : public Testing::UiTest
{
protected:
    // The folder has to be visible before pages are added, as a page in a hidden folder could not
    // become visible.
    TabPageTest()
    {
        m_folder.resize(400, 300);
        m_folder.show();
    }

    LoggingPage* addPage(const QString& name)
    {
        auto* page = new LoggingPage(&m_folder, name, m_log);
        QCoreApplication::sendPostedEvents(); // the page's first look at its visibility
        return page;
    }

    QStringList m_log; // before the folder: its pages log until they are gone
    QTabWidget m_folder;
};

TEST_F(TabPageTest, APageIsBuiltSelectedAndShown)
{
    LoggingPage* page = addPage(QStringLiteral("A"));
    EXPECT_EQ(m_folder.count(), 1);
    // Nothing here selects the page, so creating it has to make its tab the current one.
    EXPECT_EQ(m_folder.currentIndex(), page->tabIndex());
    EXPECT_EQ(page->title(), QStringLiteral("A"));
    EXPECT_TRUE(page->isShown());
    EXPECT_EQ(m_log, QStringList({QStringLiteral("A shown")}));
    EXPECT_TRUE(m_folder.tabsClosable());
    EXPECT_NE(page->toolBar(), nullptr);
    EXPECT_TRUE(page->tabControl()->isAncestorOf(page->content()));
    EXPECT_LT(page->toolBar()->geometry().bottom(), page->content()->geometry().top());
    // The call returns the text and also sets it on the page's tab, which the next check reads.
    EXPECT_EQ(page->setToolTip(QStringLiteral("tip")), QStringLiteral("tip"));
    EXPECT_EQ(m_folder.tabToolTip(0), QStringLiteral("tip"));
}

TEST_F(TabPageTest, SwitchingPagesHidesOneAndShowsTheOther)
{
    LoggingPage* a = addPage(QStringLiteral("A"));
    LoggingPage* b = addPage(QStringLiteral("B"));
    // Adding the pages has logged changes of its own and left B in front, so the list starts empty
    // for the switch.
    m_log.clear();

    a->select();
    // The order matters as well: the old page is hidden before the new one is shown.
    EXPECT_EQ(m_log, QStringList({QStringLiteral("B hidden"), QStringLiteral("A shown")}));
    m_log.clear();
    b->select();
    EXPECT_EQ(m_log, QStringList({QStringLiteral("A hidden"), QStringLiteral("B shown")}));
}

TEST_F(TabPageTest, ClosingAShownPageHidesItOnceAndRemovesItsTab)
{
    addPage(QStringLiteral("A"));
    // QPointer becomes null when the page is deleted, so it can still be asked after the deletion.
    QPointer<LoggingPage> b = addPage(QStringLiteral("B"));
    m_log.clear();

    // QTabWidget only emits this signal and removes nothing itself; the tab goes because the
    // page's side reacts to it.
    Q_EMIT m_folder.tabCloseRequested(b->tabIndex()); // the user closes the tab
    // Both the removal of the tab and the later deletion could hide the page, but it may be
    // reported only once.
    EXPECT_EQ(m_log.count(QStringLiteral("B hidden")), 1);
    EXPECT_EQ(m_folder.count(), 1);
    EXPECT_EQ(m_folder.tabText(0), QStringLiteral("A"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
}

TEST_F(TabPageTest, SetShownReportsOnlyChanges)
{
    LoggingPage* page = addPage(QStringLiteral("A"));
    m_log.clear();
    // The page is already shown, so this call changes nothing. Of the four calls below only the
    // first and the third change the state, which gives two entries.
    page->setShown(true);
    EXPECT_TRUE(m_log.isEmpty());
    page->setShown(false);
    page->setShown(false);
    page->setShown(true);
    page->setShown(true);
    EXPECT_EQ(m_log, QStringList({QStringLiteral("A hidden"), QStringLiteral("A shown")}));
}

TEST_F(TabPageTest, ThePagesKeysActOnlyInThePage)
{
    // The fixture's folder is a window of its own, so this test builds another one with room for a
    // control beside the folder.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* folder = new QTabWidget(&window);
    auto* outside = new QLabel(QStringLiteral("outside"), &window);
    // A label takes no focus by default, and the keys depend on which widget has it.
    outside->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(folder);
    layout->addWidget(outside);
    auto* page = new LoggingPage(folder, QStringLiteral("A"), m_log);
    auto* field = new QLabel(QStringLiteral("inside"), page->content());
    field->setFocusPolicy(Qt::StrongFocus);
    int runs = 0;
    QAction action(QStringLiteral("Refresh"));
    // The function keys are numbered in sequence, so F1 + 4 is F5, the key sent below.
    action.setShortcut(KeyStroke::toKeySequence(KeyStroke::F1 + 4));
    QObject::connect(&action, &QAction::triggered, &action, [&runs] { ++runs; });
    page->registry().registerAction(&action);
    // Shortcuts and focus work only in an active window, so the rest makes no sense without it.
    ASSERT_TRUE(Testing::showActive(window));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(runs, 1);
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_F5);
    EXPECT_EQ(runs, 1);

    // So do the keys of the actions on the page's tool bar.
    int toolRuns = 0;
    QAction tool(QStringLiteral("Compare"));
    tool.setShortcut(QKeySequence(Qt::Key_F6));
    QObject::connect(&tool, &QAction::triggered, &tool, [&toolRuns] { ++toolRuns; });
    page->toolBar()->addAction(&tool);
    // The focus is still on the outside label from the step before, so the key must not reach the
    // action yet.
    QTest::keyClick(outside, Qt::Key_F6);
    EXPECT_EQ(toolRuns, 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F6);
    EXPECT_EQ(toolRuns, 1);
}

} // namespace
} // namespace Kelvane::Ui
