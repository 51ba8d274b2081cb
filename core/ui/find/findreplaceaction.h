#pragma once

#include "resourceaction.h"

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPointer>

#include <optional>

namespace Kelvane::Workbench {
class PartSite;
class WorkbenchPart;
class WorkbenchPage;
class WorkbenchWindow;
} // namespace Kelvane::Workbench

namespace Kelvane::Ui {

class FindReplaceDialog;
class FindTarget;

/// What a workbench part implements to be searched: its find target (the part's find-target
/// adapter), and whether its input may be modified when it has one.
class KELVANE_CORE_UI_EXPORT FindTargetSource
{
public:
    virtual ~FindTargetSource();
    /// The part's target, or null.
    virtual FindTarget* findTarget() = 0;
    /// Whether the part's input may be modified; none when the part has no input.
    virtual std::optional<bool> isInputModifiable() const;

    /// The target of the part, when it is a FindTargetSource; else null.
    static FindTarget* targetOf(Workbench::WorkbenchPart* part);
    /// The edit flag for the part's target: the part's answer for its input, else the
    /// target's own; false without a target.
    static bool editFlagOf(Workbench::WorkbenchPart* part, FindTarget* target);
};

/// Owns a find/replace dialog made for a window or a part site, and keeps the dialog's
/// target in step with the active part of the site's page. A child of its dialog: it goes
/// when the dialog's window does. UI thread only.
class KELVANE_CORE_UI_EXPORT DialogHolder : public QObject
{
    Q_OBJECT
public:
    /// For a fixed window.
    explicit DialogHolder(QWidget* window);
    /// For a part site: follows the activations of the site's page.
    explicit DialogHolder(Workbench::PartSite& site);
    ~DialogHolder() override;

    FindReplaceDialog* dialog() const { return m_dialog; }
    /// Closes the dialog when it belongs to another window, leaving its class-wide slot.
    void checkWindow(QWidget* window);
    void partActivated(Workbench::WorkbenchPart* part);
    void partClosed(QObject* part);
    void shellDisposed();

    /// The class-wide holders for parts and for fixed windows (null when none); the find
    /// action makes them when it first runs.
    static DialogHolder* partHolder();
    static DialogHolder* windowHolder();

private:
    void makeDialog(QWidget* window);
    void watch(Workbench::WorkbenchPart* part);

    QPointer<FindReplaceDialog> m_dialog;
    // The page whose activations the holder follows. Not the window: the dialog is the
    // window's child, so when the window goes the dialog goes while the window is already
    // half destroyed.
    QPointer<Workbench::WorkbenchPage> m_page;
    // Identities only: the parts may be gone when they are compared.
    QObject* m_currentPart = nullptr;
    QObject* m_previousPart = nullptr;
    FindTarget* m_previousTarget = nullptr;
};

/// The generic find/replace action: opens the shared dialog for a target in a fixed window,
/// for a workbench part, or for the active part of a workbench window. Enabled exactly when
/// it has a target that can find. UI thread only.
class KELVANE_CORE_UI_EXPORT FindReplaceAction : public ResourceAction
{
    Q_OBJECT
public:
    /// Both the window and the target must be given (UncheckedFailure otherwise).
    FindReplaceAction(const MessageBundle& bundle, const QString& prefix, QWidget* fixedWindow,
                      FindTarget* target);
    /// The part must be given.
    FindReplaceAction(const MessageBundle& bundle, const QString& prefix,
                      Workbench::WorkbenchPart* part);
    FindReplaceAction(const MessageBundle& bundle, const QString& prefix,
                      Workbench::WorkbenchWindow* window);
    ~FindReplaceAction() override;

    void update();
    void setTarget(FindTarget* target);
    void run();
    FindTarget* target() const { return m_target; }

private:
    FindTarget* m_target = nullptr;
    QPointer<QWidget> m_fixedWindow;
    QPointer<Workbench::WorkbenchPart> m_part;
    QPointer<Workbench::WorkbenchWindow> m_workbenchWindow;
};

} // namespace Kelvane::Ui
