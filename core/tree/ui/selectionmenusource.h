#pragma once

#include <core/compare/choice/filemenusource.h>
#include <core/tree/ui/treeui_export.h>

#include <functional>

namespace Kelvane::Tree {

/// The application's file menu (context BROWSER) for what a browser control has selected.
class KELVANE_CORE_TREE_UI_EXPORT SelectionMenuSource : public Choice::FileMenuSource
{
public:
    explicit SelectionMenuSource(std::function<QList<Core::FileItem>()> selection);

protected:
    QList<Core::FileItem> selection() const override;

private:
    std::function<QList<Core::FileItem>()> m_selection;
};

} // namespace Kelvane::Tree
