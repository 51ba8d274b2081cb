#pragma once

#include <string_view>

namespace Kelvane::ShellEx {

/// The library's own log: it runs inside the file manager, whose standard streams are not
/// ours, so it is quiet unless the environment variable ENABLING_VARIABLE is set to a value
/// other than "0"; then each line goes to standard error. Any thread.
class Log
{
public:
    Log() = delete;

    static constexpr char ENABLING_VARIABLE[] = "KELVANE_SHELLEX_LOG";

    static bool isEnabled();
    static void line(std::string_view text);
};

} // namespace Kelvane::ShellEx
