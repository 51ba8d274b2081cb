#pragma once

#include <QLatin1StringView>

/// Values that more than one part of the link must agree on, defined once.
namespace Kelvane::Link::LinkConstants {

/// The main program's options that the forwarding program passes on unchanged.
inline constexpr QLatin1StringView NO_WINDOW_OPTION("-nowindow");
inline constexpr QLatin1StringView EXIT_AFTER_OPTION("-exitafter");

} // namespace Kelvane::Link::LinkConstants
