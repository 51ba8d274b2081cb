/*
 * Puts the same test content panel into its two homes, embedded in another widget and in a window
 * of its own, and checks what each home makes of the panel's actions and title. Both tests write
 * two text files, wrap PanelDifferType in a descriptor and let the host build the panel from the
 * inputs and the choice. The panel loads in the background, so checks on its actions first wait
 * for the load. The window test goes on to edit, save and close with unsaved changes.
 */
#include "testpanels.h"

#include <core/compare/choice/comparisonhostpanel.h>
#include <core/compare/choice/comparisonwindow.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/tests/testdiffers.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;
using TestPanels::TestContentPanel;

/// A differ type whose panel is the test content panel.
class PanelDifferType : public TestDiffers::PredicateDifferType
{
public:
    PanelDifferType()
        : PredicateDifferType(u"test.panel"_s, TestDiffers::twoWithExtension(u".txt"_s))
    { }
    // The host calls the returned function to make its panel, which is how a TestContentPanel gets
    // into both hosts below.
    PanelClass panelClassFor(const FileItems&) const override
    {
        return {u"TestContentPanel"_s,
                [](ComparisonHost& host, const FileItems& inputs, const DifferChoice& choice) {
                    return new TestContentPanel(host, inputs, choice);
                }};
    }
};

TEST(ComparisonHostPanelTest, TheEmbeddedComparisonKeepsItsActionsAndTitleInThePanel)
{
    LocalFileSystemScope local;
    QTemporaryDir dir;
    FileItems inputs;
    for (const QString& name : {u"a.txt"_s, u"b.txt"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        inputs.append(LocalFileSystemScope::item(file.fileName()));
    }
    const auto descriptor = std::make_shared<const DifferDescriptor>(
        u"test.panel"_s, std::make_shared<PanelDifferType>(), u"test/panel"_s, true);
    const DifferChoice choice(descriptor, nullptr);

    QWidget window;
    auto* host = new ComparisonHostPanel(&window, inputs, choice);
    // The host marks its own copy of the choice as embedded; the caller's stays as it was, while
    // the panel's says embedded.
    EXPECT_FALSE(choice.isEmbedded());
    auto* panel = dynamic_cast<TestContentPanel*>(host->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->choice().isEmbedded());
    EXPECT_TRUE(panel->isActive());
    // Reload is disabled while a load runs, so its becoming enabled tells that the load has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));

    QStringList texts;
    for (QAction* action : host->toolBar().actions())
        texts.append(action->isSeparator() ? u"|"_s : action->text());
    // An embedded comparison offers neither Save nor the review of changes.
    EXPECT_EQ(texts, (QStringList {u"Own"_s, u"|"_s, u"Reload"_s, u"Options"_s}));
    EXPECT_TRUE(host->actions().contains(panel->reloadAction()));
    EXPECT_EQ(host->title(), u"a.txt/b.txt"_s);
}

} // namespace
} // namespace Kelvane::Compare

namespace Kelvane::Compare {
namespace {

TEST(ComparisonWindowTest, AComparisonInAWindowOfItsOwnKeepsItsActionsAndTitleThere)
{
    LocalFileSystemScope local;
    QTemporaryDir dir;
    FileItems inputs;
    for (const QString& name : {u"a.txt"_s, u"b.txt"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        inputs.append(LocalFileSystemScope::item(file.fileName()));
    }
    const auto descriptor = std::make_shared<const DifferDescriptor>(
        u"test.panel"_s, std::make_shared<PanelDifferType>(), u"test/panel"_s, true);
    // The window deletes itself after it has closed; the QPointer then turns null, which the last
    // check waits for.
    QPointer<ComparisonWindow> window
        = new ComparisonWindow(inputs, DifferChoice(descriptor, nullptr));
    auto* panel = dynamic_cast<TestContentPanel*>(window->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->choice().isEmbedded());
    EXPECT_TRUE(panel->isActive());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->reloadAction()->isEnabled(); }, 5000));
    EXPECT_TRUE(window->toolBar().actions().contains(panel->saveAction()));
    EXPECT_TRUE(window->actions().contains(panel->reloadAction()));
    EXPECT_EQ(window->windowTitle(), u"a.txt/b.txt"_s);
    panel->edit(0, "edited");
    // The star stands for unsaved changes and goes again with the save.
    EXPECT_EQ(window->windowTitle(), u"*a.txt/b.txt"_s);
    panel->saveAction()->trigger();
    EXPECT_EQ(window->windowTitle(), u"a.txt/b.txt"_s);

    // Unsaved changes: closing asks without waiting, and only yes closes.
    panel->edit(0, "again");
    // Finds the question by looking through the visible top-level widgets, since close() returns
    // without handing it out.
    const auto openBox = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    // No has to come first: it leaves the window open, so the next close() asks again, and Yes
    // then ends it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        window->close();
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(window->isVisible());
        box->button(answer)->click();
        // Lets the event loop deliver the answer before the next turn uses the window.
        QTest::qWait(50);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
}

} // namespace
} // namespace Kelvane::Compare
