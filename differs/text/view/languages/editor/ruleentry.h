#pragma once

#include <differs/text/view/languages/language.h>
#include <differs/text/view/textview_export.h>

#include <core/ui/kit/labelvaluegridalt.h>

#include <QPointer>

namespace Kelvane::TextView {

class LanguageDefinitionPanel;
class RuleEditor;

/// One row of a definition panel's rule list: the rule it owns and the editor that shows it.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RuleEntry : public Ui::LabelValueSource
{
public:
    /// `number` counts the rows from 1; it is the row's label.
    RuleEntry(LanguageDefinitionPanel& panel, HighlightRule rule, int number);
    ~RuleEntry() override;

    QString label() const override;
    /// A RuleEditor of the rule.
    QWidget* createValueControl(QWidget* parent) override;

    LanguageDefinitionPanel& panel() const { return m_panel; }
    /// The rule as last committed.
    const HighlightRule& rule() const { return m_rule; }
    /// The editor; null before createValueControl and once it has gone.
    RuleEditor* editor() const { return m_editor; }

private:
    LanguageDefinitionPanel& m_panel;
    HighlightRule m_rule;
    int m_number;
    QPointer<RuleEditor> m_editor;
};

} // namespace Kelvane::TextView
