#pragma once

#include <core/services/failures/enums.h>

namespace Kelvane::Ui {

/// The direction that the layout-data operations of UiKit fill, grab or size.
KELVANE_ENUM(LayoutKind, HORIZONTAL, VERTICAL)

} // namespace Kelvane::Ui
