/*
 * Lays out a language's extensions and rules for editing and builds a new language from them when
 * asked. setLanguage() fills the extensions field and adds one row per rule; addRule() appends a
 * row through the same path. The edits stay in the row editors until editedLanguage() commits them
 * and collects the rules in row order. Whether rows may be edited is remembered in the panel, so
 * rows added later follow it too.
 */
#include "languagedefinitionpanel.h"

#include "extensionsfield.h"
#include "languagecopier.h"
#include "ruleeditor.h"
#include "ruleentry.h"

#include <differs/text/view/languages/language.h>

#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/labelvaluegridalt.h>
#include <core/ui/kit/uikit.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace Kelvane::TextView {

const QString LanguageDefinitionPanel::ADD_RULE_TEXT = QStringLiteral("Add Rule");
const QString LanguageDefinitionPanel::APPLY_TEXT = QStringLiteral("Apply");

LanguageDefinitionPanel::LanguageDefinitionPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(1), this);
    m_extensions = new ExtensionsField(this);
    grid->add(m_extensions, Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));

    m_scroller = new QScrollArea(this);
    m_scroller->setFrameShape(QFrame::StyledPanel);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list takes the width it is given and keeps its own height.
    m_scroller->setWidgetResizable(true);
    m_rules = new Ui::LabelValueGridAlt();
    m_rules->setContentsMargins(5, 5, 5, 5);
    m_scroller->setWidget(m_rules);
    grid->add(m_scroller, Ui::UiKit::gridDataFillBoth());

    auto* row = new QWidget(this);
    auto* rowGrid = new Ui::GridFlowLayout(Ui::UiKit::gridLayout(3), row);
    m_addRule = new QPushButton(ADD_RULE_TEXT, row);
    rowGrid->add(m_addRule, Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, BUTTON_WIDTH));
    // The empty label takes the spare width and so pushes the apply button to the right edge.
    rowGrid->add(new QLabel(row), Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));
    m_apply = new QPushButton(APPLY_TEXT, row);
    rowGrid->add(m_apply, Ui::UiKit::gridDataAlign(Ui::LayoutKind::HORIZONTAL, BUTTON_WIDTH));
    grid->add(row, Ui::UiKit::gridDataFillOne(Ui::LayoutKind::HORIZONTAL));

    connect(m_addRule, &QPushButton::clicked, this, &LanguageDefinitionPanel::addRule);
}

LanguageDefinitionPanel::~LanguageDefinitionPanel() = default;

void LanguageDefinitionPanel::setLanguage(const Language& language)
{
    // Copied before any control changes, so a copy that fails leaves the language shown so far in
    // place.
    const std::unique_ptr<Language> copy = LanguageCopier::copy(language);
    // Painting is held back while the rows are replaced, so the list is not drawn half filled.
    setUpdatesEnabled(false);
    m_extensions->setWords(copy->extensions());
    m_rules->clear();
    for (const HighlightRule& rule : copy->rules())
        appendRule(rule);
    setUpdatesEnabled(true);
    m_scroller->verticalScrollBar()->setValue(0);
}

std::shared_ptr<const Language> LanguageDefinitionPanel::editedLanguage()
{
    std::vector<HighlightRule> rules;
    for (int row = 0; row < ruleCount(); ++row) {
        // An editor's values reach its rule only through commit(), so this must come before the
        // rule is read below.
        if (RuleEditor* editor = ruleEditor(row))
            editor->commit();
        rules.push_back(ruleEntry(row).rule());
    }
    // The first argument is the built-in flag: the result is a user language even when the one
    // shown was built in.
    return std::make_shared<const Language>(false, std::move(rules), m_extensions->words());
}

void LanguageDefinitionPanel::addRule()
{
    appendRule(HighlightRule());
    // The new row is where the user goes next: the list is laid out and the scroll area takes
    // its new height now, rather than once queued layout requests have run, so that the row
    // has its place when it is brought into view.
    RuleEditor* editor = ruleEditor(ruleCount() - 1);
    if (!editor)
        return;
    m_rules->layout()->activate();
    QEvent layoutRequest(QEvent::LayoutRequest);
    // sendEvent() delivers before it returns, so the scroll range is up to date for the next call;
    // a posted event would come too late.
    QCoreApplication::sendEvent(m_scroller, &layoutRequest);
    m_scroller->ensureWidgetVisible(editor);
    editor->nameField()->setFocus(Qt::OtherFocusReason);
    editor->nameField()->selectAll();
}

void LanguageDefinitionPanel::appendRule(const HighlightRule& rule)
{
    // Rows are numbered from 1: with two rules in the list the new entry gets number 3.
    auto entry = std::make_unique<RuleEntry>(*this, rule, ruleCount() + 1);
    m_rules->addRow(std::move(entry));
    // The row just added has to take over the current state, as setEnabled() reaches only rows
    // that exist when it is called.
    if (RuleEditor* editor = ruleEditor(ruleCount() - 1))
        editor->setEditable(m_editable);
}

// Hides QWidget::setEnabled(), which is not virtual: a call through a QWidget pointer disables the
// whole panel, scroll area included, and leaves m_editable as it was.
void LanguageDefinitionPanel::setEnabled(bool enabled)
{
    m_editable = enabled;
    m_extensions->setEnabled(enabled);
    m_addRule->setEnabled(enabled);
    m_apply->setEnabled(enabled);
    for (int row = 0; row < ruleCount(); ++row)
        if (RuleEditor* editor = ruleEditor(row))
            editor->setEditable(enabled);
}

void LanguageDefinitionPanel::addApplyListener(std::function<void()> listener)
{
    connect(m_apply, &QPushButton::clicked, this, std::move(listener));
}

int LanguageDefinitionPanel::ruleCount() const
{
    return m_rules->rowCount();
}

RuleEntry& LanguageDefinitionPanel::ruleEntry(int row) const
{
    // The cast relies on each row having been added by appendRule(), which puts in nothing but
    // RuleEntry objects.
    return static_cast<RuleEntry&>(m_rules->source(row));
}

RuleEditor* LanguageDefinitionPanel::ruleEditor(int row) const
{
    return ruleEntry(row).editor();
}

} // namespace Kelvane::TextView
