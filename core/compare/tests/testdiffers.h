/*
 * Lets a test decide with a function which entries a differ accepts. descriptor() wraps a
 * PredicateDifferType in a shared DifferDescriptor, and the same id names the descriptor, its
 * panel class and its settings file. twoWithExtension() supplies a ready predicate to pass in.
 */
#pragma once

// Differ types for tests: a type that takes inputs by a predicate, and descriptors of it.

#include <core/compare/builtindiffers.h>
#include <core/compare/differdescriptor.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/vfs/fileentry.h>

#include <QString>

#include <atomic>
#include <functional>

namespace Kelvane::Compare::TestDiffers {

class PredicateDifferType : public DifferType
{
public:
    using Predicate = std::function<bool(const FileEntries&)>;

    PredicateDifferType(const QString& id, Predicate accepts,
                        std::optional<QString> refusal = std::nullopt)
        : m_id(id)
        , m_accepts(std::move(accepts))
        , m_refusal(std::move(refusal))
    { }

    QString settingsFile() const override
    {
        // The id is part of the file name, so types with different ids get different files: "any"
        // gives "any.test" in the core folder.
        return Core::CoreBundleActivator::coreFolder() + u'/' + m_id + QStringLiteral(".test");
    }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override
    {
        return std::make_unique<StoredDifferSettings>(m_id, QStringLiteral("testSettings"));
    }
    PanelClass panelClassFor(const FileItems&) const override
    {
        // The creator returns null, so a test can check the panel class by name but gets no widget
        // from it.
        return {m_id, [](ComparisonHost&, const FileItems&, const DifferChoice&) -> QWidget* {
                    return nullptr;
                }};
    }
    bool canCompare(const FileEntries& entries) const override
    {
        // Counted before the predicate runs, so refused entries count too. The counter is atomic,
        // which keeps it exact if several threads ask.
        ++asked;
        return m_accepts(entries);
    }

    // The same answer whatever the entries are; nullopt unless the constructor was given a text.
    std::optional<QString> refusal(const FileEntries&) override { return m_refusal; }

    mutable std::atomic<int> asked {0};

private:
    QString m_id;
    Predicate m_accepts;
    std::optional<QString> m_refusal;
};

inline std::shared_ptr<const DifferDescriptor> descriptor(const QString& id,
                                                          PredicateDifferType::Predicate accepts)
{
    return std::make_shared<const DifferDescriptor>(
        id, std::make_shared<PredicateDifferType>(id, std::move(accepts)),
        QStringLiteral("test/") + id, true);
}

/// Two files whose names end in the extension.
inline PredicateDifferType::Predicate twoWithExtension(const QString& extension)
{
    return [extension](const FileEntries& entries) {
        if (entries.size() != 2)
            return false;
        for (const auto& entry : entries) {
            // The path is tested for null before its name is read, and directories are refused
            // even when their name ends in the extension.
            if (!entry->isFile() || !entry->path() || !entry->path()->name().endsWith(extension))
                return false;
        }
        return true;
    };
}

} // namespace Kelvane::Compare::TestDiffers
