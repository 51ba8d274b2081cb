#pragma once

#include "acceleratedaction.h"

#include <core/ui/ui_export.h>

#include <functional>

namespace Kelvane::Ui {

/// Steps an undo history back (Ctrl+Z). Its owner, the history, gives the step and
/// switches the action on and off.
class KELVANE_CORE_UI_EXPORT HistoryBackAction : public AcceleratedAction
{
    Q_OBJECT

public:
    static constexpr int ACCELERATOR = 0x4007A;

    HistoryBackAction(std::function<void()> stepBack, QObject* parent);
    ~HistoryBackAction() override;

protected:
    void run() override;

private:
    std::function<void()> m_stepBack;
};

} // namespace Kelvane::Ui
