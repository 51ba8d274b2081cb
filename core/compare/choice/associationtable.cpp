/*
 * Lets the user edit file associations with a rule list on the left and one editor on the right,
 * which shows the choice of the current rule. The list reports selection changes through
 * showRule(), and selectRule() commits the old rule before it loads the new one. The editor works
 * on a copy, so an edit reaches the associations only through commitShownRule(). A rule whose
 * choice still names the default differ is not committed and blocks both switching and adding. One
 * function at the end registers the table and the association editor where settings pages and the
 * options dialog find them.
 */
#include "associationtable.h"

#include "associationeditor.h"
#include "optionsdialog.h"

#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/settings/settings/settingseditors.h>
#include <core/ui/kit/uikit.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace Kelvane::Choice {

using Rule = Compare::FileAssociations::Rule;

const char AssociationTable::NEW_RULE_TEXT[] = "*.new";
const char AssociationTable::ADD_TEXT[] = "Add";
const char AssociationTable::NO_DIFFER_TITLE[] = "No comparison chosen";

namespace {

QString noDifferMessage(const Rule& rule)
{
    return QStringLiteral("The file type \"%1\" still uses \"%2\", which only tells whether "
                          "files are equal. Choose the comparison for these files first.")
        .arg(rule.text(), Compare::DifferRegistry::DEFAULT_ID);
}

/// Commits the shown rule's choice before an in-place rename, so that the rule keeps the
/// choice the user has just made under its new text.
class RuleTextDelegate final : public QStyledItemDelegate
{
public:
    RuleTextDelegate(AssociationTable* table)
        : QStyledItemDelegate(table)
        , m_table(table)
    { }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Must come before the rename: afterwards the associations no longer hold the old text
        // that m_currentRule names, and the commit would store nothing.
        m_table->commitShownRule();
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    AssociationTable* m_table;
};

} // namespace

AssociationTable::AssociationTable(QWidget* parent,
                                   std::shared_ptr<Compare::FileAssociations> associations)
    : QWidget(parent)
    , m_associations(std::move(associations))
    , m_model(new AssociationRuleModel(m_associations, this))
    , m_list(new QTableView(this))
    , m_add(new QPushButton(QString::fromUtf8(ADD_TEXT), this))
    , m_editor(new AssociationEditor(this, std::nullopt, {}))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(this);
    left->setFixedWidth(LIST_WIDTH);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    m_list->setParent(left);
    m_add->setParent(left);
    column->addWidget(m_list, 1);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    row->addWidget(left);
    row->addWidget(m_editor, 1);

    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->horizontalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setShowGrid(false);
    m_list->setItemDelegate(new RuleTextDelegate(this));
    // Comes after the editor exists, because from here on selection changes call back into this
    // table and load the editor.
    auto* rules = new AssociationRuleList(m_list, m_model, *this);
    rules->connectAddButton(m_add);
}

AssociationTable::~AssociationTable()
{
    // The last edit is stored while everything still exists; the list's own farewell then
    // finds no rule shown.
    m_closing = true;
    selectRule(std::nullopt);
    // A refused selectRule() leaves the rule set; without this reset the list's destroyed handler
    // would run the same check and queue a second error box.
    m_currentRule.reset();
    // Deleted here and not by the base class, because its destroyed signal calls showRule() on
    // this table, which needs the members still alive.
    delete m_list;
}

void AssociationTable::hideEvent(QHideEvent* event)
{
    commitShownRule();
    QWidget::hideEvent(event);
}

void AssociationTable::addRule()
{
    // A second click on Add straight after the first stops here: the new rule is shown and still
    // names the default differ.
    if (!isEditValid(true))
        return;
    commitShownRule();
    const Rule rule = Rule::parseSettingText(QString::fromUtf8(NEW_RULE_TEXT));
    const auto builtIn = Compare::DifferRegistry::findDiffer(Compare::DifferRegistry::DEFAULT_ID);
    if (!m_associations->addRule(rule, Compare::DifferChoice(builtIn, nullptr)))
        return;
    // The reset clears the selection, so the table shows no rule for a moment; selectInList() then
    // brings up the new one.
    m_model->refresh();
    selectInList(rule);
    const int row = m_model->rowOf(rule);
    if (row >= 0)
        m_list->edit(m_model->index(row));
}

void AssociationTable::showRule(const std::optional<Rule>& rule)
{
    selectRule(rule);
}

std::optional<Rule> AssociationTable::shownRule() const
{
    return m_currentRule;
}

// Checks and commits the shown rule only while the associations still hold it. One that was
// removed or renamed in the meantime is dropped without a question, as there is nothing left to
// store under it.
bool AssociationTable::selectRule(const std::optional<Rule>& rule)
{
    if (m_currentRule && m_associations->contains(*m_currentRule)) {
        if (!isEditValid(true)) {
            // The list already highlights the new row, so it is set back; selectionChanged() finds
            // the shown rule there and stops.
            if (!m_closing)
                selectInList(m_currentRule);
            return false;
        }
        commitShownRule();
    }
    m_currentRule = rule;
    // Stays empty, which disables the editor, for no rule, for a rule the table lacks and for a
    // rule without a choice.
    std::optional<Compare::DifferChoice> shown;
    if (rule) {
        const auto table = m_associations->rules();
        const auto found = table->find(*rule);
        if (found != table->end() && found->second)
            shown = found->second->copy();
    }
    if (!m_closing)
        m_editor->setChoice(std::move(shown));
    return true;
}

// True also when there is nothing to store: no rule shown, a rule no longer held, or an editor
// without a choice.
bool AssociationTable::commitShownRule()
{
    if (!m_currentRule || !m_associations->contains(*m_currentRule))
        return true;
    if (!isEditValid(false))
        return false;
    if (const Compare::DifferChoice* choice = m_editor->choice())
        m_associations->setChoice(*m_currentRule, choice->copy());
    return true;
}

// An editor without a choice counts as valid. The error box appears only when it is asked for and
// a rule is shown to name in it; otherwise the answer is a silent false.
bool AssociationTable::isEditValid(bool showError)
{
    const Compare::DifferChoice* choice = m_editor->choice();
    if (!choice || choice->descriptor().id() != Compare::DifferRegistry::DEFAULT_ID)
        return true;
    if (!showError || !m_currentRule)
        return false;
    const QString message = noDifferMessage(*m_currentRule);
    if (m_closing) {
        // The table is going: the box follows from the event loop, over no window of it.
        QTimer::singleShot(0, qApp, [message] {
            // Runs when the table is gone, so it uses only the copied message and a static text.
            Ui::UiKit::showErrorBox(QString::fromUtf8(NO_DIFFER_TITLE), message);
        });
        return false;
    }
    Ui::UiKit::showError(QString::fromUtf8(NO_DIFFER_TITLE), message, this);
    return false;
}

void AssociationTable::selectInList(const std::optional<Rule>& rule)
{
    const int row = rule ? m_model->rowOf(*rule) : -1;
    // Covers both no rule and a rule the model does not hold, for which rowOf() gives -1.
    if (row < 0) {
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_list->setCurrentIndex(index);
}

void installAssociationEditors()
{
    Settings::SettingsEditors::registerFor<Compare::FileAssociations>(
        [](Core::SettingsInterface& settings, QWidget* parent, const QVariant&) {
            // A cast to a reference: settings of another type throw std::bad_cast here and give no
            // null to check.
            auto& associations = dynamic_cast<Compare::FileAssociations&>(settings);
            // The page's settings outlive the page: the table shares them without owning.
            std::shared_ptr<Compare::FileAssociations> shared
                = Compare::FileAssociations::instance();
            // For settings other than the shared instance, the pointer is built on an empty owner:
            // it points at the page's object but never deletes it.
            if (shared.get() != &associations)
                shared = std::shared_ptr<Compare::FileAssociations>(std::shared_ptr<void>(),
                                                                    &associations);
            auto* fill = new QVBoxLayout(parent);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(new AssociationTable(parent, std::move(shared)));
        });
    // The factory hands its caller a fresh editor for each dialog, which the unique pointer then
    // owns.
    OptionsDialog::setEditorFactory([](QWidget* area, OptionKind kind,
                                       const Compare::FileEntries& entries,
                                       const QStringList& offered) {
        return std::make_unique<AssociationChoiceEditor>(area, kind, entries, offered);
    });
}

} // namespace Kelvane::Choice
