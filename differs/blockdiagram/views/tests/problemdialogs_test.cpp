/*
 * Checks how the problems of a block-diagram model are listed, explained and reported to
 * listeners. The tests write a small model as text with a chosen number of lines that lead
 * nowhere, read it back through ModelFiles, and give the document to a ProblemListPanel or a
 * ShowProblemsAction. Choosing a row then has two effects that are compared with the document's
 * own records: the trace text changes and an event reaches the listener of that side. The
 * fixture's two recorders keep the sides apart, so a test can tell which document a row belonged
 * to.
 */
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/problemdialogs.h>

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/model/tests/modeltesting.h>

#include <core/services/failures/failures.h>
#include <core/ui/kit/listenerlist.h>

#include <tests/support/qtprinters.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace Kelvane::BlockDiagram {
namespace {

using Testing::LineSpec;
using Testing::ModelBuilder;
using Testing::ModelFiles;

// Stands in for the viewer's listener and notes what it is told instead of acting on it.
class ProblemRowRecorder : public Ui::Listener
{
public:
    void handleEvent(Ui::Event& event) override
    {
        events.emplace_back(event.type, DiagramPane::elementOf(event));
    }
    // Events in order of arrival. Nothing clears the list, so counts run from the start of a test.
    std::vector<std::pair<int, const DiagramElement*>> events;
};

/// A model of three blocks; `broken` lines lead to a block that does not exist, each a
/// problem of its line.
QByteArray problemModelText(int broken)
{
    // The broken lines all leave port 1 of "Block 0" and differ in name and target: with `broken`
    // = 2 they are "broken 0" to "Nobody 0" and "broken 1" to "Nobody 1". The tests find a row by
    // the line name and its trace by the target name.
    ModelBuilder builder = ModelBuilder::generated(3);
    for (int i = 0; i < broken; ++i) {
        builder.root.lines.push_back({QStringLiteral("broken %1").arg(i),
                                      QStringLiteral("Block 0"),
                                      QStringLiteral("1"),
                                      QStringLiteral("Nobody %1").arg(i),
                                      QStringLiteral("1"),
                                      QString(),
                                      {}});
    }
    return builder.textForm();
}

class ProblemDialogsTest : public ::testing::Test
{
protected:
    std::unique_ptr<ModelDocument> open(const QString& name, const QByteArray& text)
    {
        return m_files.openText(name, text);
    }
    // Reads column 1, which carries the text; column 0 has the icon alone.
    static QStringList rowTexts(const ProblemListPanel& panel)
    {
        QStringList texts;
        for (int row = 0; row < panel.model().rowCount(); ++row)
            texts << panel.model().index(row, 1).data().toString();
        return texts;
    }
    // Moves the current index as the keyboard would, so the panel needs no visible window or
    // geometry.
    static void choose(ProblemListPanel& panel, int row)
    {
        panel.table()->setCurrentIndex(panel.model().index(row, 1));
    }

    // Declared first and therefore destroyed last, after the recorders and the shell.
    ModelFiles m_files;
    // Parent of the dialogs. Tests that depend on visibility or mouse positions show it first.
    QWidget shell;
    ProblemRowRecorder left;
    ProblemRowRecorder right;
};

TEST_F(ProblemDialogsTest, RowsAreTheProblemsInTheOrderReported)
{
    const auto clean = open(QStringLiteral("clean.mdl"), problemModelText(0));
    EXPECT_FALSE(clean->hasProblems());
    EXPECT_TRUE(ProblemContentProvider::elements(clean.get()).empty());
    // The provider takes the document, not the model inside it; any mix-up of the two is answered
    // with an exception rather than an empty list.
    EXPECT_THROW(ProblemContentProvider::elements(&clean->model()), Core::IllegalArgument);

    const auto broken = open(QStringLiteral("broken.mdl"), problemModelText(3));
    // Fatal on a mismatch, because the loop below asks for rows 0 to 2.
    ASSERT_EQ(broken->problems().size(), 3u);
    ProblemListPanel panel(nullptr, *broken, &left);
    EXPECT_EQ(rowTexts(panel),
              (QStringList {QStringLiteral("broken 0"), QStringLiteral("broken 1"),
                            QStringLiteral("broken 2")}));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(panel.model().index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_TRUE(panel.model().index(row, 0).data().toString().isEmpty());
    }
    EXPECT_EQ(panel.model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              ProblemLabelProvider::ELEMENT_HEADER);
}

TEST_F(ProblemDialogsTest, AnElementWithoutIconGetsTheFallbackIcon)
{
    // A problem need not belong to an element: this record has an exception and a null element.
    const ProblemRecord orphan(std::make_exception_ptr(Core::IllegalArgument(QStringLiteral("x"))),
                               nullptr);
    const QIcon fallback
        = ElementLabelProvider::shared().iconNamed(ProblemLabelProvider::FALLBACK_ICON);
    // Without this check two null icons would give equal empty images and the comparison below
    // would prove nothing.
    ASSERT_FALSE(fallback.isNull());
    // QIcon has no equality operator, so both icons are rendered at 16 pixels and compared as
    // images.
    EXPECT_EQ(ProblemLabelProvider::columnImage(orphan, 0).pixmap(16).toImage(),
              fallback.pixmap(16).toImage());
    EXPECT_TRUE(ProblemLabelProvider::columnImage(orphan, 1).isNull());
    EXPECT_TRUE(ProblemLabelProvider::columnText(orphan, 1).isEmpty());
}

TEST_F(ProblemDialogsTest, AnIncompleteFileShowsWhereReadingStopped)
{
    const QByteArray whole = problemModelText(0);
    // A continued value with nothing before it to continue stops the reading.
    const auto cut = open(QStringLiteral("cut.mdl"), "\"orphan\"\n" + whole);
    ASSERT_TRUE(cut->isIncomplete());
    ShowProblemsAction action(&shell, *cut, &left);
    // Calls run() directly, so the dialog opens without a trigger of the action and without a
    // visible shell.
    action.run();
    ASSERT_NE(action.dialog(), nullptr);
    ProblemListPanel& panel = *action.dialog()->panels().front();
    ASSERT_GE(panel.model().rowCount(), 1);
    // Compares addresses: the row refers to the document's own record, not to a copy of it.
    EXPECT_EQ(panel.model().record(0), &cut->problems().front());
    choose(panel, 0);
    EXPECT_TRUE(panel.traceText()->toPlainText().contains(cut->problems().front().message()))
        << panel.traceText()->toPlainText().toStdString();
    action.dialog()->close();
}

TEST_F(ProblemDialogsTest, TheNoteSaysWhatTheComparisonMakesOfWhatCouldNotBeRead)
{
    const auto leftModel = open(QStringLiteral("left.mdl"), problemModelText(1));
    const auto rightModel = open(QStringLiteral("right.mdl"), problemModelText(1));
    ASSERT_EQ(leftModel->problems().size(), 1u);
    const DiagramComparison comparison(
        *leftModel, *rightModel, DiagramComparisonOptions::from(DiagramDifferSettings(), false));
    // The line that could not be read in full is in the comparison, paired with its twin.
    const DiagramElement* unreadable = leftModel->problems().front().element();
    ASSERT_NE(unreadable, nullptr);
    // The lookup starts from the left element, so a non-null right side proves that the unreadable
    // line found its counterpart.
    const Tree::PairNode* pair = comparison.pairNodeOf(unreadable);
    ASSERT_NE(pair, nullptr);
    EXPECT_NE(DiagramComparison::elementOf(pair->right()), nullptr);

    ShowProblemsAction action(&shell, *leftModel, rightModel.get(), &left, &right);
    action.run();
    ASSERT_NE(action.dialog(), nullptr);
    QString note;
    // The note is recognised by its wording among the dialog's labels. If no label matches, `note`
    // stays empty and the first expectation fails; the check for the absent phrase alone would
    // pass on an empty note.
    for (const QLabel* label : action.dialog()->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("could not be read in full")))
            note = label->text();
    }
    EXPECT_FALSE(note.isEmpty());
    EXPECT_FALSE(note.contains(QStringLiteral("left out of the diagrams and the comparison")));
    EXPECT_TRUE(note.contains(QStringLiteral("the comparison pairs it"))) << note.toStdString();
    action.dialog()->close();
}

TEST_F(ProblemDialogsTest, ChoosingARowShowsOnlyItsTraceAndTellsTheListener)
{
    const auto broken = open(QStringLiteral("broken.mdl"), problemModelText(2));
    ProblemListPanel panel(nullptr, *broken, &left);
    choose(panel, 0);
    const QString first = panel.traceText()->toPlainText();
    EXPECT_TRUE(first.contains(QStringLiteral("Nobody 0"))) << first.toStdString();
    choose(panel, 1);
    const QString second = panel.traceText()->toPlainText();
    EXPECT_TRUE(second.contains(QStringLiteral("Nobody 1"))) << second.toStdString();
    // The second trace replaces the first instead of being appended to it.
    EXPECT_FALSE(second.contains(QStringLiteral("Nobody 0"))) << second.toStdString();
    // Two choices give exactly two events, so setting the current row must not report twice. The
    // size is asserted before events[1] is read.
    ASSERT_EQ(left.events.size(), 2u);
    EXPECT_EQ(left.events[1].first, DiagramPane::SELECTION_EVENT);
    EXPECT_EQ(left.events[1].second, broken->problems()[1].element());
}

TEST_F(ProblemDialogsTest, AComparisonHasTwoTabsAndEachTellsItsOwnSide)
{
    const auto clean = open(QStringLiteral("left.mdl"), problemModelText(0));
    const auto broken = open(QStringLiteral("right.mdl"), problemModelText(2));
    // The dialog's visibility and the mouse clicks below need a parent that is on screen.
    shell.show();
    ShowProblemsAction action(&shell, *clean, broken.get(), &left, &right);
    action.trigger();
    DocumentProblemsDialog* dialog = action.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), DocumentProblemsDialog::TITLE);
    EXPECT_EQ(dialog->size(), QSize(500, 500));
    EXPECT_FALSE(dialog->isModal());
    auto* tabs = dialog->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), ComparisonProblemsDialog::LEFT_TAB);
    EXPECT_EQ(tabs->tabText(1), ComparisonProblemsDialog::RIGHT_TAB);
    // Panels are in tab order, left then right, and a document without problems still has its
    // panel, with no rows.
    ASSERT_EQ(dialog->panels().size(), 2u);
    EXPECT_EQ(dialog->panels()[0]->model().rowCount(), 0);
    ProblemListPanel& rightPanel = *dialog->panels()[1];
    ASSERT_EQ(rightPanel.model().rowCount(), 2);

    // The right table is on the second tab, which has to be current before its cells can be
    // clicked.
    tabs->setCurrentIndex(1);
    QTableView* table = rightPanel.table();
    // visualRect answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the table.
    const QRect cell = table->visualRect(rightPanel.model().index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // Looks at the last event and leaves open how many a mouse click produces.
    ASSERT_FALSE(right.events.empty());
    EXPECT_EQ(right.events.back().first, DiagramPane::SELECTION_EVENT);
    EXPECT_EQ(right.events.back().second, broken->problems()[1].element());
    // A double click must end with the default selection event, whatever selection events come
    // before it.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(right.events.back().first, DiagramPane::DEFAULT_SELECTION_EVENT);
    EXPECT_EQ(right.events.back().second, broken->problems()[1].element());
    // Both listeners were given to the action, yet choices on the right tab never reach the left
    // one.
    EXPECT_TRUE(left.events.empty());
    dialog->close();
}

TEST_F(ProblemDialogsTest, TheActionIsDisabledWhileItsDialogIsOpen)
{
    const auto broken = open(QStringLiteral("broken.mdl"), problemModelText(1));
    shell.show();
    ShowProblemsAction action(&shell, *broken, &left);
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    // A QPointer turns null when the dialog is destroyed, which lets the test observe the deletion
    // after close().
    QPointer<DocumentProblemsDialog> first = action.dialog();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(first->parentWidget(), &shell);
    // One document needs no tabs; the tab widget belongs to the two-document dialog.
    EXPECT_EQ(first->findChild<QTabWidget*>(), nullptr);
    first->close();
    // No event loop runs here, so the deferred deletion requested on closing is delivered by hand.
    // The action is expected to be enabled again once the dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(action.isEnabled());
    // The action can be used again: a second trigger opens another dialog and disables it once
    // more.
    action.trigger();
    ASSERT_NE(action.dialog(), nullptr);
    EXPECT_FALSE(action.isEnabled());
}

} // namespace
} // namespace Kelvane::BlockDiagram
