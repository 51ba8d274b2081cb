/*
 * Passes each run of the Redo action to the function given at construction; with an empty function
 * the run has no effect.
 */
#include "historyforwardaction.h"

namespace Kelvane::Ui {

HistoryForwardAction::HistoryForwardAction(std::function<void()> stepForward, QObject* parent)
    : AcceleratedAction(QStringLiteral("Redo"), ACCELERATOR, parent)
    , m_stepForward(std::move(stepForward))
{ }

HistoryForwardAction::~HistoryForwardAction() = default;

void HistoryForwardAction::run()
{
    if (m_stepForward)
        m_stepForward();
}

} // namespace Kelvane::Ui
