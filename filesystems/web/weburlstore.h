#pragma once

#include <filesystems/web/web_export.h>

#include "knownurltree.h"

#include <core/settings/settings/storedsettings.h>

#include <memory>

namespace Kelvane::Web {

/// The known web addresses as a tree: an address is split at runs of "/" (empty pieces at
/// the end dropped); the pieces but the last are folders, the last a file name. Stored as
/// one store element holding the root's content. One thread at a time.
class KELVANE_REMOTE_WEB_EXPORT WebUrlStore : public Settings::StoredSettings
{
public:
    static const QString STORE_ELEMENT;

    WebUrlStore();
    ~WebUrlStore() override;

    /// The pieces of an address: split at runs of "/", empty pieces at the end dropped.
    static QStringList segments(const QString& address);

    /// Adds the address. An address without user-info is kept: user-info (a password, a
    /// token) is dropped first. Throws IllegalArgument (bad index) for an address without
    /// any piece; the tree is then unchanged.
    void addUrl(const QString& address);
    /// The listing of the folder the address names. Throws CoreFailure (does not exist)
    /// when there is none; nothing is added.
    std::shared_ptr<Core::FolderContents> list(const QString& address) const;
    KnownUrlTree& tree() { return *m_root; }
    const KnownUrlTree& tree() const { return *m_root; }

    /// The store element and the root's content. Throws as KnownUrlTree::read.
    void read(Core::StructuredReader& reader) override;
    void write(Core::StructuredWriter& writer) override;
    /// A store read back from this one's text; null when writing it failed (reported).
    std::unique_ptr<Core::SettingsInterface> copy() const override;

private:
    void writeStore(Core::StructuredWriter& writer) const;

    std::unique_ptr<KnownUrlTree> m_root;
};

} // namespace Kelvane::Web
