#pragma once

#include <core/settings/settings_export.h>

#include <functional>
#include <typeindex>
#include <typeinfo>

class QVariant;
class QWidget;

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::Settings {

/// The editors of a group of settings, kept apart from the settings interface so that the
/// settings themselves (and every library that only reads or writes them) stay free of
/// widgets. A settings class of a widget library implements it beside the settings
/// interface; a settings class of a widget-free library has its editors registered for it
/// by the widget library of its subsystem (registerFor). A page fills itself through
/// createEditorsOf. UI thread, except registerFor.
class KELVANE_CORE_SETTINGS_EXPORT SettingsEditors
{
public:
    /// Fills the parent with the editors of the given settings.
    using Factory = std::function<void(Core::SettingsInterface& settings, QWidget* parent,
                                       const QVariant& context)>;

    virtual ~SettingsEditors();

    /// Fills the parent with the editors of these settings. The context is absent (an
    /// invalid QVariant) except where a differ edits the settings for given inputs.
    virtual void createEditors(QWidget* parent, const QVariant& context) = 0;

    /// Fills the parent with the editors of the settings: their own when they implement
    /// this interface, else those registered for their exact class. False (and the parent
    /// left alone) when they have none.
    static bool createEditorsOf(Core::SettingsInterface& settings, QWidget* parent,
                                const QVariant& context);
    /// Registers the editors of a settings class that has none of its own; a second
    /// registration for the class replaces the first. Any thread.
    template<typename SettingsClass>
    static void registerFor(Factory factory)
    {
        registerFactory(typeid(SettingsClass), std::move(factory));
    }

protected:
    SettingsEditors() = default;
    SettingsEditors(const SettingsEditors&) = default;
    SettingsEditors& operator=(const SettingsEditors&) = default;

private:
    static void registerFactory(std::type_index settingsClass, Factory factory);
};

} // namespace Kelvane::Settings
