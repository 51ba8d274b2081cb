/*
 * Assembles the page tree of the preference dialog from the differ types, the file systems, two
 * optional single sources and the pages that bundles contribute. Settings pages receive functions
 * instead of settings objects, so settings are fetched when a page needs them and not while the
 * tree is built. The core settings sit in one process-wide slot, which createPreferenceContents
 * fills and coreSettings reads. That function adds no page for them, but a page that finds them
 * through coreSettings depends on it having run first.
 */
#include "preferencecontents.h"

#include "corepreferencenode.h"

#include <core/services/failures/problemhook.h>
#include <core/services/plugin/plugintype.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/settings/settings/coresettings.h>

#include <platform/bundlecontext.h>
#include <platform/contribution.h>
#include <platform/extensionregistry.h>
#include <platform/workbench/preferencemanager.h>

#include <exception>

namespace Kelvane::SettingsUi {

const QString PreferenceContents::DIFFERS_NODE_ID = QStringLiteral("kelvane.preferences.differs");
const QString PreferenceContents::FILE_SYSTEMS_NODE_ID
    = QStringLiteral("kelvane.preferences.fileSystems");
const QString PreferenceContents::ASSOCIATIONS_NODE_ID
    = QStringLiteral("kelvane.preferences.associations");
const QString PreferenceContents::SECURE_STORE_NODE_ID
    = QStringLiteral("kelvane.preferences.secureStore");
const QString PreferenceContents::RESERVED_DIFFER_ID = QStringLiteral("kelvane.core.bytes");
const QString PreferenceContents::RESERVED_FILE_SYSTEM_ID = QStringLiteral("local");
const QString PreferenceContents::PAGES_EXTENSION_POINT
    = QStringLiteral("kelvane.workbench.preferencePages");
// Contributions to the extension point under another element name are skipped.
const QString PreferenceContents::PAGE_ELEMENT = QStringLiteral("page");

const char PreferenceContents::DIFFERS_TITLE[] = "Comparisons";
// The quoted name repeats ASSOCIATIONS_TITLE, so the two have to change together.
const char PreferenceContents::DIFFERS_TEXT[]
    = "The settings of each kind of comparison. A file type in \"File types\" can also "
      "carry settings of its own for the comparison it uses.";
const char PreferenceContents::FILE_SYSTEMS_TITLE[] = "File systems";
const char PreferenceContents::FILE_SYSTEMS_TEXT[]
    = "The settings of each kind of place that files are compared and browsed in.";
const char PreferenceContents::ASSOCIATIONS_TITLE[] = "File types";
const char PreferenceContents::SECURE_STORE_TITLE[] = "Secure store";

namespace {

// The slot for the core settings, empty until createPreferenceContents fills it. Being a static
// inside a function, it is constructed on first use and does not depend on the order in which
// other files' statics are initialised. It is returned by reference so that the caller can assign
// to it.
std::unique_ptr<Settings::CoreSettings>& kept()
{
    static std::unique_ptr<Settings::CoreSettings> s_coreSettings;
    return s_coreSettings;
}

// Makes a node whose page only shows text; callers add the pages of the group below it.
std::unique_ptr<CorePreferenceNode> groupNode(const QString& id, const char* title,
                                              const char* text)
{
    return std::make_unique<CorePreferenceNode>(
        id,
        std::make_unique<GroupPreferencePage>(QString::fromUtf8(title), QString::fromUtf8(text)));
}

// The page's function captures the settings by reference and is called long after this function
// has returned, so the settings must outlive the page.
std::unique_ptr<CorePreferenceNode> storedSettingsNode(const QString& id, const char* title,
                                                       Core::SettingsInterface& settings,
                                                       SettingsPreferencePage::Frame frame)
{
    return std::make_unique<CorePreferenceNode>(
        id,
        std::make_unique<SettingsPreferencePage>(
            QString::fromUtf8(title),
            [&settings]() -> Core::SettingsInterface& { return settings; }, frame));
}

} // namespace

Settings::CoreSettings&
PreferenceContents::createPreferenceContents(Workbench::PreferenceManager& manager,
                                             const PreferenceSources& sources)
{
    // A later call, perhaps for another manager, finds the slot filled and reuses the same object.
    // If the constructor throws, the slot stays empty and the manager has not been touched, so the
    // call can be repeated.
    if (!kept())
        kept() = std::make_unique<Settings::CoreSettings>(Settings::CoreSettings::defaultPath());

    auto differs = groupNode(DIFFERS_NODE_ID, DIFFERS_TITLE, DIFFERS_TEXT);
    for (const TypeSettingsSource& differ : sources.differTypes) {
        if (differ.id == RESERVED_DIFFER_ID)
            continue;
        // Titled like the file systems below, with the name users know the type by.
        const QString title = differ.title.isEmpty() ? differ.id : differ.title;
        // The page takes its own copy of the function, which is not called here. The list of
        // sources may therefore go away after this call, though whatever the function refers to
        // may not.
        differs->add(std::make_unique<CorePreferenceNode>(
            differ.id, std::make_unique<SettingsPreferencePage>(title, differ.settings)));
    }

    // The descriptors are listed once, at this point, so a file system registered later gets no
    // page from this call.
    auto fileSystems = groupNode(FILE_SYSTEMS_NODE_ID, FILE_SYSTEMS_TITLE, FILE_SYSTEMS_TEXT);
    for (const auto& descriptor : Core::FileSystemDescriptor::all()) {
        if (descriptor->id() == RESERVED_FILE_SYSTEM_ID)
            continue;
        // Titled with the file system's display name ("Local disk"), which users know it
        // by; the id stays the node's. The descriptor keeps its type alive as long as the
        // page can ask for it.
        fileSystems->add(std::make_unique<CorePreferenceNode>(
            descriptor->id(),
            std::make_unique<SettingsPreferencePage>(
                descriptor->name(), [descriptor]() -> Core::SettingsInterface& {
                    // Runs each time the page asks for its settings, so building the tree does not
                    // ask a descriptor for its file system.
                    return descriptor->fileSystem()->settings();
                })));
    }

    // The groups are handed over only after their children have been added, because the moves
    // leave both local pointers empty.
    manager.addToRoot(std::move(differs));
    manager.addToRoot(std::move(fileSystems));
    // Tested here because storedSettingsNode takes a reference and could not be told that a source
    // is absent.
    if (sources.fileAssociations) {
        // The rule table has no margins of its own; the page gives it those of a form.
        manager.addToRoot(storedSettingsNode(ASSOCIATIONS_NODE_ID, ASSOCIATIONS_TITLE,
                                             *sources.fileAssociations,
                                             SettingsPreferencePage::Frame::Margins));
    }
    if (sources.secureStore) {
        // The store's panel keeps a form's margins itself: more would set it apart from
        // the other pages.
        manager.addToRoot(storedSettingsNode(SECURE_STORE_NODE_ID, SECURE_STORE_TITLE,
                                             *sources.secureStore,
                                             SettingsPreferencePage::Frame::Plain));
    }
    return *kept();
}

Settings::CoreSettings* PreferenceContents::coreSettings()
{
    // The slot keeps ownership: callers must not delete the object.
    return kept().get();
}

void PreferenceContents::addContributedPages(Workbench::PreferenceManager& manager,
                                             const Platform::BundleContext& context)
{
    for (const Platform::Contribution& contribution :
         context.extensionRegistry().contributions(PAGES_EXTENSION_POINT)) {
        if (contribution.elementName() != PAGE_ELEMENT)
            continue;
        // The try stands inside the loop, so a page that fails to build costs only itself and the
        // contributions after it are still handled.
        try {
            // The page and its node are made before addToRoot is entered, so a failure in making
            // them leaves the manager's tree as it was.
            manager.addToRoot(std::make_unique<CorePreferenceNode>(
                contribution.id(),
                context.createExecutableExtension<CorePreferencePage>(contribution)));
        } catch (...) {
            Core::ProblemHook::report(std::current_exception());
        }
    }
}

} // namespace Kelvane::SettingsUi
