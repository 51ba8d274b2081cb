/*
 * Holds secrets and key listeners in memory, so that tests can drive code that asks an
 * S3SecretSource without a real store or a dialog. A test stores a secret with put, which also
 * calls the key's listeners; the code under test asks and listens through the overridden methods.
 * One mutex guards the maps and both counters.
 */
#pragma once

#include <filesystems/s3/s3secretsource.h>

#include <core/services/failures/failures.h>

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <mutex>

namespace Kelvane::Testing {

/// A secure store of the tests: secrets by key, listeners per key, a count of the
/// questions asked. Any thread.
class SecretSourceDouble : public S3::S3SecretSource
{
public:
    QString getSecretOrAsk(const QString& key, const QString& /*prompt*/) override
    {
        std::lock_guard lock(m_mutex);
        // Counted before the lookup, so asked() includes the questions that fail.
        ++m_asked;
        if (!m_secrets.contains(key))
            throw Core::CoreFailure(QStringLiteral("No secret was given."));
        return m_secrets.value(key);
    }
    quint64 addKeyListener(const QString& key, std::function<void()> listener) override
    {
        std::lock_guard lock(m_mutex);
        // The counter is raised before use, so the first handle is 1.
        m_listeners[++m_next] = {key, std::move(listener)};
        return m_next;
    }
    void removeKeyListener(quint64 handle) override
    {
        std::lock_guard lock(m_mutex);
        m_listeners.erase(handle);
    }

    /// Stores the secret and calls the key's listeners (outside the lock).
    void put(const QString& key, const QString& secret)
    {
        // Copied under the lock and called after it: the mutex is not recursive, so a listener
        // that asks for a secret or removes itself would block under it.
        std::vector<std::function<void()>> toCall;
        {
            std::lock_guard lock(m_mutex);
            m_secrets.insert(key, secret);
            for (const auto& [handle, entry] : m_listeners)
                if (entry.first == key)
                    toCall.push_back(entry.second);
        }
        for (const auto& listener : toCall)
            listener();
    }
    int asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    size_t listenerCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_listeners.size();
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_secrets;
    std::map<quint64, std::pair<QString, std::function<void()>>> m_listeners;
    quint64 m_next = 0;
    int m_asked = 0;
};

} // namespace Kelvane::Testing
