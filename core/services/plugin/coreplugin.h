#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <atomic>
#include <memory>

namespace Kelvane::Platform {
class Bundle;
class BundleContext;
} // namespace Kelvane::Platform

namespace Kelvane::Core {

class DialogSettings;

/// The core bundle's plug-in object of the window layer, made and kept by the core
/// bundle's activator, started with the core bundle and stopped after the core's own stop
/// steps. It knows its bundle while it is started, and keeps the core's dialog settings:
/// read from the core bundle's folder on first use, written back when it stops, and only
/// when they were read.
class KELVANE_CORE_SERVICES_EXPORT CorePlugin
{
public:
    /// Becomes the class-wide instance (getDefault).
    CorePlugin();
    ~CorePlugin();

    /// The most recently made plug-in object that still exists, else null. Any thread.
    static CorePlugin* getDefault();

    CorePlugin(const CorePlugin&) = delete;
    CorePlugin& operator=(const CorePlugin&) = delete;

    /// Binds the plug-in object to the context's bundle.
    void start(const Platform::BundleContext& context);
    /// Saves the dialog settings when they were read, then unbinds the plug-in object.
    /// Throws when the settings cannot be written (the old file stays).
    void stop(const Platform::BundleContext& context);
    /// The core's dialog settings, kept in a file of the core bundle's folder; the file is
    /// read on the first call of DialogSettings::root. UI thread.
    DialogSettings& dialogSettings();
    /// The settings file's name in the core bundle's folder.
    static const QString DIALOG_SETTINGS_FILE;
    /// The bundle while the plug-in object is started, else null. Any thread.
    const Platform::Bundle* bundle() const { return m_bundle.load(); }

private:
    std::atomic<const Platform::Bundle*> m_bundle = nullptr;
    std::unique_ptr<DialogSettings> m_dialogSettings;
};

} // namespace Kelvane::Core
