#pragma once

#include <core/compare/ui/compareui_export.h>

#include <core/services/failures/enums.h>

#include <QString>

namespace Kelvane::CompareUi {

/// The six keyboard commands of every two-sided comparison view, in their fixed order.
KELVANE_ENUM(DiffCommand, FIRST_DIFF, PREVIOUS_DIFF, NEXT_DIFF, LAST_DIFF, COPY_LEFT, COPY_RIGHT)

/// The text shown for the command. Throws Checks::unhandledValue for an unknown command.
KELVANE_CORE_COMPARE_UI_EXPORT QString commandText(DiffCommand command);
/// The command's accelerator value (see Ui::KeyStroke).
KELVANE_CORE_COMPARE_UI_EXPORT int commandAccelerator(DiffCommand command);
/// The key of the command's image in the core image registry.
KELVANE_CORE_COMPARE_UI_EXPORT QString commandImageKey(DiffCommand command);

} // namespace Kelvane::CompareUi
