/*
 * Holds the one process-wide set of store windows behind a mutex; callers get a shared pointer, so
 * windows replaced meanwhile live on until they let go.
 */
#include "securestoredialogs.h"

#include <mutex>
#include <utility>

namespace Kelvane::Settings {

namespace {

std::mutex s_dialogsMutex;
std::shared_ptr<SecureStoreDialogs> s_dialogs; // guarded by s_dialogsMutex

} // namespace

SecureStoreDialogs::~SecureStoreDialogs() = default;

void SecureStoreDialogs::install(std::shared_ptr<SecureStoreDialogs> dialogs)
{
    // Declared outside the locked block so that replaced windows are destroyed after the mutex is
    // released.
    std::shared_ptr<SecureStoreDialogs> old;
    {
        const std::lock_guard lock(s_dialogsMutex);
        old = std::exchange(s_dialogs, std::move(dialogs));
    }
}

std::shared_ptr<SecureStoreDialogs> SecureStoreDialogs::installed()
{
    const std::lock_guard lock(s_dialogsMutex);
    return s_dialogs;
}

} // namespace Kelvane::Settings
