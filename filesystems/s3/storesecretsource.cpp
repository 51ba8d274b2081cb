#include "storesecretsource.h"

#include "s3constants.h"

#include <core/services/failures/failures.h>
#include <core/settings/securestore/securestore.h>

namespace Kelvane::S3 {

const QString StoreSecretSource::NO_STORE = S3Constants::NO_SECURE_STORE_TEXT;

StoreSecretSource::StoreSecretSource() = default;

StoreSecretSource::~StoreSecretSource() = default;

QString StoreSecretSource::getSecretOrAsk(const QString& key, const QString& prompt)
{
    const std::shared_ptr<Settings::SecureStore> store = Settings::SecureStore::instance();
    if (!store)
        throw Core::CoreFailure(NO_STORE);
    return store->getSecretOrAsk(key, prompt);
}

quint64 StoreSecretSource::addKeyListener(const QString& key, std::function<void()> listener)
{
    // Registered with the store outside this source's lock: the store runs its callbacks
    // under a lock of its own, and a callback may remove a listener here.
    Settings::KeyListenerHandle registration;
    if (const std::shared_ptr<Settings::SecureStore> store = Settings::SecureStore::instance())
        registration = store->addKeyListener(key, std::move(listener));
    const std::lock_guard lock(m_mutex);
    const quint64 handle = ++m_lastHandle;
    m_handles.emplace(handle, std::move(registration));
    return handle;
}

void StoreSecretSource::removeKeyListener(quint64 handle)
{
    Settings::KeyListenerHandle registration;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(handle);
        if (found == m_handles.end())
            return;
        registration = std::move(found->second);
        m_handles.erase(found);
    }
    // Unregistered outside the lock: it waits for a run of the callback on another thread.
    registration.remove();
}

} // namespace Kelvane::S3
