#pragma once

#include <core/link/protocol/protocol_export.h>

#include <string>
#include <string_view>

namespace Kelvane::Link {

/// The UTF-8 form of UTF-16 text, for messages and logs; an unpaired surrogate becomes
/// U+FFFD. Any thread.
KELVANE_LINK_PROTOCOL_EXPORT std::string toUtf8(std::u16string_view text);

} // namespace Kelvane::Link
