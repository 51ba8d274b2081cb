#include "securestore.h"

#include <mutex>
#include <utility>

// The application-wide store, apart from the store's own work.

namespace Kelvane::Settings {

namespace {

std::mutex s_instanceMutex;
std::shared_ptr<SecureStore> s_instance; // guarded by s_instanceMutex

} // namespace

std::shared_ptr<SecureStore> SecureStore::instance()
{
    const std::lock_guard lock(s_instanceMutex);
    return s_instance;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store)
{
    std::shared_ptr<SecureStore> old;
    {
        const std::lock_guard lock(s_instanceMutex);
        old = std::exchange(s_instance, std::move(store));
    }
    // The old store goes (when this was its last owner) outside the lock.
}

} // namespace Kelvane::Settings
