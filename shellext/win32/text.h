#pragma once

// Conversions between the layer's UTF-16 strings and the UTF-8 names and messages of the
// system underneath. Invalid input becomes U+FFFD; nothing is dropped silently.

#include <string>
#include <string_view>

std::string narrowUtf8(std::u16string_view text);
std::u16string widenUtf8(std::string_view text);
