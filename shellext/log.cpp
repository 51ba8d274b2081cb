/*
 * Writes prefixed lines to standard error when the environment asks for it, checking the variable
 * again on each call.
 */
#include "log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Kelvane::ShellEx {

namespace {

std::mutex s_writeLock;

} // namespace

bool Log::isEnabled()
{
    const char* value = std::getenv(ENABLING_VARIABLE);
    return value && *value && std::strcmp(value, "0") != 0;
}

void Log::line(std::string_view text)
{
    if (!isEnabled())
        return;
    // Built whole beforehand, so one write under the lock keeps lines of different threads apart.
    const std::string whole = std::string("QuillShellEx: ").append(text).append("\n");
    const std::lock_guard lock(s_writeLock);
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

} // namespace Kelvane::ShellEx
