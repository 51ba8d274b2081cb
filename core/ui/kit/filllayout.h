#pragma once

#include "layoutkind.h"

namespace Kelvane::Ui {

/// How a FillBoxLayout places its controls: one row (HORIZONTAL) or column (VERTICAL), all
/// of them sharing the space, with margins and spacing in pixels.
struct FillLayout
{
    LayoutKind type = LayoutKind::HORIZONTAL;
    int marginWidth = 0;
    int marginHeight = 0;
    int spacing = 0;

    friend bool operator==(const FillLayout&, const FillLayout&) = default;
};

} // namespace Kelvane::Ui
