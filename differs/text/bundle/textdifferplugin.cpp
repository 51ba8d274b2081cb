#include "textdifferplugin.h"

#include "textdiffertype.h"

#include <core/services/failures/failures.h>
#include <core/settings/editors/preferencecontents.h>
#include <differs/text/view/languages/languageregistry.h>
#include <differs/text/view/panefont.h>

namespace Kelvane::TextBundle {

const QString TextDifferPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.text");

TextDifferPlugin::TextDifferPlugin()
{
    registerClass<TextDifferType>(QStringLiteral("TextDifferType"));
}

TextDifferPlugin::~TextDifferPlugin()
{
    // The activator stays registered until the base goes: a caller that reaches it
    // meanwhile finds no registry rather than one being destroyed.
    const std::lock_guard lock(m_registryLock);
    m_registry.reset();
}

void TextDifferPlugin::start(Platform::BundleContext& context)
{
    BundleActivatorBase::start(context);
    // The panes take the text font of the core settings once the preference pages hold them.
    TextView::PaneFont::setSource(&SettingsUi::PreferenceContents::coreSettings);
    const std::lock_guard lock(m_registryLock);
    if (!m_registry)
        m_registry = std::make_unique<TextView::LanguageRegistry>(dataFolder());
}

bool TextDifferPlugin::withRegistry(const std::function<void(TextView::LanguageRegistry&)>& work)
{
    const std::lock_guard lock(m_registryLock);
    if (!m_registry)
        return false;
    work(*m_registry);
    return true;
}

std::optional<QString> TextDifferPlugin::languageForExtension(const QString& extension)
{
    std::optional<QString> name;
    if (TextDifferPlugin* plugin = instance()) {
        plugin->withRegistry([&](TextView::LanguageRegistry& registry) {
            name = registry.languageForExtension(extension);
        });
    }
    return name;
}

std::shared_ptr<const TextView::Language> TextDifferPlugin::language(const QString& name)
{
    std::shared_ptr<const TextView::Language> language;
    TextDifferPlugin* plugin = instance();
    if (!plugin || name.isEmpty() || name == TextView::LanguageStore::DEFAULT_LANGUAGE_NAME)
        return language;
    plugin->withRegistry([&](TextView::LanguageRegistry& registry) {
        // A name whose definition went away since it was stored shows plain text.
        if (registry.isKnownName(name)) {
            try {
                language = registry.getLanguage(name);
            } catch (const Core::IllegalArgument&) {
                language = nullptr;
            }
        }
    });
    return language;
}

} // namespace Kelvane::TextBundle
