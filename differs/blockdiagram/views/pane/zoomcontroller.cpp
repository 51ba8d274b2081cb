/*
 * Turns zoom commands from tool-bar actions and plain keys into zoom changes on one or two diagram
 * panes. Both routes call performWithPartner, which runs the command on this controller and then
 * on its partner, each through its own ViewZoomManager. The actions stay disabled until
 * setZoomManager supplies a manager. The key actions work only in a widget they have been added
 * to, so the owner of a pane must add them there. ZoomControllerPair makes two controllers and
 * links them to each other.
 */
#include "zoomcontroller.h"

#include "viewzoommanager.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>

#include <core/services/failures/checks.h>
#include <core/ui/actions/keystroke.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

/// Whether the keyboard focus is in a widget that takes or shows text for the keyboard: there
/// a zoom key is a character, also in a read-only text, where it may start a search.
bool textInputHasFocus()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // QPlainTextEdit is tested separately because it does not derive from QTextEdit.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
        || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return true;
    // A combo box with a fixed list holds no text to edit, so zoom keys still work there.
    const auto* combo = qobject_cast<QComboBox*>(focus);
    return combo && combo->isEditable();
}

// The order here is shared: it gives the index of a kind in both action arrays and the order in
// which actions() and keyActions() list them.
constexpr std::array<ZoomKind, 4> KINDS
    = {ZoomKind::ZOOM_IN, ZoomKind::ZOOM_OUT, ZoomKind::ZOOM_ACTUAL, ZoomKind::ZOOM_FIT};

std::size_t indexOf(ZoomKind kind)
{
    const auto found = std::find(KINDS.begin(), KINDS.end(), kind);
    if (found == KINDS.end())
        throw Core::Checks::unhandledValue(kind);
    return std::size_t(found - KINDS.begin());
}

} // namespace

QString zoomKindText(ZoomKind kind)
{
    // There is no default case, so compilers can warn about an enumerator left out; a value
    // outside the enumeration falls through to the exception.
    switch (kind) {
    case ZoomKind::ZOOM_IN:
        return QStringLiteral("Zoom In");
    case ZoomKind::ZOOM_OUT:
        return QStringLiteral("Zoom Out");
    case ZoomKind::ZOOM_ACTUAL:
        return QStringLiteral("Actual Size");
    case ZoomKind::ZOOM_FIT:
        return QStringLiteral("Fit Diagram");
    }
    throw Core::Checks::unhandledValue(kind);
}

// The keys are bare characters without a modifier, which is why the key actions must check for
// text input before they zoom.
int zoomKindAccelerator(ZoomKind kind)
{
    switch (kind) {
    case ZoomKind::ZOOM_IN:
        return '=';
    case ZoomKind::ZOOM_OUT:
        return '-';
    case ZoomKind::ZOOM_ACTUAL:
        return '0';
    case ZoomKind::ZOOM_FIT:
        return 'f';
    }
    throw Core::Checks::unhandledValue(kind);
}

QString zoomKindIcon(ZoomKind kind)
{
    switch (kind) {
    case ZoomKind::ZOOM_IN:
        return QStringLiteral("zoom-in.svg");
    case ZoomKind::ZOOM_OUT:
        return QStringLiteral("zoom-out.svg");
    case ZoomKind::ZOOM_ACTUAL:
        return QStringLiteral("zoom-actual.svg");
    case ZoomKind::ZOOM_FIT:
        return QStringLiteral("zoom-fit.svg");
    }
    throw Core::Checks::unhandledValue(kind);
}

// --- ZoomAction ----------------------------------------------------------------------------

ZoomAction::ZoomAction(ZoomKind kind, ZoomController& controller)
    : AcceleratedAction(zoomKindText(kind), zoomKindAccelerator(kind), &controller)
    , m_kind(kind)
    , m_controller(controller)
{
    setIcon(ElementLabelProvider::shared().iconNamed(zoomKindIcon(kind)));
    // The key belongs to the pane (the controller's key actions). A host that scopes the keys
    // of its tool-bar actions to the whole viewer would otherwise hold a second action with
    // the same key beside the other pane's, and Qt runs neither of two such actions.
    setShortcut(QKeySequence());
}

ZoomAction::~ZoomAction() = default;

void ZoomAction::run()
{
    m_controller.performWithPartner(m_kind);
}

// --- ZoomController ------------------------------------------------------------------------

ZoomController::ZoomController(QObject* parent)
    : QObject(parent)
{
    // Makes two actions for each kind at the same index: one for the tool bar, whose key is
    // removed, and one that exists only for its key.
    for (std::size_t i = 0; i < KINDS.size(); ++i) {
        const ZoomKind kind = KINDS[i];
        m_actions[i] = new ZoomAction(kind, *this);
        auto* key = new QAction(zoomKindText(kind), this);
        key->setShortcut(Ui::KeyStroke::toKeySequence(zoomKindAccelerator(kind)));
        // Limits the key to the widget the action is added to and its children, so two panes in
        // one window can use the same keys without becoming ambiguous.
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QAction::triggered, this, [this, kind] {
            if (!textInputHasFocus())
                performWithPartner(kind);
        });
        m_keyActions[i] = key;
    }
    // Has to follow the loop, because it goes through both arrays and calls each action in them.
    // It leaves everything disabled until there is a page.
    setZoomManager(nullptr);
}

ZoomController::~ZoomController() = default;

void ZoomController::setZoomManager(ViewZoomManager* manager)
{
    m_zoomManager = manager;
    setActionsEnabled(manager != nullptr);
}

QList<QAction*> ZoomController::actions() const
{
    return {m_actions.begin(), m_actions.end()};
}

ZoomAction& ZoomController::action(ZoomKind kind) const
{
    return *m_actions[indexOf(kind)];
}

QList<QAction*> ZoomController::keyActions() const
{
    return {m_keyActions.begin(), m_keyActions.end()};
}

void ZoomController::setActionsEnabled(bool enabled)
{
    for (QAction* action : m_actions)
        action->setEnabled(enabled);
    for (QAction* action : m_keyActions)
        action->setEnabled(enabled);
}

void ZoomController::perform(ZoomKind kind)
{
    // A partner may have no page while this controller has one, so a missing manager is a normal
    // case and the command is dropped.
    if (!m_zoomManager)
        return;
    switch (kind) {
    case ZoomKind::ZOOM_IN:
        zoomIn();
        return;
    case ZoomKind::ZOOM_OUT:
        zoomOut();
        return;
    case ZoomKind::ZOOM_ACTUAL:
        zoomActual();
        return;
    case ZoomKind::ZOOM_FIT:
        zoomFit();
        return;
    }
    throw Core::Checks::unhandledValue(kind);
}

void ZoomController::performWithPartner(ZoomKind kind)
{
    perform(kind);
    // Calls perform and not performWithPartner: the two controllers point at each other, so the
    // latter would recurse without end. The command is passed on rather than the resulting zoom,
    // so each pane steps from its own level and panes that differ can stay different.
    if (m_partner)
        m_partner->perform(kind);
}

void ZoomController::zoomIn()
{
    if (m_zoomManager)
        m_zoomManager->setZoom(zoomedIn(m_zoomManager->zoom()));
}

void ZoomController::zoomOut()
{
    if (!m_zoomManager)
        return;
    // A page fitted below the smallest level has no smaller level to go to.
    const double zoom = m_zoomManager->zoom();
    // Without this return, zooming out would enlarge the page: with levels 0.5, 1 and 2 and a page
    // fitted at 0.3, zoomedOut would answer 0.5.
    if (zoom < ViewZoomManager::levels().front())
        return;
    m_zoomManager->setZoom(zoomedOut(zoom));
}

void ZoomController::zoomActual()
{
    if (m_zoomManager)
        m_zoomManager->setZoom(1.0);
}

void ZoomController::zoomFit()
{
    // The fitted zoom may lie between two levels; the next step in or out then lands on a
    // neighbouring level.
    if (m_zoomManager)
        m_zoomManager->fitPage();
}

// Returns the first level strictly above the zoom, which relies on the levels being ascending.
// With levels 0.5, 1 and 2, a zoom of 0.7 gives 1 and a zoom of 1 gives 2; at 2 nothing is larger,
// so it stays at 2.
double ZoomController::zoomedIn(double zoom)
{
    const std::vector<double>& levels = ViewZoomManager::levels();
    for (const double level : levels) {
        if (level > zoom)
            return level;
    }
    return levels.back();
}

// Finds the first level, from the second on, that reaches the zoom, and returns the one before it.
// With levels 0.5, 1 and 2, a zoom of 1.5 stops at 2 and gives 1, and a zoom of 1 stops at 1 and
// gives 0.5. Expects a zoom no higher than the largest level.
double ZoomController::zoomedOut(double zoom)
{
    const std::vector<double>& levels = ViewZoomManager::levels();
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (levels[i] >= zoom)
            return levels[i - 1];
    }
    return levels.front();
}

// --- ZoomControllerPair --------------------------------------------------------------------

ZoomControllerPair::ZoomControllerPair()
    : m_first(std::make_unique<ZoomController>())
    , m_second(std::make_unique<ZoomController>())
{
    // The links can be set only once both controllers exist. They have no QObject parent, so the
    // pair alone owns them and both live as long as it does.
    m_first->setPartner(m_second.get());
    m_second->setPartner(m_first.get());
}

ZoomControllerPair::~ZoomControllerPair() = default;

} // namespace Kelvane::BlockDiagram
