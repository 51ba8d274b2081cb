/*
 * Keeps the undo history as one deque split by m_position: the commands before that index are
 * undone, those from it on are in effect. The back and forward actions call undo() and redo(),
 * which move the split by one, while record() drops the undone part and puts the new command in
 * front. Each of these changes ends in refreshActions(), so that the enabled state of both actions
 * follows the split.
 */
#include "historyactions.h"

#include "historybackaction.h"
#include "historycommand.h"
#include "historyforwardaction.h"

#include <core/services/failures/checks.h>
#include <core/ui/resources/namedresource.h>

namespace Kelvane::Ui {

const QString HistoryActions::BACK_IMAGE_KEY = QStringLiteral("history-back.svg");
const QString HistoryActions::FORWARD_IMAGE_KEY = QStringLiteral("history-forward.svg");

HistoryCommand::~HistoryCommand() = default;

HistoryActions::HistoryActions(QObject* parent)
    : QObject(parent)
{
    createActions();
}

HistoryActions::~HistoryActions() = default;

void HistoryActions::createActions()
{
    // Both actions must exist before refreshActions() runs, as it uses their pointers unchecked.
    m_backAction = new HistoryBackAction([this] { undo(); }, this);
    m_forwardAction = new HistoryForwardAction([this] { redo(); }, this);
    m_backAction->setIcon(NamedResource::coreImageDescriptor(BACK_IMAGE_KEY));
    m_forwardAction->setIcon(NamedResource::coreImageDescriptor(FORWARD_IMAGE_KEY));
    refreshActions();
}

void HistoryActions::clear()
{
    m_commands.clear();
    m_position = -1;
    refreshActions();
}

QList<QAction*> HistoryActions::actions() const
{
    return {m_backAction, m_forwardAction};
}

void HistoryActions::record(std::unique_ptr<HistoryCommand> command)
{
    if (!command)
        throw Core::Checks::badNullArgument();
    // Carried out first: a command that fails leaves the history, redo steps included,
    // as it was.
    command->execute();
    // With [C, B, A] and both C and B undone, m_position is 2: C and B go, and recording D gives
    // [D, A] with m_position 0.
    if (m_position > 0)
        m_commands.erase(m_commands.begin(), m_commands.begin() + m_position);
    m_position = 0;
    m_commands.push_front(std::move(command));
    refreshActions();
}

void HistoryActions::redo()
{
    if (!canRedo())
        return;
    m_commands[static_cast<std::size_t>(m_position - 1)]->redo();
    --m_position;
    refreshActions();
}

bool HistoryActions::canRedo() const
{
    return m_position != -1 && m_position > 0;
}

void HistoryActions::undo()
{
    if (!canUndo())
        return;
    m_commands[static_cast<std::size_t>(m_position)]->undo();
    // Moved only once the command has returned, so an undo that throws leaves the position as it
    // was.
    ++m_position;
    refreshActions();
}

bool HistoryActions::canUndo() const
{
    return m_position != -1 && m_position < static_cast<int>(m_commands.size());
}

void HistoryActions::refreshActions()
{
    m_backAction->setEnabled(canUndo());
    m_forwardAction->setEnabled(canRedo());
}

} // namespace Kelvane::Ui
