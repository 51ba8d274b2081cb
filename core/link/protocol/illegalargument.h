#pragma once

#include <core/link/protocol/protocol_export.h>

#include <stdexcept>
#include <string>

namespace Kelvane::Link {

/// A value that the link's types refuse: a malformed menu line, a menu text that the line
/// form cannot carry. The message quotes the offending value.
class KELVANE_LINK_PROTOCOL_EXPORT IllegalArgument : public std::invalid_argument
{
public:
    /// what() gives the message as UTF-8.
    explicit IllegalArgument(std::u16string message);
    ~IllegalArgument() override;

    /// The message as it was given.
    const std::u16string& message() const { return m_message; }

private:
    std::u16string m_message;
};

} // namespace Kelvane::Link
