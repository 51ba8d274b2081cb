#pragma once

#include <core/services/services_export.h>

#include <platform/executableextension.h>

#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace Kelvane::Platform {
class Version;
}

namespace Kelvane::Core {

class ElementRecording;
class SettingsInterface;
class StructuredReader;

/// The root of everything a bundle contributes to the core (differ types, file-system
/// types): it owns the contribution's settings, kept in a settings file in its bundle's
/// folder, creates that file with the defaults when it is missing, and rewrites it when the
/// program's version changes. A subclass names the file and makes the default settings:
///
///     class TextDifferType : public DifferType // a PluginType
///     {
///     public:
///         QString settingsFile() const override
///         {
///             return TextBundle::instance()->dataFolder() + QStringLiteral("/text.settings");
///         }
///         std::unique_ptr<Core::SettingsInterface> createSettings() const override
///         {
///             return std::make_unique<TextSettings>();
///         }
///     };
///
/// Made by the registries through the platform's extension mechanism; its settings live as
/// long as it does.
class KELVANE_CORE_SERVICES_EXPORT PluginType : public Platform::ExecutableExtension
{
public:
    ~PluginType() override;

    PluginType(const PluginType&) = delete;
    PluginType& operator=(const PluginType&) = delete;

    /// The type's settings: on the first call they are made (createSettings), bound to
    /// settingsFile, and loaded from it when something other than a folder is there,
    /// otherwise written to it at once with their defaults. Later calls return the same
    /// object without touching the file. Safe when first called from several threads at
    /// once: one makes the settings, the others wait for it. A failure of making or binding
    /// them reaches the caller and is recorded: every later call throws it again, without
    /// a second attempt. Once made, the settings stay: a failure that the load throws
    /// reaches the first caller only, and a store that fails has been reported by the
    /// settings themselves (the old file is kept, the settings hold their defaults).
    virtual SettingsInterface& settings();
    /// The settings when this process has made and loaded them (settings() finished once
    /// with them), else null. Never makes them. Steps that save at the end use it, so that
    /// a process writes back only the stores it read. Any thread.
    SettingsInterface* loadedSettings() const;
    /// The absolute path of the type's settings file, normally in its bundle's folder.
    virtual QString settingsFile() const = 0;
    /// New settings holding their defaults; the caller owns them.
    virtual std::unique_ptr<SettingsInterface> createSettings() const = 0;
    /// Rewrites the settings file through migrateSettings; does nothing when there is no
    /// file. With the base hook the file is written again with the same content in the
    /// writer's layout. Throws ParseProblem when the file can't be read or written (the
    /// file then keeps its old content). The previous version is none when it is not
    /// known (the version file could not be read).
    virtual void upgradeSettingsFile(const std::optional<Platform::Version>& previousVersion,
                                     const Platform::Version& currentVersion);
    /// Changes the recorded root element of a settings file written by the previous
    /// version into what the current version reads. Does nothing here.
    virtual void migrateSettings(const std::optional<Platform::Version>& previousVersion,
                                 const Platform::Version& currentVersion,
                                 ElementRecording& recording);

    /// A copy of the current settings with what the reader holds read into it; the caller
    /// owns it. Throws ParseProblem.
    std::unique_ptr<SettingsInterface> readSettingsCopy(StructuredReader& reader);

protected:
    PluginType();

private:
    std::once_flag m_settingsMade;
    // Written once, under m_settingsMade; read after it.
    std::unique_ptr<SettingsInterface> m_settings;
    std::exception_ptr m_makingFailure;
    std::atomic<bool> m_settingsLoaded = false;
};

} // namespace Kelvane::Core
