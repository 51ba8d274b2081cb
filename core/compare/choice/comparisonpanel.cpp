/*
 * Holds what a differ's panel has in common with others: its inputs, its own copy of the choice,
 * and a list of actions that it puts on the host while active. The m_active flag decides whether a
 * change to the list reaches the host at once or waits for activate(). Adding an action can fail
 * on a key clash, so both activate() and setContributions() count what they added and undo it
 * before passing the failure on. Activation and deactivation must alternate; a repeated call
 * throws.
 */
#include "comparisonpanel.h"

#include "comparisonhost.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/ui/kit/panelshortcuts.h>

#include <QAction>
#include <QToolBar>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

// The flag is set explicitly, so the panel's copy agrees with the given choice whatever copy()
// does with it.
DifferChoice copyOf(const DifferChoice& choice)
{
    DifferChoice copy = choice.copy();
    copy.setEmbedded(choice.isEmbedded());
    return copy;
}

// An element without a key counts as an item too and skips the key handling. Both adding and
// removing ask this, so an element's shortcut must not turn empty, or stop being empty, while it
// is shown; otherwise the key would be attached without being detached, or the reverse.
bool isItem(const QAction* element)
{
    return element->isSeparator() || element->shortcut().isEmpty();
}

} // namespace

ActivationAware::~ActivationAware() = default;

ComparisonPanel::ComparisonPanel(ComparisonHost& host, const FileItems& inputs,
                                 const DifferChoice& choice)
    : QWidget(&host.contentParent())
    , m_host(host)
    , m_inputs(inputs)
    , m_choice(copyOf(choice))
{ }

ComparisonPanel::~ComparisonPanel() = default;

void ComparisonPanel::activate()
{
    if (m_active)
        throw Core::IllegalArgument(u"The comparison panel is active already."_s);
    m_active = true;
    // Counts the elements fully shown. If the third of four is refused, added is 2 and the
    // rollback takes off indexes 0 and 1; the refused one threw before it reached the tool bar.
    qsizetype added = 0;
    try {
        for (QAction* element : std::as_const(m_contributions)) {
            addContribution(element);
            ++added;
        }
    } catch (...) {
        // A key taken by another action of the host: nothing of the panel stays shown.
        for (qsizetype i = 0; i < added; ++i)
            removeContribution(m_contributions[i]);
        m_active = false;
        throw;
    }
    updateFromApplicationState();
    // Runs last, so the contributions are already on the host when the panel hears of its
    // activation.
    if (auto* aware = dynamic_cast<ActivationAware*>(this))
        aware->onActivated();
}

void ComparisonPanel::deactivate()
{
    if (!m_active)
        throw Core::IllegalArgument(u"The comparison panel is not active."_s);
    m_active = false;
    for (QAction* element : std::as_const(m_contributions))
        removeContribution(element);
    updateFromApplicationState();
}

void ComparisonPanel::save(Core::ProgressMonitor&)
{
    throw Core::Checks::unsupported();
}

Core::SettingsInterface* ComparisonPanel::matchObject() const
{
    return m_choice.settings();
}

void ComparisonPanel::setContributions(const QList<QAction*>& contributions)
{
    if (m_active) {
        // The whole list is checked before anything is removed, so a null element leaves the shown
        // actions untouched. An inactive panel stores the list unchecked, and a null then throws
        // from activate().
        for (int i = 0; i < contributions.size(); ++i) {
            if (!contributions[i])
                throw Core::IllegalArgument(u"contributions["_s + QString::number(i)
                                            + u"] is missing"_s);
        }
        // The old elements go first, so that new ones may reuse their keys without being refused
        // as a clash.
        for (QAction* element : std::as_const(m_contributions))
            removeContribution(element);
        qsizetype added = 0;
        try {
            for (QAction* element : contributions) {
                addContribution(element);
                ++added;
            }
        } catch (...) {
            // Refused (a key taken by another action of the host): the old ones stay.
            for (qsizetype i = 0; i < added; ++i)
                removeContribution(contributions[i]);
            // The new elements are off again by now, which frees the keys the old ones need.
            for (QAction* element : std::as_const(m_contributions))
                addContribution(element);
            throw;
        }
        updateFromApplicationState();
    }
    // Assigned only at the end, because the rollback above still reads the old list from here.
    m_contributions = contributions;
}

void ComparisonPanel::addContribution(QAction* element)
{
    if (!element)
        throw Core::Checks::badArgument(element);
    if (!isItem(element)) {
        // One action per key in a host: a second one would make the key ambiguous, and Qt
        // would then run neither.
        for (const QAction* other : m_host.keyBindings().actions()) {
            // The element itself may be attached already and is not a clash with itself. The
            // comparison uses only the first shortcut of each action.
            if (other != element && other->shortcut() == element->shortcut())
                throw Core::IllegalArgument(u"The actions '"_s + other->text() + u"' and '"_s
                                            + element->text() + u"' have the same key "_s
                                            + element->shortcut().toString(QKeySequence::NativeText)
                                            + u"."_s);
        }
        Ui::PanelShortcuts::attach(m_host.keyBindings(), {element});
    }
    m_host.toolBar().addAction(element);
}

void ComparisonPanel::removeContribution(QAction* element)
{
    if (!element)
        throw Core::Checks::badArgument(element);
    if (!isItem(element))
        Ui::PanelShortcuts::detach(m_host.keyBindings(), {element});
    // Takes the action off the bar without deleting it, so the same object can be shown again at
    // the next activation.
    m_host.toolBar().removeAction(element);
}

void ComparisonPanel::updateFromApplicationState()
{
    m_host.toolBar().update();
}

void ComparisonPanel::setInput(int index, const Core::FileItem& item)
{
    // The index must name an existing input; this replaces an entry and never extends the list.
    m_inputs[index] = item;
}

void ComparisonPanel::setChoice(const DifferChoice& choice)
{
    // Read before the assignment below overwrites the choice that holds it.
    const bool embedded = m_choice.isEmbedded();
    m_choice = choice.copy();
    m_choice.setEmbedded(embedded);
}

} // namespace Kelvane::Compare
