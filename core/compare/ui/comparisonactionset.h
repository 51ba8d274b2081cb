#pragma once

#include "diffcommand.h"

#include <core/compare/ui/compareui_export.h>

#include <core/ui/actions/acceleratedaction.h>

#include <QList>
#include <QObject>

#include <array>

class QWidget;

namespace Kelvane::CompareUi {

class ComparisonActionSet;
class DiffCopier;
class DiffNavigation;

/// The action of one difference command: its text, accelerator and image come from the
/// command, and running it runs the command on its set. Its shortcut works only while the
/// focus is inside the widget the set is installed on.
class KELVANE_CORE_COMPARE_UI_EXPORT DiffCommandAction : public Ui::AcceleratedAction
{
    Q_OBJECT
public:
    DiffCommandAction(DiffCommand command, ComparisonActionSet& set);
    ~DiffCommandAction() override;

    DiffCommand command() const { return m_command; }

protected:
    void run() override;

private:
    DiffCommand m_command;
    ComparisonActionSet& m_set;
};

/// The six difference commands of a comparison view as actions over the view's navigation
/// and, where copying makes sense, its copier. Both are referenced, not owned, and must
/// outlive the set. UI thread only.
class KELVANE_CORE_COMPARE_UI_EXPORT ComparisonActionSet : public QObject
{
    Q_OBJECT
public:
    explicit ComparisonActionSet(DiffNavigation& navigation, QObject* parent = nullptr);
    /// `copier` may be null: the copy actions then exist and stay disabled.
    ComparisonActionSet(DiffNavigation& navigation, DiffCopier* copier, QObject* parent = nullptr);
    ~ComparisonActionSet() override;

    DiffNavigation& navigation() const { return m_navigation; }
    DiffCopier* copier() const { return m_copier; }
    DiffCommandAction* action(DiffCommand command) const;
    /// First, previous, next and last, as a new list.
    QList<QAction*> navigationActions() const;
    /// Copy left and copy right, as a new list. A set without copier fails
    /// (UncheckedFailure): the caller should not have asked.
    QList<QAction*> copyActions() const;
    /// Adds the six actions to the widget, so that their keys work while the focus is in it
    /// or in one of its children (and only there).
    void installOn(QWidget& widget) const;

    /// Enables navigation when there is a difference, then updateCopyActions. The owner calls
    /// it whenever its differences change.
    void refreshActions();
    /// Enables each copy action when the copier allows it for the current difference.
    void updateCopyActions();
    void disableCopyActions();

    /// Performs one command on a set.
    static void runCommand(DiffCommand command, ComparisonActionSet& set);

private:
    DiffNavigation& m_navigation;
    DiffCopier* m_copier;
    std::array<DiffCommandAction*, 6> m_actions {};
};

} // namespace Kelvane::CompareUi
