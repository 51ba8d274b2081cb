#pragma once

#include "corepreferencepage.h"

#include <core/settings/editors/settingseditors_export.h>

#include <QString>

#include <memory>
#include <vector>

namespace Kelvane::Core {
class SettingsInterface;
}
namespace Kelvane::Platform {
class BundleContext;
}
namespace Kelvane::Settings {
class CoreSettings;
}
namespace Kelvane::Workbench {
class PreferenceManager;
}

namespace Kelvane::SettingsUi {

/// The settings of one contributed type, shown on a page of its own below its group.
struct TypeSettingsSource
{
    /// The type's identifying text: its node's id.
    QString id;
    /// The type's settings, asked when the page is first used.
    SettingsPreferencePage::SettingsSource settings;
    /// What users know the type by: the page's title (the id when empty).
    QString title;
};

/// What the preference pages show besides the core settings and the file systems (which
/// they find themselves): the differ types in the registry's order, the file associations
/// and the secure store, each absent until its layer exists.
struct PreferenceSources
{
    std::vector<TypeSettingsSource> differTypes;
    /// Must outlive the pages; null for none.
    Core::SettingsInterface* fileAssociations = nullptr;
    /// Must outlive the pages; null for none.
    Core::SettingsInterface* secureStore = nullptr;
};

/// The page set of the preference dialog: the core settings (made once and kept for the
/// process's life), a group of the differ types' pages, a group of the file systems'
/// pages, the file associations and the secure store. UI thread.
class KELVANE_SETTINGS_EDITORS_EXPORT PreferenceContents
{
public:
    PreferenceContents() = delete;

    /// The ids of the four nodes added to the root, in their order.
    static const QString DIFFERS_NODE_ID;
    static const QString FILE_SYSTEMS_NODE_ID;
    static const QString ASSOCIATIONS_NODE_ID;
    static const QString SECURE_STORE_NODE_ID;
    /// The differ type that gets no page: the built-in default, which has nothing to set.
    static const QString RESERVED_DIFFER_ID;
    /// The file system that gets no page: the local disk, which has nothing to set.
    static const QString RESERVED_FILE_SYSTEM_ID;
    /// The extension point and element of contributed preference pages.
    static const QString PAGES_EXTENSION_POINT;
    static const QString PAGE_ELEMENT;
    /// The titles of the group and stored settings pages, and the texts of the group pages.
    static const char DIFFERS_TITLE[];
    static const char DIFFERS_TEXT[];
    static const char FILE_SYSTEMS_TITLE[];
    static const char FILE_SYSTEMS_TEXT[];
    static const char ASSOCIATIONS_TITLE[];
    static const char SECURE_STORE_TITLE[];

    /// Makes the core settings on the first call (in the core bundle's folder; a folder at
    /// the file's path is an IllegalArgument), then adds to the manager's root the node of
    /// the differ types' pages, that of the file systems' pages and, when their sources are
    /// given, the nodes of the file associations and the secure store. Returns the core
    /// settings.
    static Settings::CoreSettings& createPreferenceContents(Workbench::PreferenceManager& manager,
                                                            const PreferenceSources& sources);
    /// The core settings once createPreferenceContents has made them, else null.
    static Settings::CoreSettings* coreSettings();

    /// Adds to the manager's root a node per page contributed to PAGES_EXTENSION_POINT, in
    /// the registry's order, made by its bundle; a contribution that can't be made is
    /// reported and left out. For the application shell and the tools.
    static void addContributedPages(Workbench::PreferenceManager& manager,
                                    const Platform::BundleContext& context);
};

} // namespace Kelvane::SettingsUi
