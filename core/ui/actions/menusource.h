#pragma once

#include <core/link/protocol/menumodel.h>
#include <core/ui/ui_export.h>

#include <memory>
#include <vector>

namespace Kelvane::Ui {

/// What a MenuModelRenderer shows and whom it tells of the user's choice.
class KELVANE_CORE_UI_EXPORT MenuSource
{
public:
    virtual ~MenuSource();

    /// The top-level entries, in display order, asked for each time the menu is about to
    /// open; the renderer keeps them until the next time. A null entry fails the rebuild.
    virtual std::vector<std::unique_ptr<Link::MenuModel>> menuModels() = 0;
    /// The leaf entry the user picked: one of the trees the last menuModels gave.
    virtual void menuChosen(const Link::MenuModel& model) = 0;
};

} // namespace Kelvane::Ui
