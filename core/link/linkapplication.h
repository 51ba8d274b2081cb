#pragma once

#include <core/link/link_export.h>

#include <core/services/vfs/fileitem.h>

#include <vector>

namespace Kelvane::Link {

/// What the link's commands ask of the application window. The calls come on the UI
/// thread. A CoreFailure from opening or adding reaches the command, which reports it.
class KELVANE_LINK_EXPORT LinkApplication
{
public:
    virtual ~LinkApplication();

    /// Brings the main window to the front (out of the tray when it is there).
    virtual void activate() = 0;
    /// Opens a comparison of the items.
    virtual void openComparison(const std::vector<Core::FileItem>& items) = 0;
    /// Adds the items to the remembered file list.
    virtual void addToList(const std::vector<Core::FileItem>& items) = 0;
    /// Shows the file list view.
    virtual void showListView() = 0;
    /// Shows a failure of a command to the user.
    virtual void showError(const QString& message) = 0;
};

} // namespace Kelvane::Link
