#pragma once

#include <core/ui/ui_export.h>

#include <QList>
#include <QObject>

#include <deque>
#include <memory>

class QAction;

namespace Kelvane::Ui {

class HistoryBackAction;
class HistoryCommand;
class HistoryForwardAction;

/// The undo history of one view, with its two actions: back (undo, Ctrl+Z) and forward
/// (redo, Ctrl+Y), each enabled exactly when there is something to undo or redo. A recorded
/// command is carried out at once; recording after an undo drops the undone commands. The
/// history has no size limit. Owns its commands and its actions. UI thread only.
///
/// A command that fails to execute, undo or redo passes its failure to the caller and
/// leaves the history as it was before the call.
class KELVANE_CORE_UI_EXPORT HistoryActions : public QObject
{
    Q_OBJECT

public:
    /// The core image keys of the two actions.
    static const QString BACK_IMAGE_KEY;
    static const QString FORWARD_IMAGE_KEY;

    explicit HistoryActions(QObject* parent = nullptr);
    ~HistoryActions() override;

    /// Forgets every command; both actions are disabled.
    virtual void clear();
    /// The back action, then the forward action (for a tool bar).
    virtual QList<QAction*> actions() const;
    virtual HistoryForwardAction* forwardAction() const { return m_forwardAction; }
    virtual HistoryBackAction* backAction() const { return m_backAction; }
    /// Carries the command out and records it as the newest, dropping the undone ones.
    virtual void record(std::unique_ptr<HistoryCommand> command);
    /// Redoes the most recently undone command; nothing when there is none.
    virtual void redo();
    virtual bool canRedo() const;
    /// Undoes the newest command that is not undone; nothing when there is none.
    virtual void undo();
    virtual bool canUndo() const;

    /// The number of recorded commands, undone ones included.
    int commandCount() const { return static_cast<int>(m_commands.size()); }
    /// How many of the newest commands are undone; -1 when nothing has been recorded since
    /// the start or the last clear.
    int position() const { return m_position; }

private:
    void createActions();
    void refreshActions();

    std::deque<std::unique_ptr<HistoryCommand>> m_commands; // the newest first
    int m_position = -1;
    HistoryBackAction* m_backAction = nullptr;
    HistoryForwardAction* m_forwardAction = nullptr;
};

} // namespace Kelvane::Ui
