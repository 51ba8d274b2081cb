#pragma once

#include <core/ui/ui_export.h>

namespace Kelvane::Ui {

/// One edit recorded in a HistoryActions: carried out once when it is recorded, then
/// undone and redone in strict order.
class KELVANE_CORE_UI_EXPORT HistoryCommand
{
public:
    virtual ~HistoryCommand();

    /// Carries the edit out the first time.
    virtual void execute() = 0;
    /// Carries it out again after an undo.
    virtual void redo() = 0;
    virtual void undo() = 0;
};

} // namespace Kelvane::Ui
