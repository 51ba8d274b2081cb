#pragma once

#include <differs/text/view/languages/language.h>
#include <differs/text/view/textview_export.h>

#include <QFrame>

class QComboBox;
class QLineEdit;

namespace Kelvane::TextView {

class DefinitionEditor;
class RuleStyleEditor;

/// Edits one highlighting rule: its name and kind, the definition's editor and the style's
/// editor side by side. Choosing another kind gives the rule a new definition of that kind
/// with its default texts (what was typed for the old kind is dropped). The editor keeps a
/// reference to the rule, which must outlive it, writes into it on commit and commits once
/// more when it goes. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RuleEditor : public QFrame
{
    Q_OBJECT

public:
    static const QString NAME_LABEL;
    static const QString KIND_LABEL;
    /// The width of the name and kind column, at least.
    static constexpr int COLUMN_WIDTH = 150;

    RuleEditor(HighlightRule& rule, QWidget* parent);
    ~RuleEditor() override;

    /// The name from its field, then the definition's and the style's values.
    void commit();

    /// Enables or disables every control; the escape field stays disabled while its box is
    /// not ticked.
    void setEditable(bool editable);

    HighlightRule& rule() const { return m_rule; }
    RuleKind kind() const { return m_kind; }
    /// Gives the rule a new definition of the kind, unless it has that kind already.
    void changeKind(RuleKind kind);

    QLineEdit* nameField() const { return m_name; }
    /// Lists the kinds in their order, by their display texts.
    QComboBox* kindSelector() const { return m_kindSelector; }
    DefinitionEditor* definitionEditor() const { return m_definitionEditor; }
    RuleStyleEditor* styleEditor() const { return m_styleEditor; }

private:
    HighlightRule& m_rule;
    RuleKind m_kind;
    QLineEdit* m_name;
    QComboBox* m_kindSelector;
    QWidget* m_definitionHolder;
    DefinitionEditor* m_definitionEditor;
    RuleStyleEditor* m_styleEditor;
};

} // namespace Kelvane::TextView
