#pragma once

#include <QLatin1StringView>

/// Looks that more than one panel of the file browser shares, defined once.
namespace Kelvane::Tree::TreeUiConstants {

/// The style of a label that says why something failed.
inline constexpr QLatin1StringView FAILURE_STYLE("color: rgb(220, 0, 0);");
/// The image of a folder.
inline constexpr QLatin1StringView FOLDER_IMAGE("folder.svg");

} // namespace Kelvane::Tree::TreeUiConstants
