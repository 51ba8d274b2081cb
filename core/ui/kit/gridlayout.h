#pragma once

namespace Kelvane::Ui {

/// Where a control sits in its grid cell in one direction; Fill stretches it over the cell.
enum class GridAlignment { Beginning, Center, End, Fill };

/// How a GridFlowLayout places its controls: in rows of `numColumns` cells, with margins
/// around the grid and spacing between cells, in pixels. By default one column, margins and
/// spacings of 5.
struct GridLayout
{
    int numColumns = 1;
    int marginWidth = 5;
    int marginHeight = 5;
    int horizontalSpacing = 5;
    int verticalSpacing = 5;

    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

/// How one control sits in a GridFlowLayout. A hint is the least size in pixels the
/// control gets (DEFAULT for none); a control never gets less than its content needs, so
/// no text is cut. Grabbing gives the control's column or row a share of the free space.
struct GridData
{
    static constexpr int DEFAULT = -1;

    GridAlignment horizontalAlignment = GridAlignment::Beginning;
    GridAlignment verticalAlignment = GridAlignment::Center;
    int widthHint = DEFAULT;
    int heightHint = DEFAULT;
    int horizontalSpan = 1;
    int verticalSpan = 1;
    bool grabExcessHorizontalSpace = false;
    bool grabExcessVerticalSpace = false;

    friend bool operator==(const GridData&, const GridData&) = default;
};

} // namespace Kelvane::Ui
