#pragma once

#include "acceleratedaction.h"

#include <core/ui/ui_export.h>

#include <functional>

namespace Kelvane::Ui {

/// Steps an undo history forward again (Ctrl+Y). Its owner, the history, gives the step
/// and switches the action on and off.
class KELVANE_CORE_UI_EXPORT HistoryForwardAction : public AcceleratedAction
{
    Q_OBJECT

public:
    static constexpr int ACCELERATOR = 0x40079;

    HistoryForwardAction(std::function<void()> stepForward, QObject* parent);
    ~HistoryForwardAction() override;

protected:
    void run() override;

private:
    std::function<void()> m_stepForward;
};

} // namespace Kelvane::Ui
