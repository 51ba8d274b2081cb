#pragma once

#include <core/ui/ui_export.h>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace Kelvane::Ui {

/// Told of the drags that start from a control.
class KELVANE_CORE_UI_EXPORT DragSourceListener
{
public:
    virtual ~DragSourceListener();

    /// A drag is about to start at `position` (in the control); false refuses it. True.
    virtual bool dragStart(QWidget* control, const QPoint& position);
    /// What the drag carries; null refuses the drag.
    virtual std::unique_ptr<QMimeData> dragSetData(QWidget* control) = 0;
    /// The drag has ended with the action (Qt::IgnoreAction when nothing took it). Nothing.
    virtual void dragFinished(QWidget* control, Qt::DropAction action);
};

/// Told of the drags over a control that carry one of its formats.
class KELVANE_CORE_UI_EXPORT DropTargetListener
{
public:
    virtual ~DropTargetListener();

    /// The drag entered, already accepted with one of the target's actions; ignore the
    /// event to refuse it. Nothing.
    virtual void dragEnter(QDragEnterEvent& event);
    /// The drag moved over the control, already accepted; nothing.
    virtual void dragOver(QDragMoveEvent& event);
    /// The drag left the control; nothing.
    virtual void dragLeave();
    /// The data was dropped with the event's drop action.
    virtual void drop(QDropEvent& event) = 0;
};

/// Starts drags from a control: a move of the pressed left button by the start distance
/// asks the listener for the data, keeps only the formats of the source, and runs the
/// drag with its actions. A child of its control. UI thread only.
class KELVANE_CORE_UI_EXPORT DragSource : public QObject
{
    Q_OBJECT

public:
    DragSource(QWidget* control, Qt::DropActions operations, const QStringList& transfers,
               DragSourceListener& listener);
    ~DragSource() override;

    Qt::DropActions operations() const { return m_operations; }
    QStringList transfers() const { return m_transfers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();

    QPointer<QWidget> m_control;
    Qt::DropActions m_operations;
    QStringList m_transfers;
    DragSourceListener& m_listener;
    std::optional<QPoint> m_pressedAt;
};

/// Takes drops on a control: a drag that carries one of the target's formats and can be
/// done with one of its actions is accepted and handed to the listener. A child of its
/// control. UI thread only.
class KELVANE_CORE_UI_EXPORT DropTarget : public QObject
{
    Q_OBJECT

public:
    DropTarget(QWidget* control, Qt::DropActions operations, const QStringList& transfers,
               DropTargetListener& listener);
    ~DropTarget() override;

    Qt::DropActions operations() const { return m_operations; }
    QStringList transfers() const { return m_transfers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool offer(QDropEvent& event) const;

    Qt::DropActions m_operations;
    QStringList m_transfers;
    DropTargetListener& m_listener;
};

/// Makes drag sources and drop targets in one call, and the file data that Kelvane drags
/// and takes: files leave as a URI list plus their paths as plain text, and arrive as
/// local paths. UI thread only.
class KELVANE_CORE_UI_EXPORT DragSupport
{
public:
    /// The format of a list of files.
    static const QString URI_LIST;
    /// The format of plain text.
    static const QString PLAIN_TEXT;

    DragSupport() = delete;

    /// A drag source on the control that offers the transfer formats with the actions. A
    /// missing transfer list or listener is a null argument, and nothing is made. The
    /// listener must outlive the control.
    static DragSource* dragSource(QWidget* control, Qt::DropActions operations,
                                  const std::optional<QStringList>& transfers,
                                  DragSourceListener* listener);
    /// A drop target on the control for the transfer formats and actions; the same checks.
    static DropTarget* dropTarget(QWidget* control, Qt::DropActions operations,
                                  const std::optional<QStringList>& transfers,
                                  DropTargetListener* listener);

    /// The data of dragged local files: their URIs and, one per line, their paths.
    static std::unique_ptr<QMimeData> fileData(const QStringList& localPaths);
    /// The local paths of the files in dropped data, in order; what is not a local file
    /// is left out.
    static QStringList localFiles(const QMimeData& data);
};

} // namespace Kelvane::Ui
