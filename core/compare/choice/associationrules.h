#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/fileassociations.h>

#include <QAbstractListModel>
#include <QPointer>

#include <memory>
#include <optional>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;

namespace Kelvane::Choice {

/// What the rule list reaches of the association table around it.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationTableView
{
public:
    virtual ~AssociationTableView();
    /// Adds a new rule and starts editing its text.
    virtual void addRule() = 0;
    /// Commits the detail editor's choice to the rule shown so far and shows the given rule
    /// (none: no rule).
    virtual void showRule(const std::optional<Compare::FileAssociations::Rule>& rule) = 0;
    /// The rule the detail editor shows; none when it shows none.
    virtual std::optional<Compare::FileAssociations::Rule> shownRule() const = 0;
};

/// What the detail editor's controls reach of the editor.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationEditorView
{
public:
    virtual ~AssociationEditorView();
    /// Builds the choice from the editor's controls and reports it.
    virtual void updateChoice() = 0;
};

/// The rules of the associations as a list, in the table's order; the text of a row is the
/// rule's canonical text, and setting it renames the rule. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationRuleModel : public QAbstractListModel
{
    Q_OBJECT

public:
    AssociationRuleModel(std::shared_ptr<Compare::FileAssociations> associations,
                         QObject* parent = nullptr);
    ~AssociationRuleModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Renames the row's rule to the parsed text (an invalid text gives the fallback rule).
    /// The same canonical text changes nothing; a text of another rule shows the duplicate
    /// message and changes nothing (both rules keep text and choice). False unless renamed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// The rule of a row; none outside the rows.
    std::optional<Compare::FileAssociations::Rule> ruleAt(int row) const;
    /// The row of a rule; -1 when the table does not hold it.
    int rowOf(const Compare::FileAssociations::Rule& rule) const;
    /// Reads the table again.
    void refresh();
    /// Removes the rule from the associations and the list.
    void removeRule(const Compare::FileAssociations::Rule& rule);

    Compare::FileAssociations& associations() const { return *m_associations; }

Q_SIGNALS:
    /// A rule was renamed; the view selects the new one.
    void ruleRenamed(const QModelIndex& index);

private:
    std::shared_ptr<Compare::FileAssociations> m_associations;
    QList<Compare::FileAssociations::Rule> m_rules;
};

/// Attaches the small listeners of a rule list to its view: Delete removes the selected
/// rule, a selection change shows the selected rule (not again when it is already shown),
/// a double click starts editing a rule's text (as does F2; no other edit trigger), and
/// when the view goes away no rule is shown. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationRuleList : public QObject
{
    Q_OBJECT

public:
    /// Sets the model on the view; the list belongs to the view. The table must outlive
    /// the view.
    AssociationRuleList(QAbstractItemView* view, AssociationRuleModel* model,
                        AssociationTableView& table);
    ~AssociationRuleList() override;

    /// The add button asks the table to add a rule.
    void connectAddButton(QAbstractButton* button);
    /// The detail editor's two controls report every change to the editor.
    static void connectChoiceControls(QComboBox* differBox, QAbstractButton* customBox,
                                      AssociationEditorView& editor);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged();

    QAbstractItemView* m_view;
    AssociationRuleModel* m_model;
    AssociationTableView& m_table;
};

} // namespace Kelvane::Choice
