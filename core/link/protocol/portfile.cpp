#include "portfile.h"

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Link {

namespace {

std::optional<std::string> readCapped(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string read(PortFile::MAX_BYTES, '\0');
        std::size_t filled = 0;
        while (filled < read.size()) {
            const ssize_t n = ::read(fd, read.data() + filled, read.size() - filled);
            if (n < 0)
                break;
            if (n == 0) {
                bytes = read.substr(0, filled);
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        if (filled == read.size())
            bytes = read;
    }
    ::close(fd);
    return bytes;
}

/// Sign and digits from the start of `text`; `whole` asks that nothing else follows.
std::optional<int> parseDecimal(const std::string& text, bool whole)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (i == digitsStart || (whole && i != text.size()))
        return std::nullopt;
    value = negative ? -value : value;
    if (value < PortFile::FIRST_PORT || value > PortFile::LAST_PORT)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<int> PortFile::readFirstLine(const std::string& path)
{
    const std::optional<std::string> bytes = readCapped(path);
    if (!bytes)
        return std::nullopt;
    const std::size_t end = bytes->find_first_of("\r\n");
    return parseDecimal(bytes->substr(0, end), true);
}

std::optional<int> PortFile::readLeadingDigits(const std::string& path)
{
    const std::optional<std::string> bytes = readCapped(path);
    if (!bytes)
        return std::nullopt;
    return parseDecimal(*bytes, false);
}

} // namespace Kelvane::Link
