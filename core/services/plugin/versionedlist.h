#pragma once

#include <core/services/collections/keyedvalue.h>

#include <core/services/services_export.h>

#include <platform/version.h>

#include <QString>

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace Kelvane::Core {

template<typename T>
class VersionedList;

namespace Internal {
/// Throws the failure of a version added below the last one.
[[noreturn]] KELVANE_CORE_SERVICES_EXPORT void failVersionOutOfOrder();
} // namespace Internal

/// One entry of a VersionedList: the program version from which its value applies (the
/// key), the value, and the list it belongs to. Only the list's first entry has no value.
template<typename T>
class VersionEntry : public KeyedValue<Platform::Version, std::optional<T>>
{
public:
    VersionEntry(const VersionedList<T>& list, Platform::Version version, std::optional<T> value)
        : KeyedValue<Platform::Version, std::optional<T>>(std::move(version), std::move(value))
        , m_list(&list)
    { }

    const Platform::Version& version() const { return this->first(); }
    const std::optional<T>& value() const { return this->second(); }
    /// The list that holds the entry.
    const VersionedList<T>& list() const { return *m_list; }

private:
    const VersionedList<T>* m_list;
};

/// Values keyed by the program version from which they apply, in version order: the value
/// valid at a version, or everything added between two versions. A list starts with an
/// entry for 0.0.0 without a value, which valuesBetween never returns. Built once and then
/// only read, so any thread may read it; neither copied nor moved, as its entries point
/// back to it.
template<typename T>
class VersionedList
{
public:
    VersionedList() { m_entries.emplace_back(*this, Platform::Version(), std::nullopt); }
    virtual ~VersionedList() = default;

    VersionedList(const VersionedList&) = delete;
    VersionedList& operator=(const VersionedList&) = delete;

    /// valuesBetween of the parsed versions. Throws Platform::InvalidArgument for a text
    /// that is not a version.
    virtual std::vector<T> valuesBetween(const QString& fromText, const QString& toText) const
    {
        return valuesBetween(Platform::Version::parse(fromText), Platform::Version::parse(toText));
    }
    /// The values of the entries with from < version <= to, in list order.
    virtual std::vector<T> valuesBetween(const Platform::Version& from,
                                         const Platform::Version& to) const
    {
        std::vector<T> values;
        values.reserve(10);
        for (auto entry = std::next(m_entries.begin()); entry != m_entries.end(); ++entry) {
            // The list is ordered, so nothing after the first version above `to` qualifies.
            if (entry->version() > to)
                break;
            if (entry->version() > from)
                values.push_back(*entry->value());
        }
        return values;
    }
    /// valueAt of the parsed version. Throws Platform::InvalidArgument for a text that is
    /// not a version.
    virtual std::optional<T> valueAt(const QString& versionText) const
    {
        return valueAt(Platform::Version::parse(versionText));
    }
    /// The value of the last entry whose version is at most the given one; none when no
    /// value was added for that version or an earlier one.
    virtual std::optional<T> valueAt(const Platform::Version& version) const
    {
        auto found = m_entries.begin();
        for (auto entry = std::next(found); entry != m_entries.end() && entry->version() <= version;
             ++entry) {
            found = entry;
        }
        return found->value();
    }
    /// addVersion of the parsed version. Throws Platform::InvalidArgument for a text that is
    /// not a version.
    virtual void addVersion(const QString& versionText, T value)
    {
        addVersion(Platform::Version::parse(versionText), std::move(value));
    }
    /// Appends an entry. Versions are added in order (an equal one is accepted and comes
    /// after); a lower version throws UncheckedFailure and leaves the list as it was.
    virtual void addVersion(const Platform::Version& version, T value)
    {
        if (version < m_entries.back().version())
            Internal::failVersionOutOfOrder();
        m_entries.emplace_back(*this, version, std::move(value));
    }

    /// Every entry in order, the first one (0.0.0, no value) included.
    const std::vector<VersionEntry<T>>& entries() const { return m_entries; }

private:
    std::vector<VersionEntry<T>> m_entries;
};

} // namespace Kelvane::Core
