/*
 * Maps each kind of difference to a fixed colour and supplies two further shared colours.
 */
#include "diffcolors.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Compare {

namespace {

// Written as alpha, red, green, blue: 0xffffc8c8 is red 255, green 200, blue 200. QColor::fromRgb
// ignores the alpha byte, so an alpha changed here would have no effect.
constexpr QRgb s_same = 0xff00aa00;
constexpr QRgb s_oneSided = 0xff0000aa;
constexpr QRgb s_changed = 0xffdc0000;
constexpr QRgb s_containsChanges = 0xffff7000;
constexpr QRgb s_differenceBackground = 0xffffc8c8;
constexpr QRgb s_contentForeground = 0xff646464;

} // namespace

QColor DiffColors::diffColor(DiffKind kind)
{
    switch (kind) {
    case DiffKind::SAME:
        return QColor::fromRgb(s_same);
    case DiffKind::CHANGED:
        return QColor::fromRgb(s_changed);
    case DiffKind::ONE_SIDED:
        return QColor::fromRgb(s_oneSided);
    case DiffKind::CONTAINS_CHANGES:
        return QColor::fromRgb(s_containsChanges);
    }
    throw Core::Checks::unhandledValue(kind);
}

QColor DiffColors::differenceBackground()
{
    return QColor::fromRgb(s_differenceBackground);
}

QColor DiffColors::contentForeground()
{
    return QColor::fromRgb(s_contentForeground);
}

} // namespace Kelvane::Compare
