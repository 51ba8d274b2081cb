#pragma once

#include <core/services/services_export.h>

#include <platform/contribution.h>

#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace Kelvane::Core {

/// Shows, once per process, that a contribution of the kind `kind` ("differ", "file system")
/// was left out because it could not be made. Any thread.
KELVANE_CORE_SERVICES_EXPORT void
reportLeftOutContribution(const QString& kind, const Platform::Contribution& contribution,
                          std::exception_ptr failure);

/// The descriptors made from what the bundles contribute to one extension point: made once
/// however many threads ask, each broken contribution left out and shown once. A type whose
/// making looks the list up again gets the list as it was instead of waiting for itself.
/// Thread-safe; the descriptors are shared and immutable.
template<typename Descriptor>
class ContributionList
{
public:
    using List = QList<std::shared_ptr<const Descriptor>>;
    using Maker = std::function<std::shared_ptr<const Descriptor>(const Platform::Contribution&)>;
    using Contributions = std::function<QList<Platform::Contribution>()>;
    using Order = std::function<void(List&)>;

    /// `kind` names a contribution in the problem shown for one left out; `order`, when set,
    /// sorts each new list.
    explicit ContributionList(QString kind, Order order = {})
        : m_kind(std::move(kind))
        , m_order(std::move(order))
    { }

    /// The list, made from `contributions()` by `make` when it is not made yet.
    List all(const Contributions& contributions, const Maker& make)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_loaded || s_loading)
                return m_descriptors;
        }
        const std::lock_guard loading(m_loading);
        {
            // Another thread may have made the list while this one waited.
            const std::lock_guard lock(m_mutex);
            if (m_loaded)
                return m_descriptors;
        }
        return makeList(contributions(), make);
    }

    /// Makes the list again from these contributions; the list as it is while this thread
    /// is making it.
    List loadFrom(const QList<Platform::Contribution>& contributions, const Maker& make)
    {
        if (s_loading)
            return current();
        const std::lock_guard loading(m_loading);
        return makeList(contributions, make);
    }

    /// The list as it is, made or not.
    List current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_descriptors;
    }

    /// Whether the list is made.
    bool isLoaded() const
    {
        const std::lock_guard lock(m_mutex);
        return m_loaded;
    }

    /// Sets the list; `loaded` false makes it again on the next `all`.
    void replace(const List& descriptors, bool loaded)
    {
        const std::lock_guard lock(m_mutex);
        m_descriptors = descriptors;
        m_loaded = loaded;
    }

    /// Whether this thread is making a list of this kind now.
    static bool isLoading() { return s_loading; }

private:
    // The caller holds m_loading.
    List makeList(const QList<Platform::Contribution>& contributions, const Maker& make)
    {
        s_loading = true;
        struct Reset
        {
            ~Reset() { s_loading = false; }
        } reset;
        List descriptors;
        for (const Platform::Contribution& contribution : contributions) {
            try {
                descriptors.append(make(contribution));
            } catch (...) {
                reportOnce(contribution, std::current_exception());
            }
        }
        if (m_order)
            m_order(descriptors);
        replace(descriptors, true);
        return descriptors;
    }

    void reportOnce(const Platform::Contribution& contribution, std::exception_ptr failure)
    {
        const QString key = contribution.contributorName() + u'\n' + contribution.id() + u'\n'
            + contribution.className();
        {
            const std::lock_guard lock(m_mutex);
            if (m_reported.contains(key))
                return;
            m_reported.insert(key);
        }
        reportLeftOutContribution(m_kind, contribution, std::move(failure));
    }

    const QString m_kind;
    const Order m_order;
    mutable std::mutex m_mutex;
    List m_descriptors; // guarded by m_mutex
    bool m_loaded = false; // guarded by m_mutex
    QSet<QString> m_reported; // guarded by m_mutex: contributions already shown as broken
    // Held while a list is made, so that it is made once however many threads ask.
    std::mutex m_loading;
    // Set while this thread makes a list of this kind.
    static inline thread_local bool s_loading = false;
};

} // namespace Kelvane::Core
