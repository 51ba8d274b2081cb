/*
 * Follows the loading of a comparison from worker steps to the panel, including steps that fail,
 * and what the options dialog does to a loaded panel. The fixture holds a.txt and b.txt in a fake
 * file system that counts content reads, which is how a fresh read is told from a cached one. It
 * also sets two static hooks, a dialog editor factory that gives a FakeEditor and a part opener
 * that merely notes the differ's id in openedIds; both are cleared at the end. Tests with a panel
 * wait for its reload action before they look at results.
 */
#include "testpanels.h"

#include <core/compare/choice/comparisonsteps.h>
#include <core/compare/choice/optionsdialog.h>

#include <core/compare/comparisoninput.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/tests/testdiffers.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/tests/fakefilesystem.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/resultholder.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QTest>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Core::Testing::FakeFileSystem;
using TestPanels::TestContentPanel;
using TestPanels::TestHost;

/// The choice editor of the differ choice dialog, played by a test double.
class FakeEditor : public Choice::ChoiceEditor
{
public:
    // The widget gets the area as its parent, and Qt deletes it with that parent, so the editor
    // keeps a plain pointer and must not delete it.
    explicit FakeEditor(QWidget* area)
        : m_widget(new QWidget(area))
    { }
    QWidget* widget() const override { return m_widget; }
    // Empty until setChoice() has been called. Both directions go through copy(), so the caller
    // and the editor do not share one choice.
    std::optional<DifferChoice> choice() const override
    {
        return m_choice ? std::optional(m_choice->copy()) : std::nullopt;
    }
    void setChoice(const DifferChoice& choice) override
    {
        m_choice = std::make_unique<DifferChoice>(choice.copy());
    }

private:
    QWidget* m_widget;
    std::unique_ptr<DifferChoice> m_choice;
};

class ComparisonStepsTest : public ::testing::Test
{
protected:
    ComparisonStepsTest()
    {
        m_fake->putFile(u"a.txt"_s, "alpha", 1000);
        m_fake->putFile(u"b.txt"_s, "beta", 2000);
        Choice::OptionsDialog::setEditorFactory(
            [](QWidget* area, Choice::OptionKind, const FileEntries&, const QStringList&) {
                return std::make_unique<FakeEditor>(area);
            });
        // The callback captures the fixture, so it must be removed before the fixture is
        // destroyed.
        DifferType::setPartOpener([this](const std::shared_ptr<ComparisonInput>& input) {
            openedIds.append(input->choice().descriptor().id());
        });
    }
    ~ComparisonStepsTest() override
    {
        DifferType::setPartOpener({});
        Choice::OptionsDialog::setEditorFactory({});
    }

    static bool waitLoaded(InputComparisonPanel& panel)
    {
        return QTest::qWaitFor([&] { return panel.reloadAction()->isEnabled(); }, 5000);
    }
    // The id is what tells two choices apart in these tests; the predicate and the null settings
    // are the same for each.
    static DifferChoice choiceOf(const QString& id)
    {
        return DifferChoice(TestDiffers::descriptor(id, TestDiffers::twoWithExtension(u".txt"_s)),
                            nullptr);
    }
    // The part before the bar names the file system, the part after it the path inside.
    static FileItems inputs()
    {
        return {Core::FileItem(u"fake|a.txt"_s), Core::FileItem(u"fake|b.txt"_s)};
    }

    // Must stay declared before the registration, whose initializer uses it.
    std::shared_ptr<FakeFileSystem> m_fake = std::make_shared<FakeFileSystem>();
    Core::Testing::RegisteredFileSystems m_registered {{m_fake}};
    QStringList openedIds;
};

TEST_F(ComparisonStepsTest, AWorkerStepThatThrowsReachesTheUiAsAFailure)
{
    std::vector<QString> reported;
    // The hook writes into a local vector, so it is removed again before the first ASSERT that
    // could end the test.
    Core::ProblemHook::install([&](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            reported.push_back(QString::fromUtf8(e.what()));
        }
    });
    QObject owner;
    bool done = false;
    // The step's return type, int, fixes the second parameter of the continuation. As the step
    // throws, there is no value to hand over and the continuation must not run.
    Steps::runThenPost(
        &owner, []() -> int { throw Core::CoreFailure(u"The disk went away."_s); },
        [&](QObject&, int) { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 5000));
    Core::ProblemHook::install({});
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_TRUE(reported.front().contains(u"The disk went away."_s));
    EXPECT_FALSE(done);
}

TEST_F(ComparisonStepsTest, TheLoaderReadsWhatTheInputStepsReadEachInputOpenedOnce)
{
    TestHost host;
    auto* panel = new TestContentPanel(host, inputs(), choiceOf(u"test.text"_s));
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->text(0), "alpha");
    EXPECT_EQ(panel->text(1), "beta");
    // One read for each input: the panel's loader took its bytes from what the input steps had
    // read and did not open the files again.
    EXPECT_EQ(m_fake->contents.load(), 2);
    const auto loaded = panel->loadedContents();
    EXPECT_EQ(loaded->size(), 2);
    // "beta" is 4 bytes long.
    EXPECT_EQ(loaded->entry(1)->size(), 4);
    EXPECT_EQ(loaded->item(1), inputs()[1]);
    EXPECT_EQ(panel->records()[1].time, 2000);

    // A reload reads into contents of its own: the changed input once more, the other
    // from the resolver's cache, whose time check finds it unchanged.
    m_fake->putFile(u"a.txt"_s, "changed", 3000);
    panel->reloadAction()->trigger();
    ASSERT_TRUE(waitLoaded(*panel));
    // Two reads from the first load plus one for a.txt, whose time went from 1000 to 3000; b.txt
    // kept 2000 and is not read again.
    EXPECT_EQ(m_fake->contents.load(), 3);
    EXPECT_NE(panel->loadedContents(), loaded);
    EXPECT_EQ(panel->text(0), "changed");
    EXPECT_EQ(panel->records()[0].time, 3000);
}

TEST_F(ComparisonStepsTest, ContentsNotReadYetAreAFailureNamingTheInput)
{
    const LoadedContents contents(inputs());
    // Asking for a holder is harmless: it gives null both for an input not read yet and for an
    // index beyond the two inputs. Asking for the content or the entry throws instead.
    EXPECT_EQ(contents.holder(0), nullptr);
    EXPECT_EQ(contents.holder(7), nullptr);
    try {
        contents.content(1);
        FAIL() << "no failure";
    } catch (const Core::CoreFailure& failure) {
        EXPECT_TRUE(failure.message().contains(u"b.txt"_s));
    }
    EXPECT_THROW(contents.entry(0), Core::CoreFailure);
}

TEST_F(ComparisonStepsTest, AStepOfAFolderOrMissingInputFailsTheLoadAndNamesIt)
{
    m_fake->putFolder(u"dir"_s);
    // The recorded time is kept even though the step fails: the folder exists and gives 1000,
    // while the missing file gives -1.
    struct Case
    {
        QString path;
        qint64 recordedTime;
    };
    for (const Case& test : {Case {u"fake|dir"_s, 1000}, Case {u"fake|none.txt"_s, -1}}) {
        SCOPED_TRACE(test.path.toStdString());
        const FileItems items {Core::FileItem(test.path)};
        auto state = std::make_shared<PanelLoadState>(1);
        auto contents = std::make_shared<LoadedContents>(items);
        int told = 0;
        // The callback is for success, so the counter must still be 0 after the failure.
        auto step = std::make_shared<InputLoadStep>(state, contents, 0, [&told] { ++told; });
        step->startTask();
        step->waitUntilDone();
        EXPECT_EQ(step->state(), Core::TaskState::FAILED);
        // section() from field 1 drops the file system's name, so for "fake|none.txt" the failure
        // text has to contain "none.txt".
        EXPECT_TRUE(step->taskStatus().text.contains(test.path.section(u'|', 1)));
        EXPECT_EQ(state->records[0].time, test.recordedTime);
        EXPECT_EQ(contents->holder(0), nullptr);
        EXPECT_EQ(told, 0);
    }
}

TEST_F(ComparisonStepsTest, OptionsOfTheSameTypeReloadInPlaceAndAnotherTypeOpensANewComparison)
{
    struct Case
    {
        QString chosenId;
        bool reopened;
    };
    for (const Case& test : {Case {u"test.text"_s, false}, Case {u"test.other"_s, true}}) {
        SCOPED_TRACE(test.chosenId.toStdString());
        // The ids are collected in the fixture and would otherwise carry over from the previous
        // round of the loop.
        openedIds.clear();
        TestHost host;
        host.window.show();
        auto* panel = new TestContentPanel(host, inputs(), choiceOf(u"test.text"_s));
        ASSERT_TRUE(waitLoaded(*panel));
        const auto loadedBefore = panel->loadedContents();
        // A QPointer turns null when the dialog is deleted, so the later check can accept either a
        // deleted or a hidden dialog.
        QPointer<QWidget> shown;
        QObject::connect(panel, &InputComparisonPanel::optionsShown,
                         [&shown](QWidget* dialog) { shown = dialog; });
        panel->optionsAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isNull(); }, 3000));
        auto* dialog = qobject_cast<Choice::OptionsDialog*>(shown.data());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->choice().has_value());
        EXPECT_EQ(dialog->choice()->descriptor().id(), u"test.text"_s);
        dialog->setChoice(choiceOf(test.chosenId));
        dialog->confirm();
        EXPECT_TRUE(shown.isNull() || !shown->isVisible());
        QTest::qWait(20); // the panel goes on from the event loop
        if (test.reopened) {
            // Another type cannot be shown by this panel, so it asks its host to close once; the
            // new comparison goes through the part opener.
            EXPECT_EQ(host.closed, 1);
            // The inputs are checked on a worker before the comparison opens.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !openedIds.isEmpty(); }, 3000));
            EXPECT_EQ(openedIds, QStringList {test.chosenId});
        } else {
            EXPECT_EQ(host.closed, 0);
            ASSERT_TRUE(waitLoaded(*panel));
            EXPECT_NE(panel->loadedContents(), loadedBefore);
            EXPECT_EQ(panel->text(1), "beta");
            // Leaves time for an opening that was wrongly posted to arrive, as an empty list
            // checked at once would prove little.
            QTest::qWait(50);
            EXPECT_TRUE(openedIds.isEmpty());
        }
    }
}

TEST_F(ComparisonStepsTest, TheCancelledOptionsDialogChangesNothing)
{
    TestHost host;
    auto* panel = new TestContentPanel(host, inputs(), choiceOf(u"test.text"_s));
    ASSERT_TRUE(waitLoaded(*panel));
    QPointer<QWidget> shown;
    QObject::connect(panel, &InputComparisonPanel::optionsShown,
                     [&shown](QWidget* dialog) { shown = dialog; });
    panel->optionsAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isNull(); }, 3000));
    shown->close();
    // Gives a continuation that should not exist the chance to run before the state is checked.
    QTest::qWait(50);
    EXPECT_EQ(host.closed, 0);
    EXPECT_TRUE(openedIds.isEmpty());
    EXPECT_FALSE(panel->isLoading());
    // Still the two reads of the first load, so cancelling did not start another one.
    EXPECT_EQ(m_fake->contents.load(), 2);
}

} // namespace
} // namespace Kelvane::Compare
