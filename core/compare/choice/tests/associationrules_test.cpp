/*
 * Ties the rule model, its list controller and the table around them to one shared set of
 * associations and checks that they stay in step. The fixture adds three rules, hangs model and
 * controller on a real QListView, and lets FakeTable record what it is told to show. Tests act
 * through setData, selection or key presses and read back model, associations and double. Rows
 * come in the order of the canonical text, not of adding.
 */
#include <core/compare/choice/associationrules.h>

#include <core/compare/comparemessages.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QTest>

namespace Kelvane::Choice {
namespace {

using namespace Qt::StringLiterals;
using Rule = Compare::FileAssociations::Rule;

/// The association table around the rule list, played by a test double.
class FakeTable : public AssociationTableView
{
public:
    void addRule() override { ++added; }
    void showRule(const std::optional<Rule>& rule) override
    {
        shown = rule;
        ++showCount;
    }
    std::optional<Rule> shownRule() const override { return shown; }

    std::optional<Rule> shown;
    int showCount = 0;
    int added = 0;
};

class AssociationRulesTest : public testing::Test
{
protected:
    AssociationRulesTest()
    {
        // The box is shared by the whole process and captures this, so the destructor has to
        // replace it.
        Compare::CompareMessages::setErrorBox(
            [this](const QString&, const QString& message) { boxes.append(message); });
        // Each differ is looked up by the rule's own text, so a descriptor's id later tells which
        // rule a choice was made for.
        for (const char* text : {"*.txt", "*.md", "*.png{2}"})
            m_associations->addRule(
                Rule::parseSettingText(QString::fromUtf8(text)),
                Compare::DifferChoice(Compare::DifferRegistry::findDiffer(QString::fromUtf8(text)),
                                      nullptr));
        m_view = new QListView;
        m_model = new AssociationRuleModel(m_associations, m_view);
        new AssociationRuleList(m_view, m_model, m_table);
    }
    ~AssociationRulesTest() override
    {
        // A test may have deleted the view and set the pointer to null; deleting null does
        // nothing.
        delete m_view;
        Compare::CompareMessages::setErrorBox({});
    }

    QStringList texts() const
    {
        QStringList result;
        for (int row = 0; row < m_model->rowCount(); ++row)
            result.append(m_model->index(row).data().toString());
        return result;
    }

    std::shared_ptr<Compare::FileAssociations> m_associations
        = std::make_shared<Compare::FileAssociations>();
    // Outlives the view, which the destructor body deletes: the list still clears the shown rule
    // here while it goes.
    FakeTable m_table;
    QListView* m_view;
    AssociationRuleModel* m_model;
    QStringList boxes;
};

TEST_F(AssociationRulesTest, RenamingToTheSameCanonicalTextChangesNothing)
{
    // "{2}" and "{2..2}" parse to the same rule, so the lookup succeeds and the rename is no
    // change, hence no error box.
    const QModelIndex png = m_model->index(m_model->rowOf(Rule::parseSettingText(u"*.png{2}"_s)));
    EXPECT_FALSE(m_model->setData(png, u"*.png{2..2}"_s, Qt::EditRole));
    EXPECT_EQ(texts(), (QStringList {u"*.md"_s, u"*.png{2..2}"_s, u"*.txt"_s}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AssociationRulesTest, RenamingOntoAnotherRuleIsRefusedAndBothKeepTheirChoice)
{
    const QModelIndex md = m_model->index(m_model->rowOf(Rule::parseSettingText(u"*.md"_s)));
    EXPECT_FALSE(m_model->setData(md, u"*.txt"_s, Qt::EditRole));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(m_associations->rules()->at(Rule::parseSettingText(u"*.md"_s))->descriptor().id(),
              u"*.md"_s);
    EXPECT_EQ(m_associations->rules()->at(Rule::parseSettingText(u"*.txt"_s))->descriptor().id(),
              u"*.txt"_s);

    // The choice moves with the renamed rule: *.rst still carries the descriptor made for *.md.
    EXPECT_TRUE(m_model->setData(md, u"*.rst"_s, Qt::EditRole));
    EXPECT_EQ(m_associations->rules()->at(Rule::parseSettingText(u"*.rst"_s))->descriptor().id(),
              u"*.md"_s);
    // The renamed rule is selected and shown.
    ASSERT_TRUE(m_table.shown);
    EXPECT_EQ(m_table.shown->text(), u"*.rst"_s);
}

TEST_F(AssociationRulesTest, DeleteRemovesTheSelectedRuleAndNothingWithoutASelection)
{
    QTest::keyClick(m_view, Qt::Key_Delete);
    EXPECT_EQ(m_model->rowCount(), 3);
    // Row 0 is *.md, the first in text order.
    m_view->setCurrentIndex(m_model->index(0));
    QTest::keyClick(m_view, Qt::Key_Delete);
    EXPECT_EQ(texts(), (QStringList {u"*.png{2..2}"_s, u"*.txt"_s}));
    EXPECT_FALSE(m_associations->contains(Rule::parseSettingText(u"*.md"_s)));
}

TEST_F(AssociationRulesTest, SelectingTheShownRuleDoesNotShowItAgain)
{
    m_view->setCurrentIndex(m_model->index(1));
    ASSERT_EQ(m_table.showCount, 1);
    // The table already shows this rule, so the count stays at 1.
    m_view->selectionModel()->select(m_model->index(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(m_table.showCount, 1);
    m_view->setCurrentIndex(m_model->index(2));
    EXPECT_EQ(m_table.showCount, 2);
    EXPECT_EQ(m_table.shown->text(), u"*.txt"_s);

    QPushButton add;
    AssociationRuleList* list = m_view->findChild<AssociationRuleList*>();
    list->connectAddButton(&add);
    add.click();
    EXPECT_EQ(m_table.added, 1);

    delete m_view;
    // Keeps the fixture's destructor from deleting the view twice.
    m_view = nullptr;
    EXPECT_FALSE(m_table.shown);
}

} // namespace
} // namespace Kelvane::Choice
