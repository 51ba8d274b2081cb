#pragma once

#include <core/ui/ui_export.h>

namespace Kelvane::Ui {

/// How a TableColumnLayout sizes one column: a fixed width in pixels, or a weight, a share
/// of the width that the fixed columns leave free (never below the minimum width).
struct KELVANE_CORE_UI_EXPORT ColumnLayoutData
{
    enum class Kind { Pixel, Weight };

    static constexpr int DEFAULT_MINIMUM_WIDTH = 20;

    /// A column of `width` pixels.
    static ColumnLayoutData pixel(int width);
    /// A column with `weight` shares of the free width.
    static ColumnLayoutData weight(int weight, int minimumWidth = DEFAULT_MINIMUM_WIDTH);

    Kind kind = Kind::Pixel;
    /// The width in pixels, or the weight.
    int value = 0;
    int minimumWidth = 0;

    friend bool operator==(const ColumnLayoutData&, const ColumnLayoutData&) = default;
};

} // namespace Kelvane::Ui
