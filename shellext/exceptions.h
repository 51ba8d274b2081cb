#pragma once

#include <exception>
#include <string>

namespace Kelvane::ShellEx {

/// The base of the library's failures: a UTF-8 message returned by what(). Also thrown for
/// a port file that cannot be opened.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message);
    ~Exception() override;

    const char* what() const noexcept override;
    const std::string& message() const { return m_message; }

    /// A printf-style message of at most MAX_MESSAGE bytes, cut at a whole character.
    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
    static constexpr std::size_t MAX_MESSAGE = 2000;

private:
    std::string m_message;
};

/// An expected failure of the conversation; its message is shown in the error menu.
class AnticipatedException : public Exception
{
public:
    using Exception::Exception;
    ~AnticipatedException() override;
};

/// Refused menu data and misuse.
class IllegalArgumentException : public Exception
{
public:
    using Exception::Exception;
    ~IllegalArgumentException() override;
};

} // namespace Kelvane::ShellEx
