#pragma once

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/tree/ui/treeui_export.h>

#include <QIcon>
#include <QList>

#include <functional>

namespace Kelvane::Tree {

/// What the application shell plugs into the file browser, which sits below it: opening a
/// comparison from a browse window and the icons of listed entries. Each is absent until the
/// shell installs it; then a browse window opens nothing and entries show the generic file
/// and folder images. The file menus come through the file menu provider (FileMenuSource).
struct KELVANE_CORE_TREE_UI_EXPORT BrowserHooks
{
    /// Opens a comparison of the items; a CoreFailure is shown by the caller.
    std::function<void(const QList<Core::FileItem>& items)> openComparison;
    /// The icon of an entry by its folder flag and item path; a null icon for the default.
    std::function<QIcon(bool isFolder, const Core::ItemPath& path)> fileIcon;

    /// The hooks now installed. Any thread.
    static BrowserHooks current();
    /// Replaces the hooks. Any thread.
    static void install(BrowserHooks hooks);
};

} // namespace Kelvane::Tree
