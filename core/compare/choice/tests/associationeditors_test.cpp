/*
 * Tests the rule table, the single-choice editor and the choice dialog against one in-memory rule
 * store. The fixture fills the global differ registry, rule store and error box with its own, and
 * takes them down after each test. Tests then drive the widgets as a user would, by clicks, keys
 * and selection, and check the result in the store as well as on screen. Two rules exist at the
 * start: *.txt with kelvane.text and *.log with fixture.other.
 */
#include <core/compare/choice/associationeditor.h>
#include <core/compare/choice/associationtable.h>
#include <core/compare/choice/optionsdialog.h>

#include <core/compare/comparemessages.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/compare/tests/testdiffers.h>
#include <core/services/vfs/fileentry.h>

#include <platform/contribution.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/modalanswerer.h>

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace Kelvane::Choice {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;
using Rule = Compare::FileAssociations::Rule;

// Error messages sent through CompareMessages land in `boxes`, so a test can count refusals
// without a window opening.
class AssociationEditorsTest : public testing::Test
{
protected:
    AssociationEditorsTest()
    {
        m_text = Compare::TestDiffers::descriptor(u"kelvane.text"_s,
                                                  [](const Compare::FileEntries&) { return true; });
        // Takes three inputs, as the choice dialog's test gives it.
        m_other = Compare::TestDiffers::descriptor(
            u"fixture.other"_s,
            [](const Compare::FileEntries& entries) { return entries.size() == 3; });
        // The registry gets contributions with bare ids; the function maps each id to the
        // descriptor made above.
        Compare::DifferRegistry::loadFrom(
            {Platform::Contribution(u"t"_s, {}, {}, u"kelvane.text"_s, {}, {}),
             Platform::Contribution(u"t"_s, {}, {}, u"fixture.other"_s, {}, {})},
            [this](const Platform::Contribution& contribution) {
                return contribution.id() == u"kelvane.text"_s ? m_text : m_other;
            });
        m_associations = std::make_shared<Compare::FileAssociations>();
        Compare::FileAssociations::setInstance(m_associations);
        m_associations->addRule(txt, Compare::DifferChoice(m_text, nullptr));
        m_associations->addRule(log, Compare::DifferChoice(m_other, nullptr));
        Compare::CompareMessages::setErrorBox(
            [this](const QString&, const QString& message) { boxes.append(message); });
    }
    // The error box function holds `this`, and the registry and rule store are global, so all are
    // reset before the members go and the next test starts clean.
    ~AssociationEditorsTest() override
    {
        OptionsDialog::setEditorFactory({});
        Compare::CompareMessages::setErrorBox({});
        Compare::FileAssociations::setInstance(nullptr);
        Compare::DifferRegistry::reset();
    }

    // Gives an empty string for a rule that is not stored, so comparing with an id also checks
    // that the rule exists.
    QString differOf(const Rule& rule) const
    {
        const auto table = m_associations->rules();
        const auto found = table->find(rule);
        return found == table->end() ? QString() : found->second->descriptor().id();
    }

    // ClearAndSelect leaves this row as the only one selected, which makes the table leave the
    // rule shown before.
    void select(AssociationTable& table, const Rule& rule)
    {
        const QModelIndex index = table.model()->index(table.model()->rowOf(rule));
        table.ruleList()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }

    const Rule txt = Rule::parseSettingText(u"*.txt"_s);
    const Rule log = Rule::parseSettingText(u"*.log"_s);
    LocalFileSystemScope m_local;
    std::shared_ptr<const Compare::DifferDescriptor> m_text;
    std::shared_ptr<const Compare::DifferDescriptor> m_other;
    std::shared_ptr<Compare::FileAssociations> m_associations;
    QStringList boxes;
};

TEST_F(AssociationEditorsTest, AddingARuleGivesItTheBuiltInDefaultAndEditsItsText)
{
    AssociationTable table(nullptr, m_associations);
    table.show();
    ASSERT_EQ(table.model()->rowCount(), 2);
    table.addButton()->click();
    const Rule added = Rule::parseSettingText(QString::fromUtf8(AssociationTable::NEW_RULE_TEXT));
    EXPECT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(differOf(added), Compare::DifferRegistry::DEFAULT_ID);
    EXPECT_EQ(table.shownRule(), added);
    // An item view puts its in-place editor under the viewport, so a line edit found there means
    // the new rule's text is open for editing.
    EXPECT_NE(table.ruleList()->viewport()->findChild<QLineEdit*>(), nullptr);

    // A second rule of the same text is the duplicate.
    table.editor()->differBox()->setCurrentText(u"kelvane.text"_s);
    // The new rule has a real differ by now, since a rule on the built-in default may not be left,
    // as the next test shows. The count stays at 3 and the one message is about the duplicate.
    table.addButton()->click();
    EXPECT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(AssociationEditorsTest, ARuleLeftOnTheBuiltInDefaultIsRefusedAndNothingIsStored)
{
    AssociationTable table(nullptr, m_associations);
    table.show();
    select(table, txt);
    ASSERT_EQ(table.shownRule(), txt);
    table.editor()->differBox()->setCurrentText(Compare::DifferRegistry::DEFAULT_NAME);
    ASSERT_EQ(table.editor()->choice()->descriptor().id(), Compare::DifferRegistry::DEFAULT_ID);

    // Leaving *.txt would store the default for it, which is what gets refused.
    select(table, log);
    // The refusal's box is open without the call having waited for it.
    QMessageBox* refusal = nullptr;
    // This refusal is a real message box rather than a message in `boxes`, so it is looked for
    // among the top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            refusal = box;
    }
    ASSERT_NE(refusal, nullptr);
    refusal->close();
    EXPECT_EQ(table.shownRule(), txt);
    // The selection has to return to *.txt too, or the highlighted row and the editor would stand
    // for different rules.
    const QModelIndexList selected = table.ruleList()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(table.model()->ruleAt(selected.front().row()), txt);
    // The store still has the old differ: the refused choice never reached it.
    EXPECT_EQ(differOf(txt), u"kelvane.text"_s);

    // Picking a real differ lets the user move on, and the choice is stored on the way.
    table.editor()->differBox()->setCurrentText(u"fixture.other"_s);
    select(table, log);
    EXPECT_EQ(table.shownRule(), log);
    EXPECT_EQ(differOf(txt), u"fixture.other"_s);
}

TEST_F(AssociationEditorsTest, RenamingInPlaceKeepsTheChoiceAndRefusesAnotherRulesText)
{
    AssociationTable table(nullptr, m_associations);
    AssociationRuleModel& model = *table.model();
    // A rename replaces the rule's key: *.txt is gone, and *.text takes over its differ.
    EXPECT_TRUE(model.setData(model.index(model.rowOf(txt)), u"*.text"_s, Qt::EditRole));
    const Rule renamed = Rule::parseSettingText(u"*.text"_s);
    EXPECT_FALSE(m_associations->contains(txt));
    EXPECT_EQ(differOf(renamed), u"kelvane.text"_s);

    // The text *.log belongs to the other rule. Accepting it would overwrite that rule's choice,
    // so setData() returns false, one message appears and both rules keep their differs.
    EXPECT_FALSE(model.setData(model.index(model.rowOf(renamed)), u"*.log"_s, Qt::EditRole));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(differOf(renamed), u"kelvane.text"_s);
    EXPECT_EQ(differOf(log), u"fixture.other"_s);
}

TEST_F(AssociationEditorsTest, DeleteRemovesTheSelectedRule)
{
    AssociationTable table(nullptr, m_associations);
    table.show();
    // Nothing is selected yet, so the key must leave both rules alone.
    QTest::keyClick(table.ruleList(), Qt::Key_Delete);
    EXPECT_EQ(m_associations->rules()->size(), 2U);
    select(table, log);
    QTest::keyClick(table.ruleList(), Qt::Key_Delete);
    EXPECT_FALSE(m_associations->contains(log));
    EXPECT_EQ(table.model()->rowCount(), 1);
}

TEST_F(AssociationEditorsTest, TheTableStoresTheShownChoiceWhenItGoes)
{
    {
        // No other rule is selected after the change, so the choice has to be stored by the time
        // the block ends and the table is destroyed.
        AssociationTable table(nullptr, m_associations);
        select(table, txt);
        table.editor()->differBox()->setCurrentText(u"fixture.other"_s);
    }
    EXPECT_EQ(differOf(txt), u"fixture.other"_s);
}

TEST_F(AssociationEditorsTest, TheDifferListShowsEachTypeByItsName)
{
    AssociationEditor editor(nullptr, std::nullopt, {});
    QComboBox* box = editor.differBox();
    EXPECT_EQ(box->currentText(), Compare::DifferRegistry::DEFAULT_NAME);
    EXPECT_EQ(box->currentData().toString(), Compare::DifferRegistry::DEFAULT_ID);
    // This descriptor is not in the registry, so the box has to take its name and id from the
    // choice itself. The text shows the name while the item's data keeps the id.
    const auto named = std::make_shared<const Compare::DifferDescriptor>(
        u"fixture.named"_s, m_text->differPointer(), std::nullopt, true, u"Named comparison"_s);
    editor.setChoice(Compare::DifferChoice(named, nullptr));
    EXPECT_EQ(box->currentText(), u"Named comparison"_s);
    EXPECT_EQ(box->currentData().toString(), u"fixture.named"_s);
}

TEST_F(AssociationEditorsTest, APlaceholderShowsItsStoredSettingsDisabled)
{
    AssociationEditor editor(nullptr, std::nullopt, {});
    editor.setChoice(
        Compare::DifferChoice(Compare::DifferRegistry::findDiffer(u"gone.differ"_s), nullptr));
    EXPECT_EQ(editor.differBox()->currentText(), u"gone.differ"_s);
    EXPECT_FALSE(editor.storedSettingsBox()->isEnabled());
    ASSERT_NE(editor.settingsArea(), nullptr);
    const auto controls = editor.settingsArea()->findChildren<QWidget*>();
    // Without this check, an empty settings area would let the loop below pass with nothing
    // tested.
    ASSERT_FALSE(controls.isEmpty());
    for (const QWidget* control : controls)
        EXPECT_FALSE(control->isEnabled());
}

TEST_F(AssociationEditorsTest, UncheckingTheStoredSettingsEditsACopy)
{
    AssociationEditor editor(nullptr, std::nullopt, {});
    editor.setChoice(Compare::DifferChoice(m_text, nullptr));
    ASSERT_TRUE(editor.storedSettingsBox()->isEnabled());
    EXPECT_TRUE(editor.storedSettingsBox()->isChecked());
    // Null settings mean that the differ's stored settings apply.
    EXPECT_EQ(editor.choice()->settings(), nullptr);

    editor.storedSettingsBox()->click();
    ASSERT_NE(editor.choice()->settings(), nullptr);
    // Compares addresses: editing the stored object itself would change the settings for every
    // user of the differ.
    EXPECT_NE(editor.choice()->settings(), &m_text->differ().settings());
    for (const QWidget* control : editor.settingsArea()->findChildren<QWidget*>())
        EXPECT_TRUE(control->isEnabled());

    // The second click checks the box again, which drops the copy: the settings are null and the
    // controls are disabled once more.
    editor.storedSettingsBox()->click();
    EXPECT_EQ(editor.choice()->settings(), nullptr);
    for (const QWidget* control : editor.settingsArea()->findChildren<QWidget*>())
        EXPECT_FALSE(control->isEnabled());
}

TEST_F(AssociationEditorsTest, TheChoiceDialogRemembersTheChoiceAsARule)
{
    QTemporaryDir folder;
    QList<Core::FileItem> items;
    // Three files, because fixture.other accepts exactly three inputs and would not be offered for
    // fewer.
    for (const QString& name : {u"a.cfg"_s, u"b.cfg"_s, u"c.cfg"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        items.append(LocalFileSystemScope::item(file.fileName()));
    }
    // Gives the dialog its editor factory, which the fixture's destructor removes again.
    installAssociationEditors();
    OptionsDialog dialog(OptionKind::CHOOSE_ONLY, Core::FileEntry::toFileEntries(items), nullptr);
    // The editor and the remember box are made here, so they can be used only after this call.
    dialog.buildShellDialog();
    auto* editor = dialog.findChild<AssociationEditor*>();
    ASSERT_NE(editor, nullptr);
    editor->differBox()->setCurrentText(u"fixture.other"_s);
    dialog.rememberBox()->setChecked(true);
    // Read before confirming, so the rule looked up afterwards is the one the dialog proposed.
    const Rule rule = Rule::parseSettingText(dialog.patternText());
    dialog.confirm();
    EXPECT_EQ(dialog.scope(), OptionScope::CONFIRMED);
    EXPECT_EQ(differOf(rule), u"fixture.other"_s);
}

} // namespace
} // namespace Kelvane::Choice
