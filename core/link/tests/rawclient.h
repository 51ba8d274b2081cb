#pragma once

// A client of the link written apart from the program's own codec: it encodes its lines
// as UTF-16BE with CR LF by hand and hands back the raw bytes the server sent, so that
// the tests check the wire form itself.

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace Kelvane::Link::Testing {

struct RawClientOptions
{
    bool byteOrderMark = false;
    /// Writes each byte with a call of its own.
    bool bytewise = false;
    /// How long to wait for the server's end of the stream.
    std::chrono::milliseconds deadline {20000};
};

inline std::string encodeUtf16Be(const std::u16string& line)
{
    std::string bytes;
    for (const char16_t unit : line + u"\r\n") {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

/// Connects to 127.0.0.1:port, sends the lines, and returns every byte received until the
/// server closes (or the deadline passes). Empty with `connected` false when it can't
/// connect.
inline std::string rawConversation(int port, const std::vector<std::u16string>& lines,
                                   const RawClientOptions& options = {}, bool* connected = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected)
        *connected = ok;
    if (!ok) {
        ::close(fd);
        return {};
    }
    std::string out;
    if (options.byteOrderMark)
        out += "\xFE\xFF";
    for (const std::u16string& line : lines)
        out += encodeUtf16Be(line);
    if (options.bytewise) {
        for (const char byte : out)
            ::send(fd, &byte, 1, MSG_NOSIGNAL);
    } else {
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + options.deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry {fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return received;
}

/// The lines of a UTF-16BE stream that starts with the mark FE FF (which the server always
/// sends); a trailing piece without CR LF is returned as the last line.
inline std::vector<std::u16string> decodeServerLines(const std::string& bytes,
                                                     bool* marked = nullptr)
{
    std::size_t start = 0;
    const bool hasMark = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE
        && static_cast<unsigned char>(bytes[1]) == 0xFF;
    if (marked)
        *marked = hasMark;
    if (hasMark)
        start = 2;
    std::u16string text;
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8)
                                      | static_cast<unsigned char>(bytes[i + 1]));
    std::vector<std::u16string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find(u"\r\n", from);
        if (end == std::u16string::npos)
            break;
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

} // namespace Kelvane::Link::Testing
