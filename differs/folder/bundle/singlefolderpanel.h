#pragma once

#include <differs/folder/bundle/folderbundle_export.h>

#include <core/compare/choice/comparisonpanel.h>
#include <core/tree/ui/browserlistener.h>

#include <memory>

namespace Kelvane::Core {
class ItemNotifier;
}

namespace Kelvane::Tree {
class FileBrowserPanel;
}

namespace Kelvane::FolderBundle {

class SingleFolderPanel;

/// Keeps the single-folder panel's title, tool tip and image on what its browser shows.
class KELVANE_FOLDER_BUNDLE_EXPORT BrowserItemListener : public Tree::BrowserListener
{
public:
    explicit BrowserItemListener(SingleFolderPanel& panel);
    /// The title becomes the folder's name, the tool tip its path within its file system.
    void folderChanged(const Core::FileItem& folder) override;
    /// The image becomes the file system's icon; the fixed image when it has none or cannot
    /// be asked. An id of no registered file system is an IllegalArgument quoting it.
    void fileSystemChanged(const QString& id) override;

private:
    SingleFolderPanel& m_panel;
};

/// One folder in the program's file browser; the items picked in its table open in their
/// comparisons. Complete when constructed. UI thread.
class KELVANE_FOLDER_BUNDLE_EXPORT SingleFolderPanel : public Compare::ComparisonPanel
{
    Q_OBJECT

public:
    /// The key of the core image shown when the file system gives none.
    static const QString FIXED_IMAGE;

    SingleFolderPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                      const Compare::DifferChoice& choice);
    ~SingleFolderPanel() override;

    Tree::FileBrowserPanel* browser() const { return m_browser; }
    /// Opens the browser's chosen items as one comparison (the browser's opener).
    void openSelected();

private:
    std::unique_ptr<Core::ItemNotifier> m_notifier;
    std::unique_ptr<BrowserItemListener> m_listener;
    Tree::FileBrowserPanel* m_browser = nullptr;
};

} // namespace Kelvane::FolderBundle
