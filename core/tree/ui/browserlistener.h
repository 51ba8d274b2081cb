#pragma once

#include <core/tree/ui/treeui_export.h>

class QString;

namespace Kelvane::Core {
class FileItem;
}

namespace Kelvane::Tree {

/// Told by a file browser what it shows: another file system first, then the folder.
class KELVANE_CORE_TREE_UI_EXPORT BrowserListener
{
public:
    virtual ~BrowserListener();
    virtual void folderChanged(const Core::FileItem& folder) = 0;
    virtual void fileSystemChanged(const QString& id) = 0;
};

} // namespace Kelvane::Tree
