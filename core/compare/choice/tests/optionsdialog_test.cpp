/*
 * Drives the dialog that chooses how inputs are compared, and the opening of a comparison straight
 * from file items, with recorders in place of real comparison windows. A test builds the dialog,
 * may change its choice, and confirms it; the part opener then notes which inputs were opened with
 * which type. The differ registry, the file associations, the part opener and the other hooks are
 * global, so the fixture installs them before a test and clears them after it. The last two tests
 * use a remote file system that counts its calls and do this setup and cleanup themselves.
 */
#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/equalitypanels.h>
#include <core/compare/choice/filelistpanel.h>
#include <core/compare/choice/itemopening.h>
#include <core/compare/choice/optionsdialog.h>

#include <core/compare/comparemessages.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/compare/tests/testdiffers.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/vfs/fileentry.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/streamentry.h>

#include <platform/contribution.h>

#include <tests/support/countingfilesystem.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>

namespace Kelvane::Choice {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

/// The choice editor of the association editor, played by a test double.
class FakeEditor : public ChoiceEditor
{
public:
    // The area becomes the widget's Qt parent and deletes it, which is why the pointer is never
    // deleted here.
    explicit FakeEditor(QWidget* area)
        : m_widget(new QWidget(area))
    { }
    QWidget* widget() const override { return m_widget; }
    std::optional<Compare::DifferChoice> choice() const override
    {
        // Hands out a copy and keeps its own; before the first setChoice there is no choice to
        // return.
        return m_choice ? std::optional(m_choice->copy()) : std::nullopt;
    }
    void setChoice(const Compare::DifferChoice& choice) override
    {
        m_choice = std::make_unique<Compare::DifferChoice>(choice.copy());
    }

private:
    QWidget* m_widget;
    std::unique_ptr<Compare::DifferChoice> m_choice;
};

// Sets up a registry with one text comparison, empty associations and recorders for whatever the
// dialog opens or reports. Some of the hooks keep a pointer to the fixture, so they must not
// outlive it.
class OptionsDialogTest : public testing::Test
{
protected:
    OptionsDialogTest()
    {
        // The tests count on this type taking two files whatever their extension, and not taking
        // three inputs.
        m_text = Compare::TestDiffers::descriptor(u"kelvane.text"_s,
                                                  Compare::TestDiffers::twoWithExtension({}));
        // The loader returns the member as it is at the time of the call. A test that replaces
        // m_text therefore has to load the registry again.
        Compare::DifferRegistry::loadFrom(
            {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {})},
            [this](const Platform::Contribution&) { return m_text; });
        Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
        // Stands in for opening a window: both lists grow together, so the same index in each
        // belongs to the same comparison.
        Compare::DifferType::setPartOpener(
            [this](const std::shared_ptr<Compare::ComparisonInput>& input) {
                opened.append(input->inputs());
                openedIds.append(input->choice().descriptor().id());
            });
        // Collects the messages instead of showing a box that would wait for an answer.
        Compare::CompareMessages::setErrorBox(
            [this](const QString&, const QString& message) { boxes.append(message); });
        // The same fake serves whatever kind and inputs it is asked for. A test that needs the
        // real editor installs it over this one.
        OptionsDialog::setEditorFactory(
            [](QWidget* area, OptionKind, const Compare::FileEntries&, const QStringList&) {
                return std::make_unique<FakeEditor>(area);
            });
    }
    // Puts the global hooks back to empty, so that nothing calls into a fixture that is gone and
    // the next test starts from the same state.
    ~OptionsDialogTest() override
    {
        OptionsDialog::setEditorFactory({});
        Compare::CompareMessages::setErrorBox({});
        Compare::DifferType::setPartOpener({});
        Compare::FileAssociations::setInstance(nullptr);
        Compare::DifferRegistry::reset();
    }

    // Creates the named files in the temporary folder, one byte each, and returns their entries in
    // the same order. A name that ends in a slash makes a folder instead.
    Compare::FileEntries files(const QStringList& names)
    {
        QList<Core::FileItem> items;
        for (const QString& name : names) {
            if (name.endsWith(u'/')) {
                EXPECT_TRUE(QDir(m_folder.path()).mkpath(name));
                // The slash is just the mark for a folder and is cut off, so the item's path ends
                // in the folder's name.
                items.append(LocalFileSystemScope::item(m_folder.filePath(name.chopped(1))));
                continue;
            }
            QFile file(m_folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            items.append(LocalFileSystemScope::item(file.fileName()));
        }
        return Core::FileEntry::toFileEntries(items);
    }

    LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
    std::shared_ptr<const Compare::DifferDescriptor> m_text;
    // One element for each comparison opened, holding the inputs of that comparison.
    QList<QList<Core::FileItem>> opened;
    QStringList openedIds;
    QStringList boxes;
};

TEST_F(OptionsDialogTest, PreselectsTheChoiceOfAMatchingRule)
{
    // The rule is what leads to the text comparison here: without one, three inputs get no choice,
    // as the next test shows.
    Compare::FileAssociations::instance()->addRule(
        Settings::AssociationRule::parseSettingText(u"*.log{3}"_s),
        Compare::DifferChoice(m_text, nullptr));
    OptionsDialog dialog(OptionKind::CHOOSE_ONLY, files({u"a.log"_s, u"b.log"_s, u"c.log"_s}),
                         nullptr);
    dialog.buildShellDialog();
    ASSERT_TRUE(dialog.choice());
    EXPECT_EQ(dialog.choice()->descriptor().id(), u"kelvane.text"_s);
    dialog.confirm();
    EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
    // CHOOSE_ONLY records the decision but opens nothing, even when confirmed.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OptionsDialogTest, CompareEachOpensOneComparisonPerInputAndRemembersTheRule)
{
    const Compare::FileEntries entries = files({u"a.txt"_s, u"b.md"_s, u"c.md"_s});
    OptionsDialog dialog(OptionKind::COMPARE_EACH, entries, nullptr);
    dialog.buildShellDialog();
    // Nothing claims three inputs: the byte comparison is shown.
    EXPECT_EQ(dialog.choice()->descriptor().id(), OptionsDialog::NO_CHOICE_ID);
    // The pattern comes from the first input, a.txt, although two of the three files end in .md.
    EXPECT_EQ(dialog.patternField()->text(), u"*.txt"_s);
    EXPECT_FALSE(dialog.patternField()->isEnabled());
    // The pattern can be edited only while the choice is to be remembered.
    dialog.rememberBox()->setChecked(true);
    EXPECT_TRUE(dialog.patternField()->isEnabled());

    dialog.setChoice(Compare::DifferChoice(m_text, nullptr));
    dialog.confirm();
    EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
    // Three inputs give three comparisons of one input each, in the order of the entries.
    ASSERT_EQ(opened.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(opened[i].size(), 1);
        EXPECT_EQ(opened[i][0].path(), *entries[i]->path());
    }
    // The box was checked, so confirming also stored a rule for the pattern shown.
    EXPECT_TRUE(Compare::FileAssociations::instance()->contains(
        Settings::AssociationRule::parseSettingText(u"*.txt"_s)));
}

TEST_F(OptionsDialogTest, TheByteComparisonThatAloneTakesTheFilesOpensAndTheDialogSaysWhy)
{
    // The byte comparison's panels, as the program installs them at start.
    Compare::installEqualityPanels();
    // The text comparison's stand-in refuses every input and says why.
    m_text = std::make_shared<const Compare::DifferDescriptor>(
        u"kelvane.text"_s,
        std::make_shared<Compare::TestDiffers::PredicateDifferType>(
            u"kelvane.text"_s, [](const Compare::FileEntries&) { return false; },
            u"'a.bin' is too large."_s),
        std::nullopt, true);
    // Loads again because m_text now points to another descriptor, the one that refuses.
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {})},
        [this](const Platform::Contribution&) { return m_text; });
    struct Case
    {
        const char* name;
        OptionKind kind;
        int comparisons;
    };
    // The same two files give one comparison when taken together and two when taken one by one.
    const Case cases[] = {
        {"together", OptionKind::COMPARE_TOGETHER, 1},
        {"each", OptionKind::COMPARE_EACH, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture, so what the first one opened must not count for the
        // second.
        opened.clear();
        openedIds.clear();
        OptionsDialog dialog(c.kind, files({u"a.bin"_s, u"b.bin"_s}), nullptr);
        dialog.buildShellDialog();
        // With the text comparison refusing, the byte comparison is the one left to preselect.
        ASSERT_EQ(dialog.choice()->descriptor().id(), Compare::DifferRegistry::DEFAULT_ID);
        ASSERT_NE(dialog.refusalLabel(), nullptr);
        // Looks for the reason within the label, which leaves the dialog free to put words around
        // it.
        EXPECT_TRUE(dialog.refusalLabel()->text().contains(u"'a.bin' is too large."_s))
            << dialog.refusalLabel()->text().toStdString();
        dialog.confirm();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
        EXPECT_EQ(opened.size(), c.comparisons);
        // QStringList(n, id) repeats the id n times, so this checks that each opening used the
        // byte comparison.
        EXPECT_EQ(openedIds, QStringList(c.comparisons, Compare::DifferRegistry::DEFAULT_ID));
    }
}

TEST_F(OptionsDialogTest, TheCloseBoxLeavesTheResultCancelled)
{
    OptionsDialog dialog(OptionKind::COMPARE_TOGETHER, files({u"a.txt"_s}), nullptr);
    dialog.buildShellDialog();
    // Titles are compared with one another and not with fixed words: the same number of inputs
    // gives the same title whatever the file's name, while two inputs give a different one than
    // one.
    EXPECT_EQ(dialog.getTitle(),
              OptionsDialog(OptionKind::COMPARE_TOGETHER, files({u"b"_s}), nullptr).getTitle());
    EXPECT_NE(
        dialog.getTitle(),
        OptionsDialog(OptionKind::COMPARE_TOGETHER, files({u"b"_s, u"c"_s}), nullptr).getTitle());
    // Needs the native window, as windowHandle() is null until there is one.
    dialog.windowHandle()->close(); // what the window manager's close box does
    EXPECT_FALSE(dialog.isVisible());
    // Closing this way has to count as a cancel, though no button of the dialog was pressed.
    EXPECT_EQ(dialog.scope(), OptionScope::CANCELLED);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OptionsDialogTest, CompareTogetherOpensOneComparisonOfAllInputs)
{
    const Compare::FileEntries entries = files({u"a.c"_s, u"b.c"_s});
    OptionsDialog dialog(OptionKind::COMPARE_TOGETHER, entries, nullptr);
    dialog.buildShellDialog();
    // No rule exists here; the text comparison is preselected because it takes the two files.
    EXPECT_EQ(dialog.choice()->descriptor().id(), u"kelvane.text"_s);
    dialog.confirm();
    // One comparison holding both inputs, where COMPARE_EACH would have opened two.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].size(), 2);
    EXPECT_EQ(openedIds, QStringList {u"kelvane.text"_s});
}

TEST_F(OptionsDialogTest, EnterComparesFromTheStartAndFromTheInputsTable)
{
    for (const bool fromTable : {false, true}) {
        SCOPED_TRACE(fromTable ? "from the inputs table" : "as opened");
        opened.clear();
        OptionsDialog dialog(OptionKind::COMPARE_TOGETHER, files({u"a.c"_s, u"b.c"_s}), nullptr);
        dialog.buildShellDialog();
        // Focus and the default button work only in a shown, active window, so the test waits for
        // that before it sends keys.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_NE(dialog.confirmButton(), nullptr);
        EXPECT_TRUE(dialog.confirmButton()->isDefault());
        EXPECT_EQ(dialog.focusWidget(), dialog.confirmButton());
        if (fromTable) {
            auto* table = dialog.findChild<QTableView*>();
            ASSERT_NE(table, nullptr);
            table->setFocus();
            // Focus may arrive late, and the key below goes to whichever widget has it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }, 5000));
        }
        // In the second round the table gets the key. It must let Return pass on to the dialog, or
        // nothing would be confirmed.
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
        EXPECT_EQ(opened.size(), 1);
    }
}

TEST_F(OptionsDialogTest, OffersOnlyTheDifferTypesThatTakeTheInputs)
{
    const auto image = Compare::TestDiffers::descriptor(
        u"kelvane.image"_s, Compare::TestDiffers::twoWithExtension(u".png"_s));
    // Replaces the fixture's registry with two types, so that the offer can differ from one pair
    // of files to the next.
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {}),
         Platform::Contribution(u"i"_s, {}, {}, u"kelvane.image"_s, {}, {})},
        [this, &image](const Platform::Contribution& contribution) {
            return contribution.id() == u"kelvane.image"_s ? image : m_text;
        });
    // The editor the program installs.
    installAssociationEditors();
    // The expected ids are written in sorted order, because the offer is sorted before it is
    // compared.
    const struct
    {
        const char* name;
        QStringList files;
        QStringList offered;
    } cases[] = {
        {"two scripts",
         {u"a.py"_s, u"b.py"_s},
         {Compare::DifferRegistry::DEFAULT_ID, u"kelvane.text"_s}},
        {"two images",
         {u"a.png"_s, u"b.png"_s},
         {Compare::DifferRegistry::DEFAULT_ID, u"kelvane.image"_s, u"kelvane.text"_s}},
        // The byte comparison takes files only: a folder has no bytes of its own.
        {"a file and a folder", {u"a.png"_s, u"folder/"_s}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        OptionsDialog dialog(OptionKind::COMPARE_TOGETHER, files(test.files), nullptr);
        dialog.buildShellDialog();
        // The real editor lists the types in a combo box; the fake one has none, so finding it
        // also shows that the real one is in use.
        auto* box = dialog.findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered.append(box->itemData(i).toString());
        // The order within the box is not part of this test.
        offered.sort();
        EXPECT_EQ(offered, test.offered);
    }
}

TEST_F(OptionsDialogTest, AnOpeningThatFailsIsReportedAndNeverLeavesTheButton)
{
    // Inputs whose entries could not be read reach the dialog as none at all.
    QStringList reports;
    // Catches what the dialog reports, as text, in a local list. The hook refers to that list and
    // is removed before the test ends.
    Core::ProblemHook::install(
        [&reports](std::exception_ptr failure) { reports.append(Core::failureText(failure)); });
    OptionsDialog dialog(OptionKind::COMPARE_TOGETHER, Compare::FileEntries {}, nullptr);
    dialog.buildShellDialog();
    // With no inputs the dialog may have no usable choice, so one is set to make confirm go as far
    // as the opening.
    dialog.setChoice(Compare::DifferChoice(m_text, nullptr));
    // The failure must go to the problem hook and not out of confirm, which in the program is
    // called from a button.
    EXPECT_NO_THROW(dialog.confirm());
    Core::ProblemHook::install({});
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    // The user did confirm, so the result stays CONFIRMED even though nothing opened.
    EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
}

TEST(ComparisonOpeningTest, AnOpeningReadsEachInputsEntryOnceAndHandsItOn)
{
    Testing::RemoteScope scope;
    Testing::CountingFileSystem& remote = scope.remote();
    remote.putFile(u"a.txt"_s, "left\n");
    remote.putFile(u"b.txt"_s, "right\n");
    const auto text = Compare::TestDiffers::descriptor(
        u"kelvane.text"_s, Compare::TestDiffers::twoWithExtension(u".txt"_s));
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {})},
        [&text](const Platform::Contribution&) { return text; });
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
    QList<std::shared_ptr<Compare::ComparisonInput>> opened;
    Compare::DifferType::setPartOpener(
        [&opened](const std::shared_ptr<Compare::ComparisonInput>& input) {
            opened.append(input);
        });
    // Returns before the comparison is open, so the test has to wait for the opener to be called.
    ItemOpening::startComparison({Testing::CountingFileSystem::item(u"a.txt"_s),
                                  Testing::CountingFileSystem::item(u"b.txt"_s)},
                                 nullptr);
    // The outcome is kept and checked after the cleanup, because a failing ASSERT leaves the test
    // at once and would skip it.
    const bool done = QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000);
    QTest::qWait(50); // a second reading would be under way by now
    Compare::DifferType::setPartOpener({});
    Compare::FileAssociations::setInstance(nullptr);
    Compare::DifferRegistry::reset();
    ASSERT_TRUE(done);
    EXPECT_EQ(opened.front()->choice().descriptor().id(), u"kelvane.text"_s);
    // Two inputs and two calls: each entry was read once and then handed on, not fetched again by
    // a later step.
    EXPECT_EQ(remote.workerCalls + remote.uiThreadCalls, 2);
    EXPECT_EQ(remote.uiThreadCalls, 0);
}

TEST(ComparisonOpeningTest, TheChoiceForRemoteInputsNoDifferTakesIsFoundOnAWorker)
{
    Testing::RemoteScope scope;
    Testing::CountingFileSystem& remote = scope.remote();
    // The lengths are given because the data contains a NUL byte, at which a plain C string would
    // end: 01, 00 and "left" make 6 bytes, with "right" 7.
    remote.putFile(u"a.bin"_s, QByteArray("\x01\x00left", 6));
    remote.putFile(u"b.bin"_s, QByteArray("\x01\x00right", 7));
    // Like the text comparison, the type reads the inputs to answer: it refuses NUL bytes.
    std::atomic<int> askedOnUiThread = 0;
    // May run on a worker thread, hence the atomic counter. It also counts being asked on the UI
    // thread, where reading remote files would block the program.
    const auto text = Compare::TestDiffers::descriptor(
        u"kelvane.text"_s, [&askedOnUiThread](const Compare::FileEntries& entries) {
            if (QThread::currentThread() == qApp->thread())
                ++askedOnUiThread;
            for (const auto& entry : entries) {
                // The first input without a path or with a NUL byte settles the answer, and the
                // others are not read.
                if (!entry->path()
                    || Core::FileItem(*entry->path())
                           .content()
                           ->openInput()
                           ->readAll()
                           .contains('\0'))
                    return false;
            }
            return true;
        });
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {})},
        [&text](const Platform::Contribution&) { return text; });
    Compare::FileAssociations::setInstance(std::make_shared<Compare::FileAssociations>());
    // startComparison returns no dialog, so the visible one is looked for among the top-level
    // windows. The result is null while none is shown.
    const auto shownDialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<OptionsDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        // The cast gives both returns the same type, which the lambda needs for its deduced
        // result.
        return static_cast<OptionsDialog*>(nullptr);
    };
    ItemOpening::startComparison({Testing::CountingFileSystem::item(u"a.bin"_s),
                                  Testing::CountingFileSystem::item(u"b.bin"_s)},
                                 nullptr);
    const bool shown = QTest::qWaitFor([&] { return shownDialog() != nullptr; }, 10000);
    QStringList offered;
    // The offer is read and the dialog deleted before any ASSERT can leave the test, so it does
    // not stay on screen for later tests.
    if (OptionsDialog* dialog = shownDialog()) {
        if (auto* box = dialog->findChild<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i)
                offered.append(box->itemData(i).toString());
        }
        delete dialog;
    }
    Compare::FileAssociations::setInstance(nullptr);
    Compare::DifferRegistry::reset();
    ASSERT_TRUE(shown);
    EXPECT_EQ(askedOnUiThread, 0);
    EXPECT_EQ(remote.uiThreadCalls, 0);
    // The text comparison refused because of the NUL bytes, which leaves the byte comparison as
    // the sole offer.
    EXPECT_EQ(offered, QStringList {Compare::DifferRegistry::DEFAULT_ID});
}

} // namespace
} // namespace Kelvane::Choice
