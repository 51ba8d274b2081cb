/*
 * Stores failure messages and builds them from printf patterns, with long results cut at
 * MAX_MESSAGE bytes without leaving half a UTF-8 character at the end.
 */
#include "exceptions.h"

#include <cstdarg>
#include <cstdio>

namespace Kelvane::ShellEx {

Exception::Exception(std::string message)
    : m_message(std::move(message))
{ }

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_message.c_str();
}

std::string Exception::format(const char* pattern, ...)
{
    char buffer[MAX_MESSAGE + 1];
    va_list arguments;
    va_start(arguments, pattern);
    // vsnprintf returns the length the whole text would have, not what fitted, so a value above
    // MAX_MESSAGE means a cut.
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    if (length < 0)
        return std::string(pattern);
    std::string message(buffer,
                        std::min<std::size_t>(static_cast<std::size_t>(length), MAX_MESSAGE));
    // A cut inside a multi-byte character drops that character's first bytes too.
    if (static_cast<std::size_t>(length) > MAX_MESSAGE) {
        // With the 2000 bytes ending in E2 82, the start of a three-byte character, lead steps
        // back over 82 to 1999, need is 3 but only 2 bytes are there, and the message shrinks to
        // 1998.
        std::size_t end = message.size();
        std::size_t lead = end;
        while (lead > 0 && (static_cast<unsigned char>(message[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && static_cast<unsigned char>(message[lead - 1]) >= 0xC0) {
            const auto first = static_cast<unsigned char>(message[lead - 1]);
            const std::size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
            if (end - (lead - 1) < need)
                message.resize(lead - 1);
        }
    }
    return message;
}

AnticipatedException::~AnticipatedException() = default;
IllegalArgumentException::~IllegalArgumentException() = default;

} // namespace Kelvane::ShellEx
