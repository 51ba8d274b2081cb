#pragma once

#include "diffkind.h"

#include <core/compare/compare_export.h>

#include <QColor>

namespace Kelvane::Compare {

/// The colours that show the kinds of differences, shared by every comparison view. Qt colours
/// are plain values that need no display, so they exist from the start and are never disposed.
class KELVANE_CORE_COMPARE_EXPORT DiffColors
{
public:
    DiffColors() = delete;

    /// The colour of a kind: SAME green, ONE_SIDED blue, CHANGED red, CONTAINS_CHANGES orange.
    /// Throws Checks::unhandledValue for an unknown kind.
    static QColor diffColor(DiffKind kind);
    /// The pale red behind differences, (255, 200, 200).
    static QColor differenceBackground();
    /// The grey of content rows, (100, 100, 100).
    static QColor contentForeground();
};

} // namespace Kelvane::Compare
