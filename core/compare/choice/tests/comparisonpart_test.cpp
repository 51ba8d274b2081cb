/*
 * Runs ComparisonPart inside a started workbench and checks that a panel's actions, keys, dirty
 * state and loading follow the tab that holds it. The fixture installs the part, starts the window
 * and keeps its active page; open() writes two files, opens an editor on them and returns once the
 * panel has loaded. An active panel has its actions in two places, the window's shared tool bar
 * and the part's own content parent, so the tests look at both. The last test goes through
 * ItemOpening instead, with a file system that counts calls, and has to put the shared registry
 * and associations back itself.
 */
#include "testpanels.h"

#include <core/compare/choice/comparisonpart.h>
#include <core/compare/choice/itemopening.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/compare/tests/testdiffers.h>
#include <core/services/failures/failures.h>
#include <platform/workbench/tests/testparts.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <platform/contribution.h>
#include <tests/support/countingfilesystem.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;
using TestPanels::TestContentPanel;

/// A text type whose comparisons show in the test's content panel.
class ContentPanelDifferType : public TestDiffers::PredicateDifferType
{
public:
    using PredicateDifferType::PredicateDifferType;
    PanelClass panelClassFor(const FileItems&) const override
    {
        // The name is paired with a factory that builds the panel when the comparison opens; the
        // inputs play no part in choosing the class.
        return {u"TestContentPanel"_s,
                [](ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice) {
                    return new TestContentPanel(host, inputs, choice);
                }};
    }
};

class ComparisonPartTest : public ::testing::Test
{
protected:
    ComparisonPartTest()
    {
        // The order matters: the part is installed before the workbench starts, and the page can
        // be asked for only from the window that start() returns.
        ComparisonPart::install(m_workbench);
        m_window = m_workbench.start();
        m_page = m_window->getActivePage();
    }
    ~ComparisonPartTest() override
    {
        // Closing here, in the destructor body, happens while the temporary folder, the local file
        // system scope and the advisor still exist, because members are destroyed after the body.
        // The raw window and page pointers must not be used from here on.
        m_workbench.close();
        // The opener is static in DifferType and outlives the fixture, so it is emptied, or a
        // later test could call into a workbench that is gone.
        DifferType::setPartOpener({});
    }

    // Replaces a file of the same name, since WriteOnly truncates. The bytes are flushed when the
    // QFile goes out of scope, so the returned full path can be read at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Overwrites both named files with "one" and "two", so a test must not expect earlier content
    // to survive this call.
    ComparisonPart* open(const QString& first, const QString& second)
    {
        const PanelClass panelClass {
            u"TestContentPanel"_s,
            [](ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice) {
                return new TestContentPanel(host, inputs, choice);
            }};
        // The input carries the panel class itself, so the test's panel is shown without asking
        // the differ type for one. The choice has null settings.
        auto input = std::make_shared<ComparisonInput>(
            FileItems {LocalFileSystemScope::item(write(first, "one")),
                       LocalFileSystemScope::item(write(second, "two"))},
            DifferChoice(
                TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
                nullptr),
            panelClass);
        auto* part = qobject_cast<ComparisonPart*>(
            m_page->openEditor(std::make_unique<ComparisonEditorInput>(input), ComparisonPart::ID));
        EXPECT_NE(part, nullptr);
        auto* panel = static_cast<TestContentPanel*>(part->panel());
        // An enabled reload action is the sign that loading has ended. The wait runs the event
        // loop, which lets results from worker threads arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
        return part;
    }
    QToolBar& bar() { return ComparisonPart::panelToolBar(*m_window); }

    LocalFileSystemScope m_local;
    QTemporaryDir m_dir;
    // Must stay declared before the workbench, which is built from it: members are destroyed in
    // reverse order, so the advisor outlives its user.
    Workbench::Testing::LoggingWorkbenchAdvisor m_advisor;
    Workbench::Workbench m_workbench {m_advisor};
    Workbench::WorkbenchWindow* m_window = nullptr;
    Workbench::WorkbenchPage* m_page = nullptr;
};

// Opening the second tab is enough to make it active; activating the first one then shows that the
// actions move in both directions.
TEST_F(ComparisonPartTest, OnlyTheActiveTabShowsItsActionsAndKeys)
{
    ComparisonPart* first = open(u"a.txt"_s, u"b.txt"_s);
    // The part's name joins the file names of the inputs with a slash and leaves their folders
    // out.
    EXPECT_EQ(first->getPartName(), u"a.txt/b.txt"_s);
    ComparisonPart* second = open(u"c.txt"_s, u"d.txt"_s);
    auto* firstPanel = static_cast<TestContentPanel*>(first->panel());
    auto* secondPanel = static_cast<TestContentPanel*>(second->panel());

    EXPECT_EQ(m_page->getActivePart(), second);
    EXPECT_TRUE(secondPanel->isActive());
    EXPECT_FALSE(firstPanel->isActive());
    EXPECT_TRUE(bar().actions().contains(secondPanel->reloadAction()));
    EXPECT_FALSE(bar().actions().contains(firstPanel->reloadAction()));
    EXPECT_TRUE(second->contentParent().actions().contains(secondPanel->reloadAction()));
    // With this context a key fires only while the focus is in the widget that holds the action or
    // in one of its children. That lets two tabs use the same keys without Qt seeing them as
    // ambiguous.
    EXPECT_EQ(secondPanel->reloadAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);

    m_page->activate(first);
    EXPECT_TRUE(firstPanel->isActive());
    EXPECT_FALSE(secondPanel->isActive());
    EXPECT_TRUE(bar().actions().contains(firstPanel->own));
    EXPECT_FALSE(bar().actions().contains(secondPanel->own));
    // Leaving the tab bar is not enough: the action must also leave the content parent of the tab
    // that lost activation, or its key would still be bound there.
    EXPECT_FALSE(second->contentParent().actions().contains(secondPanel->reloadAction()));
}

TEST_F(ComparisonPartTest, PanelKeysActOnTheActiveTabOnlyAndNeverBehindAModalDialog)
{
    ComparisonPart* first = open(u"a.txt"_s, u"b.txt"_s);
    ComparisonPart* second = open(u"c.txt"_s, u"d.txt"_s);
    auto* firstPanel = static_cast<TestContentPanel*>(first->panel());
    auto* secondPanel = static_cast<TestContentPanel*>(second->panel());
    int firstRuns = 0;
    int secondRuns = 0;
    // Each panel counts into a variable of its own, so a key that ran the wrong panel's action, or
    // both, would show in the numbers.
    QObject::connect(firstPanel->own, &QAction::triggered, [&firstRuns] { ++firstRuns; });
    QObject::connect(secondPanel->own, &QAction::triggered, [&secondRuns] { ++secondRuns; });
    m_window->show();
    QApplication::setActiveWindow(m_window);
    // Qt matches shortcuts of this context against the active window, so the key presses mean
    // nothing until the window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));

    // The focus in the second tab: F7 runs its own action only.
    secondPanel->inputTable()->setFocus();
    QTest::keyClick(secondPanel->inputTable(), Qt::Key_F7);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(firstRuns, 0);

    m_page->activate(first);
    firstPanel->inputTable()->setFocus();
    QTest::keyClick(firstPanel->inputTable(), Qt::Key_F7);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);

    // Behind a modal dialog the key reaches no panel.
    QDialog modal(m_window);
    // Shown with show() and not exec(), which would block here: the test has to go on and send the
    // key while the dialog is open. The count must then stay at 1, its value from before the
    // dialog.
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    QTest::keyClick(firstPanel->inputTable(), Qt::Key_F7);
    EXPECT_EQ(firstRuns, 1);
    modal.close();
}

TEST_F(ComparisonPartTest, AnActionWhoseKeyIsTakenIsRefusedAndNothingOfThePanelStays)
{
    ComparisonPart* part = open(u"a.txt"_s, u"b.txt"_s);
    auto* panel = static_cast<TestContentPanel*>(part->panel());
    // The panel has to be inactive before the clash is set up, because the point is what
    // activate() does from a clean start. The check covers a panel that is still active when the
    // page has no active part.
    m_page->activate(nullptr);
    if (panel->isActive())
        panel->deactivate();
    auto* taken = new QAction(u"Taken"_s, &part->contentParent());
    // F5 is a key that one of the panel's own actions asks for, so activating the panel now finds
    // it bound on the same content parent.
    taken->setShortcut(QKeySequence(Qt::Key_F5));
    part->contentParent().addAction(taken);
    EXPECT_THROW(panel->activate(), Core::IllegalArgument);
    EXPECT_FALSE(panel->isActive());
    EXPECT_TRUE(bar().actions().isEmpty());
    // Comparing the whole list proves that a refused activation is undone completely: actions
    // added before the clash was found are gone, and the foreign action is left alone.
    EXPECT_EQ(part->contentParent().actions(), QList<QAction*> {taken});
}

TEST_F(ComparisonPartTest, TheAdapterGivesThePanelForThePanelClassOnly)
{
    ComparisonPart* part = open(u"a.txt"_s, u"b.txt"_s);
    EXPECT_EQ(part->getAdapter(ComparisonPanel::staticMetaObject), part->panel());
    // The lookup goes by the class asked for, not by inheritance: the panel is a widget, yet
    // asking for QWidget gives null.
    EXPECT_EQ(part->getAdapter(QWidget::staticMetaObject), nullptr);
    EXPECT_EQ(part->getAdapter(ComparisonPart::staticMetaObject), nullptr);
    EXPECT_EQ(&bar(), m_window->getPanelToolBar());
}

TEST_F(ComparisonPartTest, DirtyStateAndSaveReachThePanel)
{
    // Written here only to get the path for reading the file back; open() writes the same content
    // again.
    const QString a = write(u"a.txt"_s, "one");
    ComparisonPart* part = open(u"a.txt"_s, u"b.txt"_s);
    auto* panel = static_cast<TestContentPanel*>(part->panel());
    EXPECT_FALSE(part->isDirty());
    panel->edit(0, "saved");
    EXPECT_TRUE(part->isDirty());
    part->doSave();
    EXPECT_FALSE(part->isDirty());
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "saved");
    EXPECT_FALSE(part->isSaveAsAllowed());
    // The refusal is backed by an exception, so a caller that skips isSaveAsAllowed() does not get
    // a silent no-op.
    EXPECT_THROW(part->doSaveAs(), Core::IllegalArgument);
}

TEST_F(ComparisonPartTest, AnOpeningReadsEachInputOnceUpToTheLoadedComparisonAndAReloadReadsAgain)
{
    Testing::RemoteScope scope;
    Testing::CountingFileSystem& remote = scope.remote();
    remote.putFile(u"a.txt"_s, "left\n");
    remote.putFile(u"b.txt"_s, "right\n");
    const QString id = u"kelvane.text"_s;
    const auto text = std::make_shared<const DifferDescriptor>(
        id, std::make_shared<ContentPanelDifferType>(id, TestDiffers::twoWithExtension(u".txt"_s)),
        u"test/"_s + id, true);
    // The registry is filled with a single contribution, and the callback returns the prepared
    // descriptor without looking at it.
    DifferRegistry::loadFrom({Platform::Contribution(u"t"_s, {}, {}, id, {}, {})},
                             [&text](const Platform::Contribution&) { return text; });
    FileAssociations::setInstance(std::make_shared<FileAssociations>());
    // Gives null until the opening has reached the page, so it is asked again at each poll and not
    // kept.
    const auto panelOf = [this]() -> TestContentPanel* {
        auto* part = dynamic_cast<ComparisonPart*>(m_page->getActiveEditor());
        return part ? static_cast<TestContentPanel*>(part->panel()) : nullptr;
    };
    Choice::ItemOpening::startComparison({Testing::CountingFileSystem::item(u"a.txt"_s),
                                          Testing::CountingFileSystem::item(u"b.txt"_s)},
                                         m_window);
    // The outcome is stored and asserted only after the clean-up below, because a failing ASSERT
    // leaves the test at once and would leave the shared registry and associations changed.
    const bool loaded = QTest::qWaitFor(
        [&] {
            TestContentPanel* panel = panelOf();
            return panel && panel->reloadAction()->isEnabled() && panel->loaderRead
                && panel->loaderRead->size() == 2;
        },
        20000);
    QTest::qWait(100); // a list row asking for its entry would have asked by now
    // Taken before the reload, so that the reload's calls can be told apart by subtraction.
    const int opening = remote.workerCalls + remote.uiThreadCalls;
    int reloading = 0;
    if (loaded) {
        // A reload is where a fresh entry is the point: it asks again.
        TestContentPanel* panel = panelOf();
        panel->reloadAction()->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 20000));
        EXPECT_EQ(panel->text(0), "left\n");
        reloading = remote.workerCalls + remote.uiThreadCalls - opening;
    }
    // The editor is closed first, while the registry, the associations and the remote file system
    // it works with are still there.
    if (Workbench::EditorPart* editor = m_page->getActiveEditor())
        m_page->closeEditor(editor, false);
    FileAssociations::setInstance(nullptr);
    DifferRegistry::reset();
    ASSERT_TRUE(loaded);
    // Each input's entry once, by the opening, and its content once, by the load.
    EXPECT_EQ(opening, 4);
    // A lower bound, as the reload has to ask anew for two entries and two contents but may ask
    // for more.
    EXPECT_GE(reloading, 4);
    // The counter is not reset in between, so this covers the opening and the reload together.
    EXPECT_EQ(remote.uiThreadCalls, 0);
}

} // namespace
} // namespace Kelvane::Compare
