/*
 * Finds the editors for a settings object by asking the object itself first and, failing that, a
 * process-wide map from class to factory, which one mutex guards for registration and lookup
 * alike.
 */
#include "settingseditors.h"

#include <core/services/plugin/settingsinterface.h>

#include <map>
#include <mutex>

namespace Kelvane::Settings {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<std::type_index, SettingsEditors::Factory> factories;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

} // namespace

SettingsEditors::~SettingsEditors() = default;

bool SettingsEditors::createEditorsOf(Core::SettingsInterface& settings, QWidget* parent,
                                      const QVariant& context)
{
    if (auto* own = dynamic_cast<SettingsEditors*>(&settings)) {
        own->createEditors(parent, context);
        return true;
    }
    // Copied out under the lock and called after its release, so a factory that fills nested
    // editors or registers another can't deadlock on the non-recursive mutex.
    Factory factory;
    {
        Registry& all = registry();
        const std::lock_guard lock(all.mutex);
        // typeid gives the object's dynamic type, so a subclass of a registered class is not
        // found.
        const auto found = all.factories.find(std::type_index(typeid(settings)));
        if (found == all.factories.end())
            return false;
        factory = found->second;
    }
    factory(settings, parent, context);
    return true;
}

void SettingsEditors::registerFactory(std::type_index settingsClass, Factory factory)
{
    Registry& all = registry();
    const std::lock_guard lock(all.mutex);
    all.factories.insert_or_assign(settingsClass, std::move(factory));
}

} // namespace Kelvane::Settings
