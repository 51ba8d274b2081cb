/*
 * Keeps a list view in step with a shared set of file associations. The model holds its own copy
 * of the rules, taken at the last refresh(), so a change made to the associations elsewhere shows
 * only after the next one. Edits go to the associations first, then the copy is read again in a
 * model reset. That reset and the view's selection changes both end in selectionChanged(), which
 * hands the selected rule to the table around the list.
 */
#include "associationrules.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace Kelvane::Choice {

using Rule = Compare::FileAssociations::Rule;

AssociationTableView::~AssociationTableView() = default;
AssociationEditorView::~AssociationEditorView() = default;

AssociationRuleModel::AssociationRuleModel(std::shared_ptr<Compare::FileAssociations> associations,
                                           QObject* parent)
    : QAbstractListModel(parent)
    , m_associations(std::move(associations))
{
    refresh();
}

AssociationRuleModel::~AssociationRuleModel() = default;

int AssociationRuleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rules.size());
}

QVariant AssociationRuleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rules.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rules[index.row()].text();
    return {};
}

Qt::ItemFlags AssociationRuleModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool AssociationRuleModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A row past the copied rules is refused, not only an invalid index: an index may be older
    // than the last reset.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rules.size())
        return false;
    const Rule oldRule = m_rules[index.row()];
    const Rule newRule = Rule::parseSettingText(value.toString());
    if (m_associations->renameRule(oldRule, newRule) != Compare::FileAssociations::Rename::RENAMED)
        return false;
    refresh();
    // The row is looked up after the refresh, since the renamed rule may now stand elsewhere and
    // the reset made the passed index stale.
    Q_EMIT ruleRenamed(this->index(rowOf(newRule)));
    return true;
}

std::optional<Rule> AssociationRuleModel::ruleAt(int row) const
{
    if (row < 0 || row >= m_rules.size())
        return std::nullopt;
    return m_rules[row];
}

int AssociationRuleModel::rowOf(const Rule& rule) const
{
    return static_cast<int>(m_rules.indexOf(rule));
}

// A full reset, not single row changes: attached views lose their selection and current row, so
// whoever refreshes must select again.
void AssociationRuleModel::refresh()
{
    beginResetModel();
    m_rules.clear();
    for (const auto& entry : *m_associations->rules())
        m_rules.append(entry.first);
    endResetModel();
}

void AssociationRuleModel::removeRule(const Rule& rule)
{
    m_associations->removeRule(rule);
    refresh();
}

AssociationRuleList::AssociationRuleList(QAbstractItemView* view, AssociationRuleModel* model,
                                         AssociationTableView& table)
    : QObject(view)
    , m_view(view)
    , m_model(model)
    , m_table(table)
{
    // Comes first: setting the model gives the view the selection model that the connections below
    // attach to.
    view->setModel(model);
    // A double click and F2 edit; a plain click only selects.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->installEventFilter(this);
    // The view itself starts no edit on a double click under the trigger set above, so it is asked
    // to here.
    connect(view, &QAbstractItemView::doubleClicked, this, [this] {
        const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            m_view->edit(selected.front());
    });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AssociationRuleList::selectionChanged);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The reset dropped the selection model's connection target rows, not the model.
        selectionChanged();
    });
    // Runs after the rename's reset has cleared the selection; selecting the new row leads through
    // selectionChanged(), which shows the rule under its new text.
    connect(model, &AssociationRuleModel::ruleRenamed, this, [this](const QModelIndex& index) {
        m_view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        m_view->setCurrentIndex(index);
    });
    // Without a context: this list goes with the view's children, before the view's end.
    connect(view, &QObject::destroyed, [&table] { table.showRule(std::nullopt); });
}

AssociationRuleList::~AssociationRuleList() = default;

void AssociationRuleList::connectAddButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { m_table.addRule(); });
}

// Each control is the context of its own connection, which ends with it. The editor is held by
// reference, so it must live as long as the controls can signal.
void AssociationRuleList::connectChoiceControls(QComboBox* differBox, QAbstractButton* customBox,
                                                AssociationEditorView& editor)
{
    QObject::connect(differBox, &QComboBox::currentIndexChanged, differBox,
                     [&editor] { editor.updateChoice(); });
    QObject::connect(customBox, &QAbstractButton::toggled, customBox,
                     [&editor] { editor.updateChoice(); });
}

bool AssociationRuleList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell editor is a widget of its own: its Delete keys never come here.
        const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) {
            if (const std::optional<Rule> rule = m_model->ruleAt(selected.front().row()))
                m_model->removeRule(*rule);
        }
        // Delete is consumed even when nothing is selected, so the view gets no Delete key.
        return true;
    }
    return false;
}

void AssociationRuleList::selectionChanged()
{
    std::optional<Rule> selected;
    const QModelIndexList indexes = m_view->selectionModel()->selectedIndexes();
    if (!indexes.isEmpty())
        selected = m_model->ruleAt(indexes.front().row());
    // Ends the loop when the table selects the row of the rule it already shows, as it does after
    // refusing a switch: showing the rule again would commit and rebuild the editor for nothing.
    if (selected == m_table.shownRule())
        return;
    m_table.showRule(selected);
}

} // namespace Kelvane::Choice
