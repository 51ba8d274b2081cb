#pragma once

#include "s3secretsource.h"

#include <filesystems/s3/s3_export.h>

#include <map>
#include <mutex>

namespace Kelvane::Settings {
class KeyListenerHandle;
}

namespace Kelvane::S3 {

/// The secret source of the program: the application-wide secure store
/// (SecureStore::instance), looked up at every question, so that the store the program
/// makes after the bundle has started is the one asked. A listener's registration with the
/// store is held here until removeKeyListener or until this source goes; once either has
/// returned, the listener no longer runs. Any thread.
class KELVANE_REMOTE_S3_EXPORT StoreSecretSource : public S3SecretSource
{
public:
    StoreSecretSource();
    ~StoreSecretSource() override;
    StoreSecretSource(const StoreSecretSource&) = delete;
    StoreSecretSource& operator=(const StoreSecretSource&) = delete;

    /// The store's getSecretOrAsk. Throws CoreFailure (NO_STORE) when there is no store.
    QString getSecretOrAsk(const QString& key, const QString& prompt) override;
    /// The store's addKeyListener; without a store the listener is never called.
    quint64 addKeyListener(const QString& key, std::function<void()> listener) override;
    void removeKeyListener(quint64 handle) override;

    static const QString NO_STORE;

private:
    std::mutex m_mutex;
    std::map<quint64, Settings::KeyListenerHandle> m_handles; // guarded by m_mutex
    quint64 m_lastHandle = 0; // guarded by m_mutex
};

} // namespace Kelvane::S3
