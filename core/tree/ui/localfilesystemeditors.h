#pragma once

#include <core/tree/ui/treeui_export.h>

class QVariant;
class QWidget;

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::TreeUi {

/// The page of the local file system's settings, which have nothing to set: a wrapping
/// label with a fixed explanation, in a horizontal layout with 5-pixel margins.
class KELVANE_CORE_TREE_UI_EXPORT LocalFileSystemEditors
{
public:
    LocalFileSystemEditors() = delete;

    /// Fills the parent with the page; the settings and the context are not looked at.
    /// UI thread.
    static void createEditors(Core::SettingsInterface& settings, QWidget* parent,
                              const QVariant& context);
    /// Registers the page as the editors of Tree::LocalFileSystemSettings
    /// (Settings::SettingsEditors). Called once at start by the program's widget layer.
    static void registerEditors();
};

} // namespace Kelvane::TreeUi
