#pragma once

#include <core/link/protocol/protocol_export.h>

#include <stdexcept>
#include <string>

namespace Kelvane::Link {

/// A failed read, write or connection of the link: the peer went away, a read waited too
/// long, a line was longer than allowed, or the system refused. The message is UTF-8.
class KELVANE_LINK_PROTOCOL_EXPORT LinkIoError : public std::runtime_error
{
public:
    enum class Kind {
        /// The stream ended, or the socket was shut down, before a complete line.
        Ended,
        /// A read or an accept reached its time-out.
        TimedOut,
        /// A line held more units than allowed.
        TooLong,
        /// The system refused (connect, bind, send, receive); see the message.
        System,
    };

    LinkIoError(Kind kind, const std::string& message);
    ~LinkIoError() override;

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace Kelvane::Link
