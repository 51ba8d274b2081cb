#pragma once

#include <differs/text/view/textview_export.h>

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QScrollArea;

namespace Kelvane::Ui {
class LabelValueGridAlt;
}

namespace Kelvane::TextView {

class ExtensionsField;
class HighlightRule;
class Language;
class RuleEditor;
class RuleEntry;

/// Shows one highlighting language for editing: its extensions, one RuleEditor per rule in a
/// scrolled list, a button that adds a rule and an apply button whose action the owner
/// gives. The panel edits a copy: the language it was given never changes. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageDefinitionPanel : public QWidget
{
    Q_OBJECT

public:
    static const QString ADD_RULE_TEXT;
    static const QString APPLY_TEXT;
    static constexpr int BUTTON_WIDTH = 70;

    explicit LanguageDefinitionPanel(QWidget* parent = nullptr);
    ~LanguageDefinitionPanel() override;

    /// Shows a copy of the language: its extensions and one row per rule, in order. A copy
    /// that cannot be made fails with the definition format's ParseProblem.
    void setLanguage(const Language& language);
    /// Commits every rule editor and gives a new user language (never built-in) of the
    /// extensions and the rules shown, in order.
    std::shared_ptr<const Language> editedLanguage();
    /// Appends a row for a new rule with the default values.
    void addRule();
    /// Enables or disables the extensions, both buttons and every control of the rules. The
    /// rule list still scrolls, so a language that may not be edited can still be read.
    void setEnabled(bool enabled);
    bool isEditable() const { return m_editable; }
    /// Runs the listener each time the apply button is pressed.
    void addApplyListener(std::function<void()> listener);

    int ruleCount() const;
    RuleEntry& ruleEntry(int row) const;
    RuleEditor* ruleEditor(int row) const;
    ExtensionsField* extensionsField() const { return m_extensions; }
    Ui::LabelValueGridAlt* ruleList() const { return m_rules; }
    QScrollArea* ruleScroller() const { return m_scroller; }
    QPushButton* addRuleButton() const { return m_addRule; }
    QPushButton* applyButton() const { return m_apply; }

private:
    void appendRule(const HighlightRule& rule);

    ExtensionsField* m_extensions;
    QScrollArea* m_scroller;
    Ui::LabelValueGridAlt* m_rules;
    QPushButton* m_addRule;
    QPushButton* m_apply;
    bool m_editable = true;
};

} // namespace Kelvane::TextView
