#pragma once

#include <core/compare/choice/choice_export.h>

#include <QObject>
#include <QPointer>

namespace Kelvane::Workbench {
class WorkbenchPart;
class WorkbenchWindow;
} // namespace Kelvane::Workbench

namespace Kelvane::Compare {

/// Follows the part activations of a workbench window: a part that hosts a comparison
/// panel (its adapter for ComparisonPanel) has the panel activated when the part becomes
/// the active one and deactivated when it stops being so, so that only the active
/// comparison shows its actions in the window's panel tool bar. When the window becomes
/// active again, the active comparison checks its inputs for changes. A child of the
/// window. UI thread only.
class KELVANE_COMPARE_CHOICE_EXPORT ComparisonPartListener : public QObject
{
    Q_OBJECT
public:
    explicit ComparisonPartListener(Workbench::WorkbenchWindow& window);
    ~ComparisonPartListener() override;

    /// The window's listener, made on first request.
    static ComparisonPartListener& of(Workbench::WorkbenchWindow& window);

    void partActivated(Workbench::WorkbenchPart* part);
    void partDeactivated(Workbench::WorkbenchPart* part);

private:
    void windowActivated();

    QPointer<Workbench::WorkbenchWindow> m_window;
};

} // namespace Kelvane::Compare
