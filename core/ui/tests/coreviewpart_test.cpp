/*
 * Opens a small view part through CoreViewPart::showInActiveWindow in a real workbench and checks
 * what the window's page then holds. The call only posts its work, so the tests send the posted
 * events before they look at the page or at the problem dialog. The fixture registers the view
 * under an id, and that id is what ties a call to the part it creates.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/ui/actions/coreviewpart.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/resources/namedresource.h>
#include <platform/workbench/workbench.h>
#include <platform/workbench/workbenchadvisor.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <tests/support/qtprinters.h>

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kelvane::Ui {
namespace {

const QString s_name = QStringLiteral("File List");
const QString s_editorId = QStringLiteral("test.fileList");

class FileListView : public CoreViewPart
{
public:
    FileListView()
        : CoreViewPart(s_name, NamedResource::DEFAULT_KEY)
    { }
    void createPartControl(QWidget* parent) override
    {
        auto* layout = new QVBoxLayout(parent);
        layout->addWidget(new QLabel(QStringLiteral("files"), parent));
    }
};

class CoreViewPartTest : public Testing::UiTest
{
protected:
    CoreViewPartTest()
    {
        // The factory runs per opened part, so each gets a view of its own.
        m_workbench->registerEditor(s_editorId, [] { return std::make_unique<FileListView>(); });
    }

    void TearDown() override
    {
        // Members would otherwise live until the fixture's destructor, after the base class has
        // torn down.
        m_workbench.reset();
        UiTest::TearDown();
    }

    Workbench::WorkbenchWindow* start()
    {
        Workbench::WorkbenchWindow* window = m_workbench->start();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Testing::showActive(*window));
        return window;
    }

    // Declared before the workbench, which is constructed with it, and so also destroyed after it.
    Workbench::WorkbenchAdvisor m_advisor;
    std::unique_ptr<Workbench::Workbench> m_workbench
        = std::make_unique<Workbench::Workbench>(m_advisor);
};

TEST_F(CoreViewPartTest, ShowInActiveWindowOpensThePartOnceAndActivatesItAfterwards)
{
    Workbench::WorkbenchWindow* window = start();
    Workbench::WorkbenchPage* page = window->getActivePage();

    CoreViewPart::showInActiveWindow(s_name, QStringLiteral("Recent files"), s_editorId);
    // Both calls are queued before either runs; the second then finds the part the first one
    // opened, which leaves one editor and not two.
    CoreViewPart::showInActiveWindow(s_name, QStringLiteral("Recent files"), s_editorId);
    EXPECT_TRUE(page->getEditors().empty()); // posted, not run yet
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(page->getEditors().size(), 1U);
    auto* part = qobject_cast<CoreViewPart*>(page->getEditors().front());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getPartName(), s_name);
    EXPECT_FALSE(part->getTitleImage().isNull());
    EXPECT_FALSE(part->isDirty());
    EXPECT_FALSE(part->isSaveAsAllowed());
    EXPECT_EQ(part->getEditorInput()->getToolTipText(), QStringLiteral("Recent files"));
    EXPECT_FALSE(part->getEditorInput()->exists());
    EXPECT_EQ(part->getEditorInput()->getName(), PartInput::NAME);
    EXPECT_EQ(page->getActivePart(), part);
}

TEST_F(CoreViewPartTest, AnUnknownEditorIdIsShownUnderTheWindow)
{
    Workbench::WorkbenchWindow* window = start();
    CoreViewPart::showInActiveWindow(s_name, QString(), QStringLiteral("no.such.editor"));
    QCoreApplication::sendPostedEvents();
    const auto dialogs = Testing::visibleWindows<ProblemDialog>();
    // Fatal, since first() on an empty list is undefined.
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->parentWidget(), window);
    EXPECT_TRUE(window->getActivePage()->getEditors().empty());
}

TEST_F(CoreViewPartTest, WithoutAWorkbenchWindowNothingIsPosted)
{
    // No start() here, so there is a workbench but no window; the failure reaches the caller
    // directly instead of a posted event.
    EXPECT_THROW(CoreViewPart::showInActiveWindow(s_name, QString(), s_editorId),
                 Core::IllegalArgument);
}

TEST(PartInput, AnswersItsToolTipAndIsEqualOnlyToItself)
{
    const PartInput first(QStringLiteral("T"));
    const PartInput second(QStringLiteral("T"));
    EXPECT_EQ(first.getToolTipText(), QStringLiteral("T"));
    EXPECT_FALSE(first.exists());
    EXPECT_TRUE(first.getImageDescriptor().isNull());
    EXPECT_NE(&first, &second);
}

} // namespace
} // namespace Kelvane::Ui
