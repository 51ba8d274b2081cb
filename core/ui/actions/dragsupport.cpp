/*
 * Adds dragging and dropping to existing controls through event filters, without subclassing them.
 * DragSupport checks the arguments and creates a DragSource or DropTarget as a child of the
 * control, which therefore deletes it. A source turns a press and a long enough move into a drag,
 * with data from its listener cut down to the offered formats. A target settles the answer to each
 * enter, move and drop in offer before its listener hears of it. Both keep the listener by
 * reference, so it must outlive them.
 */
#include "dragsupport.h"

#include "eventtarget_p.h"

#include <core/services/failures/checks.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace Kelvane::Ui {

namespace {

using Internal::eventTarget;

// An absent transfer list is refused, but an empty one passes: a source then starts no drag, since
// every format is removed, and a target ignores whatever is offered.
void requireArguments(QWidget* control, const std::optional<QStringList>& transfers,
                      const void* listener)
{
    if (!control || !transfers || !listener)
        throw Core::Checks::badNullArgument();
}

} // namespace

const QString DragSupport::URI_LIST = QStringLiteral("text/uri-list");
const QString DragSupport::PLAIN_TEXT = QStringLiteral("text/plain");

DragSourceListener::~DragSourceListener() = default;

bool DragSourceListener::dragStart(QWidget*, const QPoint&)
{
    return true;
}

void DragSourceListener::dragFinished(QWidget*, Qt::DropAction) { }

DropTargetListener::~DropTargetListener() = default;

void DropTargetListener::dragEnter(QDragEnterEvent&) { }

void DropTargetListener::dragOver(QDragMoveEvent&) { }

void DropTargetListener::dragLeave() { }

DragSource::DragSource(QWidget* control, Qt::DropActions operations, const QStringList& transfers,
                       DragSourceListener& listener)
    : QObject(control)
    , m_control(control)
    , m_operations(operations)
    , m_transfers(transfers)
    , m_listener(listener)
{
    eventTarget(control)->installEventFilter(this);
}

DragSource::~DragSource() = default;

bool DragSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The press only marks a possible start and is still passed on, so ordinary clicks keep
        // working in the control.
        if (mouse->button() == Qt::LeftButton)
            m_pressedAt = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressedAt.reset();
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The button state is checked as well as the stored point, because a release delivered
        // elsewhere would leave that point set.
        if (!m_pressedAt || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is the sum of both axes. With a start distance of 10, moving from (5,5) to
        // (9,10) gives 9 and does nothing; (9,11) gives 10 and starts the drag.
        if ((mouse->position().toPoint() - *m_pressedAt).manhattanLength()
            < QApplication::startDragDistance())
            break;
        startDrag();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DragSource::startDrag()
{
    const QPoint pressedAt = *m_pressedAt;
    // Cleared before the listener and the drag loop run, so that further moves cannot start a
    // second drag from the same press. It also means that a refused drag needs a new press.
    m_pressedAt.reset();
    if (!m_control || !m_listener.dragStart(m_control, pressedAt))
        return;
    std::unique_ptr<QMimeData> data = m_listener.dragSetData(m_control);
    if (!data)
        return;
    // Only the formats the source offers leave it.
    for (const QString& format : data->formats()) {
        // formats() returned a separate list, so removing from the data does not disturb this
        // loop.
        if (!m_transfers.contains(format))
            data->removeFormat(format);
    }
    if (data->formats().isEmpty())
        return;
    // The drag loop runs every event: the control, and this source with it, may be gone when
    // it returns (a command closed the window), so nothing of this object is read after it.
    const QPointer<QWidget> control = m_control;
    DragSourceListener& listener = m_listener;
    auto* drag = new QDrag(control);
    // The QDrag takes ownership of the data here, which is why the unique_ptr releases it.
    drag->setMimeData(data.release());
    const Qt::DropAction action = drag->exec(m_operations);
    if (control)
        listener.dragFinished(control, action);
}

DropTarget::DropTarget(QWidget* control, Qt::DropActions operations, const QStringList& transfers,
                       DropTargetListener& listener)
    : QObject(control)
    , m_operations(operations)
    , m_transfers(transfers)
    , m_listener(listener)
{
    control->setAcceptDrops(true);
    QWidget* target = eventTarget(control);
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

DropTarget::~DropTarget() = default;

// Answers the event: ignored unless the data has at least one accepted format and both sides share
// an action. Enter, move and drop all pass through here, so a drop is judged afresh and not by
// what an earlier move was told.
bool DropTarget::offer(QDropEvent& event) const
{
    const QMimeData* data = event.mimeData();
    const bool carries = data
        && std::any_of(m_transfers.begin(), m_transfers.end(),
                       [data](const QString& format) { return data->hasFormat(format); });
    const Qt::DropActions possible = event.possibleActions() & m_operations;
    if (!carries || !possible) {
        event.ignore();
        return false;
    }
    if (possible & event.proposedAction()) {
        event.acceptProposedAction();
        return true;
    }
    // The proposed action is not allowed here, so the first shared one in this order replaces it:
    // if a move is proposed but only copy and link are shared, the drop becomes a copy.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (possible & action) {
            event.setDropAction(action);
            break;
        }
    }
    event.accept();
    return true;
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto& enter = *static_cast<QDragEnterEvent*>(event);
        // The listener runs after the answer is set, so it can still change the action or ignore
        // the event. Returning true keeps the event from the control's own drag handling, even
        // when the offer was refused.
        if (offer(enter))
            m_listener.dragEnter(enter);
        return true;
    }
    case QEvent::DragMove: {
        auto& move = *static_cast<QDragMoveEvent*>(event);
        if (offer(move))
            m_listener.dragOver(move);
        return true;
    }
    case QEvent::DragLeave:
        m_listener.dragLeave();
        return true;
    case QEvent::Drop: {
        auto& drop = *static_cast<QDropEvent*>(event);
        if (offer(drop))
            m_listener.drop(drop);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

DragSource* DragSupport::dragSource(QWidget* control, Qt::DropActions operations,
                                    const std::optional<QStringList>& transfers,
                                    DragSourceListener* listener)
{
    requireArguments(control, transfers, listener);
    return new DragSource(control, operations, *transfers, *listener);
}

DropTarget* DragSupport::dropTarget(QWidget* control, Qt::DropActions operations,
                                    const std::optional<QStringList>& transfers,
                                    DropTargetListener* listener)
{
    requireArguments(control, transfers, listener);
    return new DropTarget(control, operations, *transfers, *listener);
}

// Offers the paths both as file URLs and as text, one path per line. A source must list URI_LIST
// and PLAIN_TEXT among its transfers for both to survive its format check.
std::unique_ptr<QMimeData> DragSupport::fileData(const QStringList& localPaths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    urls.reserve(localPaths.size());
    for (const QString& path : localPaths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    data->setText(localPaths.join(QLatin1Char('\n')));
    return data;
}

QStringList DragSupport::localFiles(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Web addresses and other non-file URLs are skipped, so the result can be shorter than the
        // URL list, or empty; order and duplicates are kept.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace Kelvane::Ui
