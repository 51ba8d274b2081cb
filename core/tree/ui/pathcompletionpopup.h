#pragma once

#include <core/services/vfs/chooserenums.h>
#include <core/tree/ui/treeui_export.h>
#include <core/ui/actions/picklistpopup.h>

#include <QMetaType>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QLineEdit;

namespace Kelvane::Core {
class EntryInfo;
class ItemNotifier;
class ItemRequest;
} // namespace Kelvane::Core

namespace Kelvane::Tree {

/// One candidate of the path completion: a sub-folder, a file, a file system or a container
/// handler type.
struct KELVANE_CORE_TREE_UI_EXPORT CompletionElement
{
    enum class Kind { FOLDER, FILE, FILE_SYSTEM, HANDLER };
    Kind kind = Kind::FILE;
    /// The item path text of a folder or file; the id of a file system; the first type
    /// name of a handler.
    QString text;
    /// The last name of a folder or file, as the user knows it.
    QString name;
    /// What the list shows and filters: "name/", "name", "id|", "<type>".
    QString label() const;
};

/// Completes item paths while the user types them: lists the file systems, the container
/// handler types, or the folders and files of the folder typed so far, and filters them
/// by the rest of the text. In a browser's location bar (a file-system id set) the field
/// holds a path within that file system. Listings come from the notifier; only the newest
/// folder's listing counts. On the local disk the sub-folders of a listing are listed ahead
/// (so that typing on is quick); elsewhere each would cost a request. UI thread.
class KELVANE_CORE_TREE_UI_EXPORT PathCompletionPopup : public Ui::PickListPopup
{
    Q_OBJECT
public:
    /// A popup on the field. Throws UncheckedFailure for FILE_KIND.
    PathCompletionPopup(QLineEdit* field, Core::ItemNotifier& loader,
                        Core::ChooserItemKind itemKind);
    ~PathCompletionPopup() override;

    /// Folder texts are taken as within this file system from now on; empty for whole
    /// item paths.
    void setFileSystem(const QString& id);
    QString fileSystem() const { return m_fileSystemId; }
    Core::ChooserItemKind itemKind() const { return m_itemKind; }
    /// The folder text listed now (with the file-system id); none before the first.
    std::optional<QString> listedFolder() const { return m_listedFolder; }
    /// How many listings and look-ahead listings this popup has asked for.
    int listingsRequested() const { return m_listingsRequested; }
    int prefetchesRequested() const { return m_prefetchesRequested; }
    /// The failure of the newest listing, empty when it was listed.
    QString listingFailure() const { return m_failure; }

    /// The item path text of a typed text without a file-system id: a plain local path
    /// gets the local disk's, also one that goes on into an archive ("/data/m.zip|x.xml":
    /// a "|" right after the name of a file a handler opens). Other texts come back as
    /// they are; a plain local "|" elsewhere is part of a name and is the caller's to take.
    static QString itemPathText(const QString& text);

    QString filterTextFor(const QString& currentText) const override;
    QString acceptedText(const QString& currentText, const QVariant& element) const override;
    bool keepOpenAfter(const QVariant& element) const override;
    bool namesTyped(const QString& filter, const QVariant& element) const override;
    /// Not with nothing typed after the last separator: Enter then means the folder itself.
    bool offersFirstRow(const QString& filter) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString scan(const QString& text);
    void list(const QString& folderText, bool handlerTypes);
    void cancelPending();
    void showListing(const std::shared_ptr<const Core::EntryInfo>& result, bool prefetch);
    QString elementPath(const CompletionElement& element) const;

    Core::ItemNotifier& m_loader;
    Core::ChooserItemKind m_itemKind;
    QString m_fileSystemId;
    std::optional<QString> m_listedFolder;
    std::mutex m_mutex; // the list and the pending requests change together
    std::shared_ptr<Core::ItemRequest> m_pendingListing;
    std::vector<std::shared_ptr<Core::ItemRequest>> m_pendingPrefetches;
    int m_generation = 0;
    int m_listingsRequested = 0;
    int m_prefetchesRequested = 0;
    QString m_failure;
    /// The user moved through the list with the arrow keys since the text last changed.
    bool m_chosenWithKeys = false;
};

} // namespace Kelvane::Tree

Q_DECLARE_METATYPE(Kelvane::Tree::CompletionElement)
