#pragma once

#include "associationrules.h"

#include <core/compare/choice/choice_export.h>
#include <core/compare/fileassociations.h>

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QTableView;

namespace Kelvane::Choice {

class AssociationEditor;

/// Edits the file associations in place: the rules' texts in a list on the left with an
/// add button under it, and the selected rule's differ choice on the right. A rule's
/// choice is stored when another rule is selected, a rule is added, a rule is renamed, the
/// table is hidden or the table goes; a rule left naming the built-in default is refused
/// with an error box. UI thread.
class KELVANE_COMPARE_CHOICE_EXPORT AssociationTable : public QWidget, public AssociationTableView
{
    Q_OBJECT

public:
    /// The width of the rule list's column.
    static constexpr int LIST_WIDTH = 150;
    /// The text of a new rule, the add button's text, and the texts of the error box.
    static const char NEW_RULE_TEXT[];
    static const char ADD_TEXT[];
    static const char NO_DIFFER_TITLE[];

    /// The associations must outlive the table.
    AssociationTable(QWidget* parent, std::shared_ptr<Compare::FileAssociations> associations);
    /// Stores the shown rule's choice (unless it names the built-in default).
    ~AssociationTable() override;

    /// Adds a rule of NEW_RULE_TEXT with the built-in default and starts editing its text.
    void addRule() override;
    /// Stores the shown rule's choice and shows the rule's.
    void showRule(const std::optional<Compare::FileAssociations::Rule>& rule) override;
    std::optional<Compare::FileAssociations::Rule> shownRule() const override;
    /// Switches the editor to the rule (none: to no rule); refused, with the list set back,
    /// while the shown rule names the built-in default.
    bool selectRule(const std::optional<Compare::FileAssociations::Rule>& rule);
    /// Stores the editor's choice for the shown rule when it is valid and still in the
    /// table; false (and nothing stored) when it names the built-in default.
    bool commitShownRule();

    QTableView* ruleList() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    AssociationEditor* editor() const { return m_editor; }
    AssociationRuleModel* model() const { return m_model; }

protected:
    /// A hidden table (another preference page shown, or OK about to store) hands the
    /// shown rule's choice over when it is valid, without a word when it is not.
    void hideEvent(QHideEvent* event) override;

private:
    bool isEditValid(bool showError);
    void selectInList(const std::optional<Compare::FileAssociations::Rule>& rule);

    std::shared_ptr<Compare::FileAssociations> m_associations;
    AssociationRuleModel* m_model;
    QTableView* m_list;
    QPushButton* m_add;
    AssociationEditor* m_editor;
    std::optional<Compare::FileAssociations::Rule> m_currentRule;
    bool m_closing = false;
};

/// Makes the association table the editors of the file associations (the preference
/// page) and the association editor the differ choice dialog's editor of the choice. Called
/// once at start, with the other widgets of choosing a differ.
KELVANE_COMPARE_CHOICE_EXPORT void installAssociationEditors();

} // namespace Kelvane::Choice
