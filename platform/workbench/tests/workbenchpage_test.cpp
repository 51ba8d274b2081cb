/*
 * Tests how a workbench page opens, activates and closes its parts in the tabs of the editor area.
 * The fixture registers a test editor and view, starts a workbench and keeps the first window's
 * active page. Closing unsaved work is split over the event loop: a click or close request returns
 * first, then a message box asks, then the answer is acted on. The tests therefore send posted
 * events between these steps. That leaves deferred deletes pending, so a closed editor can still
 * be inspected.
 */
#include "testparts.h"

#include <platform/workbench/partinitfailure.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <tests/support/modalanswerer.h>
#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace Kelvane::Workbench {
namespace {

using Testing::NamedInput;
using Testing::TestEditor;

const QString s_editorId = QStringLiteral("test.editor");
const QString s_viewId = QStringLiteral("test.view");

// The window and page pointers are borrowed from the workbench. A test that closes the window
// watches it through a QPointer instead of relying on m_window.
class WorkbenchPageTest : public ::testing::Test
{
protected:
    WorkbenchPageTest()
    {
        m_workbench.registerEditor(s_editorId, [] { return std::make_unique<TestEditor>(); });
        m_workbench.registerView(s_viewId, [] { return std::make_unique<Testing::TestView>(); });
        m_window = m_workbench.start();
        m_page = m_window->getActivePage();
    }

    TestEditor* open(const QString& name)
    {
        // The cast holds because the factory registered for this id makes nothing but TestEditor.
        return static_cast<TestEditor*>(
            m_page->openEditor(std::make_unique<NamedInput>(name), s_editorId));
    }

    void clickCloseButton(int index)
    {
        QTabBar* bar = m_page->getEditorArea().tabBar();
        // The style decides on which side of a tab the close button sits, so the side is looked
        // up; a fixed one would find no button on some platforms.
        const auto side = static_cast<QTabBar::ButtonPosition>(
            bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
        QWidget* button = bar->tabButton(index, side);
        // In a helper, a failed ASSERT leaves only the helper and not the calling test.
        ASSERT_NE(qobject_cast<QAbstractButton*>(button), nullptr);
        qobject_cast<QAbstractButton*>(button)->click();
    }

    /// Lets the posted close request ask, answers its question, and lets the answer act;
    /// deferred deletes stay pending.
    static void answerQuestion(QMessageBox::StandardButton answer)
    {
        QCoreApplication::sendPostedEvents();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(answer)->click();
        QCoreApplication::sendPostedEvents();
    }

    // Reads the texts in tab order, so comparing lists checks the position of the tabs as well as
    // their markers.
    QStringList tabTexts() const
    {
        QStringList texts;
        const QTabWidget& area = m_page->getEditorArea();
        for (int i = 0; i < area.count(); ++i)
            texts << area.tabText(i);
        return texts;
    }

    // Declared before the workbench, which takes a reference to it: members are built in this
    // order and destroyed in reverse.
    Testing::LoggingWorkbenchAdvisor m_advisor;
    Workbench m_workbench {m_advisor};
    WorkbenchWindow* m_window = nullptr;
    WorkbenchPage* m_page = nullptr;
};

TEST_F(WorkbenchPageTest, TheEditorAreaHasClosableMovableTabs)
{
    EXPECT_TRUE(m_page->getEditorArea().tabsClosable());
    EXPECT_TRUE(m_page->getEditorArea().isMovable());
    EXPECT_EQ(m_window->centralWidget(), &m_page->getEditorArea());
}

TEST_F(WorkbenchPageTest, AnEditorOpensInItsOwnTabNextToTheActiveOne)
{
    TestEditor* a = open(QStringLiteral("A"));
    open(QStringLiteral("B"));
    m_page->activate(a);
    // With tabs A, B and A active at index 0, C goes in at index 1 and B moves to 2. Without the
    // activate call B would be active and C would land at the end.
    TestEditor* c = open(QStringLiteral("C"));

    EXPECT_EQ(tabTexts(),
              QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(m_page->getActiveEditor(), c);
    EXPECT_EQ(m_page->getEditorArea().tabToolTip(1), QStringLiteral("C tip"));
    const auto references = m_page->getEditorReferences();
    ASSERT_EQ(references.size(), 3U);
    // The references follow the tab order, not the order of opening, so index 1 is C.
    EXPECT_EQ(references[1].getPartName(), QStringLiteral("C"));
    EXPECT_EQ(references[1].getEditor(true), c);
    EXPECT_EQ(&c->getSite()->getPage(), m_page);
    EXPECT_EQ(c->getSite()->getId(), s_editorId);
}

TEST_F(WorkbenchPageTest, AnUnknownEditorIdOpensNothing)
{
    EXPECT_THROW(m_page->openEditor(std::make_unique<NamedInput>(QStringLiteral("A")),
                                    QStringLiteral("no.such.editor")),
                 PartInitFailure);
    // The failed open must leave neither an empty tab nor an active part behind.
    EXPECT_EQ(m_page->getEditorArea().count(), 0);
    EXPECT_EQ(m_page->getActivePart(), nullptr);
}

TEST_F(WorkbenchPageTest, ADirtyEditorShowsTheMarkerOnItsTab)
{
    TestEditor* editor = open(QStringLiteral("A"));
    editor->setDirty(true);
    EXPECT_EQ(tabTexts(), QStringList({QStringLiteral("*A")}));
    editor->setDirty(false);
    EXPECT_EQ(tabTexts(), QStringList({QStringLiteral("A")}));
}

// One answer to the save question, with what should follow from it: whether the tab closes and how
// many saves are attempted.
struct CloseCase
{
    const char* name;
    QMessageBox::StandardButton answer;
    bool saveSucceeds;
    bool closed;
    int saves;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CloseCase. Failures then show the case name rather than raw bytes.
void PrintTo(const CloseCase& closeCase, std::ostream* out)
{
    *out << closeCase.name;
}

class CloseDirtyEditor : public WorkbenchPageTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseDirtyEditor, AsksBeforeClosingUnsavedWork)
{
    TestEditor* editor = open(QStringLiteral("A"));
    QPointer<TestEditor> watched = editor;
    // Set before the close is requested, since doSave reads it when the answer is handled.
    editor->saveSucceeds = GetParam().saveSucceeds;
    editor->setDirty(true);

    // The question does not wait inside the click: a loop run there would run this timer.
    Kelvane::Testing::NestedLoopProbe probe([&] {
        // Closes a question that waits in a nested loop, so the test fails at the check below
        // instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    clickCloseButton(0);
    probe.callReturned();
    ASSERT_FALSE(probe.ranNested());
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(GetParam().answer)->click();
    // The answer is acted on from the event loop; deferred deletes stay pending here.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(m_page->getEditorArea().count(), GetParam().closed ? 0 : 1);
    // In the failing case the save is attempted once, the editor stays dirty and the tab remains:
    // one save, no disposal, one tab. Reading editor after a close works because its deletion is
    // only pending.
    EXPECT_EQ(editor->saves, GetParam().saves);
    EXPECT_EQ(editor->disposals, GetParam().closed ? 1 : 0);
    EXPECT_TRUE(watched); // deleted later, never during the close
}

// The last argument names each instance after its case. GoogleTest accepts only letters, digits
// and underscores there, hence "SaveThatFails" without spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseDirtyEditor,
    ::testing::Values(CloseCase {"Cancel", QMessageBox::Cancel, true, false, 0},
                      CloseCase {"Discard", QMessageBox::Discard, true, true, 0},
                      CloseCase {"Save", QMessageBox::Save, true, true, 1},
                      CloseCase {"SaveThatFails", QMessageBox::Save, false, false, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(WorkbenchPageTest, ACleanEditorClosesWithoutAsking)
{
    TestEditor* editor = open(QStringLiteral("A"));
    // Left empty until the callback runs, so a callback that was never called differs from one
    // that reported false.
    std::optional<bool> closed;
    m_page->closeEditor(editor, true, [&closed](bool done) { closed = done; });
    // Checked without pumping events: with nothing to ask, the callback has run before closeEditor
    // returns.
    EXPECT_EQ(closed, std::optional<bool>(true));
    EXPECT_EQ(m_page->getEditorArea().count(), 0);
    EXPECT_EQ(editor->disposals, 1);
}

TEST_F(WorkbenchPageTest, AViewOpensOnceAndIsBroughtToTheFrontAfterwards)
{
    ViewPart* view = m_page->showView(s_viewId);
    // Puts an editor in front, so that the second showView has something to bring the view in
    // front of.
    open(QStringLiteral("A"));
    ASSERT_NE(m_page->getActivePart(), view);

    EXPECT_EQ(m_page->showView(s_viewId), view);
    EXPECT_EQ(m_page->getActivePart(), view);
    // Still the view and the editor: showing the view again added no tab.
    EXPECT_EQ(m_page->getEditorArea().count(), 2);
    EXPECT_EQ(m_page->findView(s_viewId), view);
    EXPECT_THROW(m_page->showView(QStringLiteral("no.such.view")), PartInitFailure);
}

TEST_F(WorkbenchPageTest, SignalsWhenAPartBecomesActiveOrInactive)
{
    TestEditor* a = open(QStringLiteral("A"));
    TestEditor* b = open(QStringLiteral("B"));
    // The spies are made after both editors are open, so their counts start from zero with B
    // active.
    QSignalSpy activated(m_page, &WorkbenchPage::partActivated);
    QSignalSpy deactivated(m_page, &WorkbenchPage::partDeactivated);

    m_page->getEditorArea().setCurrentIndex(0); // the user picks tab A
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<WorkbenchPart*>(), a);
    ASSERT_EQ(deactivated.count(), 1);
    EXPECT_EQ(deactivated.at(0).at(0).value<WorkbenchPart*>(), b);

    // A is active at this point, so closing it deactivates A and activates B, which raises both
    // counts from 1 to 2.
    m_page->closeEditor(a, false);
    EXPECT_EQ(deactivated.count(), 2);
    EXPECT_EQ(deactivated.at(1).at(0).value<WorkbenchPart*>(), a);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(m_page->getActivePart(), b);
}

TEST_F(WorkbenchPageTest, ClosingTheWindowAsksForEveryDirtyEditorAfterTheCloseRequest)
{
    TestEditor* editor = open(QStringLiteral("A"));
    editor->setDirty(true);
    QPointer<WorkbenchWindow> window = m_window;

    // No question waits inside the close request: an event loop run there would run this
    // timer (and answer the question).
    bool loopRanInside = false;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&loopRanInside] {
        loopRanInside = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // A zero timer fires as soon as an event loop runs, which makes it a detector for a loop
    // inside the close call that follows.
    inside.start(0);
    EXPECT_FALSE(m_window->close());
    EXPECT_FALSE(loopRanInside);
    // Stopped so that it cannot close the question that answerQuestion is about to answer.
    inside.stop();

    answerQuestion(QMessageBox::Cancel);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_page->getEditorArea().count(), 1);

    // Cancelling left the editor dirty, so a second request asks again; this time the answer lets
    // the window go.
    EXPECT_FALSE(m_window->close());
    answerQuestion(QMessageBox::Discard);
    EXPECT_EQ(editor->saves, 0);
    // The window is closed but not yet deleted, because deferred deletes have not run, so it can
    // still be asked whether it is visible.
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_workbench.getWorkbenchWindows().empty());
}

TEST_F(WorkbenchPageTest, CancellingTheWindowCloseLeavesEveryTabOpen)
{
    // Unchanged tabs on both sides of the unsaved one, whatever order they are asked in.
    open(QStringLiteral("Clean1"));
    TestEditor* dirty = open(QStringLiteral("Dirty"));
    open(QStringLiteral("Clean2"));
    dirty->setDirty(true);
    // Taken after the dirty flag is set, so the expected list is Clean1, *Dirty, Clean2, marker
    // included.
    const QStringList before = tabTexts();

    EXPECT_FALSE(m_window->close());
    answerQuestion(QMessageBox::Cancel);

    EXPECT_TRUE(m_window->isVisible());
    // Clean tabs need no question, but they must not be closed ahead of the answer: a cancel could
    // not bring them back.
    EXPECT_EQ(tabTexts(), before);
    EXPECT_EQ(dirty->disposals, 0);
}

} // namespace
} // namespace Kelvane::Workbench
