#pragma once

#include <QLatin1StringView>

/// Texts and images that both tree views (the simple one and the comparison) show alike,
/// defined once.
namespace Kelvane::TreeView::TreeViewConstants {

inline constexpr QLatin1StringView EXPAND_ALL_TEXT("Expand All");
inline constexpr QLatin1StringView EXPAND_ALL_IMAGE("tree-expand-all");
inline constexpr QLatin1StringView COLLAPSE_ALL_TEXT("Collapse All");
inline constexpr QLatin1StringView COLLAPSE_ALL_IMAGE("tree-collapse-all");
/// What a find target answers for its current text while no row is selected.
inline constexpr QLatin1StringView NO_SELECTION_TEXT("(no selection)");

} // namespace Kelvane::TreeView::TreeViewConstants
