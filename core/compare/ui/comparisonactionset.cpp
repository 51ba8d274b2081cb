/*
 * Makes one action for each difference command and carries the commands out on a view's navigation
 * and copier. The constructor stores the actions by command ordinal and sets their first enabled
 * state. A triggered action passes its command and its set to runCommand, which selects a
 * difference or copies the current one. Selecting then asks the copier again what it allows, while
 * copying disables both copy actions.
 */
#include "comparisonactionset.h"

#include "diffnavigation.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/ui/resources/namedresource.h>

#include <QWidget>

namespace Kelvane::CompareUi {

using Compare::DiffSide;

DiffNavigation::~DiffNavigation() = default;

DiffCopier::~DiffCopier() = default;

DiffCommandAction::DiffCommandAction(DiffCommand command, ComparisonActionSet& set)
    : Ui::AcceleratedAction(commandText(command), commandAccelerator(command), &set)
    , m_command(command)
    , m_set(set)
{
    setIcon(Ui::NamedResource::coreImageDescriptor(commandImageKey(command)));
    setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

DiffCommandAction::~DiffCommandAction() = default;

void DiffCommandAction::run()
{
    // Goes through the static function, so a triggered action and a direct call of runCommand
    // behave alike.
    ComparisonActionSet::runCommand(m_command, m_set);
}

ComparisonActionSet::ComparisonActionSet(DiffNavigation& navigation, QObject* parent)
    : ComparisonActionSet(navigation, nullptr, parent)
{ }

ComparisonActionSet::ComparisonActionSet(DiffNavigation& navigation, DiffCopier* copier,
                                         QObject* parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_copier(copier)
{
    // The ordinal is used as an index without a range check. The array has 6 entries, so ordinals
    // must stay within 0 to 5, and a new command needs a larger array.
    for (DiffCommand command : Core::enumValues<DiffCommand>())
        m_actions[static_cast<std::size_t>(Core::enumOrdinal(command))]
            = new DiffCommandAction(command, *this);
    // Must follow the loop, because it uses the stored actions. It also queries the navigation,
    // which therefore has to be able to answer while the set is being constructed.
    refreshActions();
}

ComparisonActionSet::~ComparisonActionSet() = default;

DiffCommandAction* ComparisonActionSet::action(DiffCommand command) const
{
    return m_actions[static_cast<std::size_t>(Core::enumOrdinal(command))];
}

QList<QAction*> ComparisonActionSet::navigationActions() const
{
    return {action(DiffCommand::FIRST_DIFF), action(DiffCommand::PREVIOUS_DIFF),
            action(DiffCommand::NEXT_DIFF), action(DiffCommand::LAST_DIFF)};
}

QList<QAction*> ComparisonActionSet::copyActions() const
{
    if (!m_copier)
        throw Core::UncheckedFailure(
            QStringLiteral("This comparison has no copy actions: it was made without a copier"));
    return {action(DiffCommand::COPY_LEFT), action(DiffCommand::COPY_RIGHT)};
}

void ComparisonActionSet::installOn(QWidget& widget) const
{
    // QWidget::addAction does not take ownership, so the actions still belong to the set and leave
    // the widget when they are destroyed.
    for (DiffCommandAction* commandAction : m_actions)
        widget.addAction(commandAction);
}

void ComparisonActionSet::refreshActions()
{
    // One difference enables all four navigation actions. They do not depend on the position, so
    // "next" stays enabled at the last difference too.
    const bool any = m_navigation.firstDiff() != nullptr;
    for (QAction* navigationAction : navigationActions())
        navigationAction->setEnabled(any);
    updateCopyActions();
}

void ComparisonActionSet::updateCopyActions()
{
    // A missing copier is treated as no current difference, so one test covers both cases and
    // m_copier is not null below.
    const Difference current = m_copier ? m_navigation.currentDiff() : nullptr;
    if (!current) {
        disableCopyActions();
        return;
    }
    action(DiffCommand::COPY_LEFT)->setEnabled(m_copier->canCopy(current, DiffSide::LEFT));
    action(DiffCommand::COPY_RIGHT)->setEnabled(m_copier->canCopy(current, DiffSide::RIGHT));
}

void ComparisonActionSet::disableCopyActions()
{
    action(DiffCommand::COPY_LEFT)->setEnabled(false);
    action(DiffCommand::COPY_RIGHT)->setEnabled(false);
}

void ComparisonActionSet::runCommand(DiffCommand command, ComparisonActionSet& set)
{
    DiffNavigation& navigation = set.m_navigation;
    switch (command) {
    case DiffCommand::FIRST_DIFF:
        // The result is passed on as it is, so selectDiff also receives null when there is no
        // difference.
        navigation.selectDiff(navigation.firstDiff());
        // The copier's answer depends on the current difference, so it has to be asked again after
        // each selection.
        set.updateCopyActions();
        return;
    case DiffCommand::PREVIOUS_DIFF:
        navigation.selectDiff(navigation.previousDiff());
        set.updateCopyActions();
        return;
    case DiffCommand::NEXT_DIFF:
        navigation.selectDiff(navigation.nextDiff());
        set.updateCopyActions();
        return;
    case DiffCommand::LAST_DIFF:
        navigation.selectDiff(navigation.lastDiff());
        set.updateCopyActions();
        return;
    case DiffCommand::COPY_LEFT:
    case DiffCommand::COPY_RIGHT:
        // A set without copier never enables these, but a direct call must not crash.
        if (set.m_copier)
            set.m_copier->copyDiff(navigation.currentDiff(),
                                   command == DiffCommand::COPY_LEFT ? DiffSide::LEFT
                                                                     : DiffSide::RIGHT);
        // Both directions stay disabled after a copy until updateCopyActions runs again, for
        // example through the next navigation command or refreshActions.
        set.disableCopyActions();
        return;
    }
    // The switch has no default label, so a compiler can warn about a command left out. A value
    // outside the enum ends up here.
    throw Core::Checks::unhandledValue(command);
}

} // namespace Kelvane::CompareUi
