/*
 * Passes each run of the Undo action to the function given at construction; an empty function
 * makes the run do nothing.
 */
#include "historybackaction.h"

namespace Kelvane::Ui {

HistoryBackAction::HistoryBackAction(std::function<void()> stepBack, QObject* parent)
    : AcceleratedAction(QStringLiteral("Undo"), ACCELERATOR, parent)
    , m_stepBack(std::move(stepBack))
{ }

HistoryBackAction::~HistoryBackAction() = default;

void HistoryBackAction::run()
{
    if (m_stepBack)
        m_stepBack();
}

} // namespace Kelvane::Ui
