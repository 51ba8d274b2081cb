#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <core/services/failures/enums.h>
#include <core/ui/actions/acceleratedaction.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QAction;

namespace Kelvane::BlockDiagram {

class ViewZoomManager;
class ZoomController;

/// The four zoom commands, in tool-bar order.
KELVANE_ENUM(ZoomKind, ZOOM_IN, ZOOM_OUT, ZOOM_ACTUAL, ZOOM_FIT)

/// The display text of a kind.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT QString zoomKindText(ZoomKind kind);
/// The key of a kind, without modifier: '=', '-', '0', 'f'.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT int zoomKindAccelerator(ZoomKind kind);
/// The name of a kind's icon among the bundle's images.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT QString zoomKindIcon(ZoomKind kind);

/// The tool-bar button of one zoom kind: zooms its controller's page and the partner's. Its
/// tool tip names the key, but the key itself is bound by the controller's key actions, which
/// act only inside the pane that uses the controller (see ZoomController::keyActions). Owned
/// by its controller. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ZoomAction : public Ui::AcceleratedAction
{
    Q_OBJECT

public:
    ZoomAction(ZoomKind kind, ZoomController& controller);
    ~ZoomAction() override;

    ZoomKind kind() const { return m_kind; }

protected:
    void run() override;

private:
    ZoomKind m_kind;
    ZoomController& m_controller;
};

/// Puts the zoom commands of one diagram pane on a tool bar and on the pane's keys, and
/// applies them to the zoom manager of the page the pane shows at the moment (none: the
/// commands are disabled). A partner controller zooms the same way whenever this one does.
/// UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ZoomController : public QObject
{
    Q_OBJECT

public:
    explicit ZoomController(QObject* parent = nullptr);
    ~ZoomController() override;

    /// Stores the zoom manager (null: none) and enables the commands when there is one.
    void setZoomManager(ViewZoomManager* manager);
    ViewZoomManager* zoomManager() const { return m_zoomManager; }
    void setPartner(ZoomController* partner) { m_partner = partner; }
    ZoomController* partner() const { return m_partner; }

    /// The four tool-bar actions in kind order. They carry no key of their own, so a host
    /// that scopes the keys of its tool-bar actions to itself leaves them to the panes.
    QList<QAction*> actions() const;
    ZoomAction& action(ZoomKind kind) const;
    /// The four key actions ('=', '-', '0', 'f' without modifier): the pane that uses the
    /// controller adds them to itself with Qt::WidgetWithChildrenShortcut. A key does
    /// nothing while a text input has the keyboard focus.
    QList<QAction*> keyActions() const;
    void setActionsEnabled(bool enabled);

    /// Applies the kind to this controller's zoom manager only; nothing without one.
    void perform(ZoomKind kind);
    /// perform on this controller, then on the partner.
    void performWithPartner(ZoomKind kind);
    void zoomIn();
    void zoomOut();
    void zoomActual();
    void zoomFit();

    /// The zoom one step in or out from `zoom`: the first level above it (the largest
    /// level when none is), respectively the level before the first level from the second
    /// on that is not below it (the smallest level when none is).
    static double zoomedIn(double zoom);
    static double zoomedOut(double zoom);

private:
    std::array<ZoomAction*, 4> m_actions {};
    std::array<QAction*, 4> m_keyActions {};
    QPointer<ViewZoomManager> m_zoomManager;
    QPointer<ZoomController> m_partner;
};

/// Two controllers, each the other's partner: the first serves the left pane, the second the
/// right pane of a comparison.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ZoomControllerPair
{
public:
    ZoomControllerPair();
    ~ZoomControllerPair();
    ZoomControllerPair(const ZoomControllerPair&) = delete;
    ZoomControllerPair& operator=(const ZoomControllerPair&) = delete;

    ZoomController& first() const { return *m_first; }
    ZoomController& second() const { return *m_second; }

private:
    std::unique_ptr<ZoomController> m_first;
    std::unique_ptr<ZoomController> m_second;
};

} // namespace Kelvane::BlockDiagram
