#include "ruleentry.h"

#include "ruleeditor.h"

namespace Kelvane::TextView {

RuleEntry::RuleEntry(LanguageDefinitionPanel& panel, HighlightRule rule, int number)
    : m_panel(panel)
    , m_rule(std::move(rule))
    , m_number(number)
{ }

RuleEntry::~RuleEntry()
{
    // An editor outliving its entry would write into a rule that is gone.
    delete m_editor.data();
}

QString RuleEntry::label() const
{
    return QString::number(m_number);
}

QWidget* RuleEntry::createValueControl(QWidget* parent)
{
    m_editor = new RuleEditor(m_rule, parent);
    return m_editor;
}

} // namespace Kelvane::TextView
