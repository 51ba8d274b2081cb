/*
 * Keeps a fixed table of file paths with the digits expected in them, and unlinks the files whose
 * content still matches. The first removeAtExit installs the exit and signal handlers; these and
 * the library's unloading all end in removeNow. A mutex serialises registration, but removeNow
 * relies on each slot's used flag, since a signal handler must not wait for a lock.
 */
#include "portfileguard.h"

#include <QFile>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace Kelvane::Link {

namespace {

constexpr std::size_t SLOTS = 4;
constexpr std::size_t PATH_BYTES = 4096;
constexpr std::size_t DIGIT_BYTES = 16;

/// Fixed storage that a signal handler can read: a slot is filled, then published.
struct Slot
{
    char path[PATH_BYTES];
    char digits[DIGIT_BYTES];
    std::atomic<bool> used {false};
};

std::array<Slot, SLOTS> s_slots;
std::mutex s_registerLock;
std::size_t s_next = 0; // guarded by s_registerLock
bool s_installed = false; // guarded by s_registerLock

bool holds(const char* path, const char* digits) noexcept
{
    // O_NONBLOCK keeps a FIFO at this path from blocking the handler, and O_NOFOLLOW refuses a
    // symbolic link as its last component.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The extra byte exposes longer content: for digits "8080" a file holding "80801" reads as 5
    // bytes, not 4, and is kept.
    char read[DIGIT_BYTES + 1];
    const ssize_t n = ::read(fd, read, sizeof read);
    ::close(fd);
    const std::size_t length = std::strlen(digits);
    return n == static_cast<ssize_t>(length) && std::memcmp(read, digits, length) == 0;
}

extern "C" void removeAtNormalExit()
{
    PortFileGuard::removeNow();
}

extern "C" void removeOnSignal(int signal)
{
    PortFileGuard::removeNow();
    // The default action must be back before the raise, so that the process ends by the signal
    // itself.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

/// This library may be unloaded before the process ends (it comes with a bundle): then
/// the files go at once and the handlers, which would point into unmapped code, are reset.
struct Unload
{
    Unload() = default;
    Unload(const Unload&) = delete;
    Unload& operator=(const Unload&) = delete;
    ~Unload()
    {
        const std::lock_guard lock(s_registerLock);
        if (!s_installed)
            return;
        PortFileGuard::removeNow();
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction current
            {
            };
            // A handler that other code has installed since then is left in place.
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == removeOnSignal)
                std::signal(signal, SIG_DFL);
        }
    }
} s_unload;

} // namespace

void PortFileGuard::removeAtExit(const QString& path, const QByteArray& digits)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The terminating null needs a byte too, so at most 4095 path bytes and 15 digits fit;
    // anything longer is not registered.
    if (encoded.size() >= static_cast<qsizetype>(PATH_BYTES)
        || digits.size() >= static_cast<qsizetype>(DIGIT_BYTES))
        return;
    const std::lock_guard lock(s_registerLock);
    // The fifth registration takes slot 0 again; the file registered there first is forgotten, not
    // removed.
    Slot& slot = s_slots[s_next % SLOTS];
    ++s_next;
    // A signal that interrupts the copying on this thread finds the slot unused and skips it.
    slot.used = false;
    std::memcpy(slot.path, encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1);
    std::memcpy(slot.digits, digits.constData(), static_cast<std::size_t>(digits.size()) + 1);
    slot.used = true;
    if (!s_installed) {
        s_installed = true;
        std::atexit(removeAtNormalExit);
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction action
            {
            };
            action.sa_handler = removeOnSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    }
}

void PortFileGuard::removeNow() noexcept
{
    for (Slot& slot : s_slots) {
        if (slot.used && holds(slot.path, slot.digits))
            ::unlink(slot.path);
    }
}

} // namespace Kelvane::Link
