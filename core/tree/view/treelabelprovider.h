#pragma once

#include <core/tree/pairs/element.h>
#include <core/tree/view/treeview_export.h>

#include <QIcon>
#include <QString>

namespace Kelvane::TreeView {

/// The text and image of an element in a tree view. UI thread only.
class KELVANE_CORE_TREE_VIEW_EXPORT TreeLabelProvider
{
public:
    virtual ~TreeLabelProvider();

    /// The text of the element; the views never ask for none.
    virtual QString text(Tree::Element element) const = 0;
    /// The image of the element; none by default.
    virtual QIcon icon(Tree::Element element) const;
};

} // namespace Kelvane::TreeView
