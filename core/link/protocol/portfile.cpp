#include "portfile.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Link {

namespace {

/// Whether another open file description holds the lock of PortFile::hold. A shared lock
/// is tried, so that readers never keep each other out.
PortFile::Holder holderOf(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return PortFile::Holder::Free;
    }
    return errno == EWOULDBLOCK ? PortFile::Holder::Held : PortFile::Holder::Unknown;
}

/// The file's bytes (none when it is not a regular file or can't be read), and, when asked
/// for, who holds it.
std::optional<std::string> readCapped(const std::string& path, PortFile::Holder* holder = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (holder)
            *holder = holderOf(fd);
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

PortFile::Announcement PortFile::readAnnouncement(const std::string& path)
{
    Announcement announcement;
    const std::optional<std::string> bytes = readCapped(path, &announcement.holder);
    if (!bytes)
        return {};
    const std::size_t end = bytes->find_first_of("\r\n");
    announcement.port = parseDecimal(bytes->substr(0, end), true);
    return announcement;
}

bool PortFile::hold(int fd)
{
    // Exclusive: a reader's shared try fails for as long as the holder lives.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

std::optional<int> PortFile::readLeadingDigits(const std::string& path)
{
    const std::optional<std::string> bytes = readCapped(path);
    if (!bytes)
        return std::nullopt;
    return parseDecimal(*bytes, false);
}

} // namespace Kelvane::Link
