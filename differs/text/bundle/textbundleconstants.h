#pragma once

#include <QLatin1StringView>

/// Texts that more than one panel of the text bundle shows alike, defined once.
namespace Kelvane::TextBundle::TextBundleConstants {

/// Follows an input's path in the failure to save an input that was never loaded.
inline constexpr QLatin1StringView NOT_LOADED_TAIL(" is not loaded.");

} // namespace Kelvane::TextBundle::TextBundleConstants
