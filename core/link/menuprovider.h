#pragma once

#include <core/link/link_export.h>
#include <core/link/protocol/menumodel.h>

#include <core/services/vfs/fileitem.h>

#include <vector>

namespace Kelvane::Link {

class LineOutput;

/// A source of menu entries for the link: it adds entries for a set of files below a root
/// and later runs one of them.
class KELVANE_LINK_EXPORT MenuProvider
{
public:
    virtual ~MenuProvider();

    /// Adds entries for `files` below `root` (or below entries of its own) and returns
    /// those it will run. On a conversation's thread.
    virtual std::vector<const MenuModel*> menus(MenuModel& root,
                                                const std::vector<Core::FileItem>& files)
        = 0;
    /// Runs one of its entries for the files, printing progress lines on `out`. On the UI
    /// thread.
    virtual void run(const MenuModel& entry, const std::vector<Core::FileItem>& files,
                     LineOutput& out)
        = 0;
};

} // namespace Kelvane::Link
