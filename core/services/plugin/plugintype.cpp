#include "plugintype.h"

#include "settingsinterface.h"

#include <core/services/failures/checks.h>
#include <core/services/text/datafile.h>
#include <core/services/text/settingsfileeditor.h>
#include <core/services/text/structuredreader.h>

#include <platform/version.h>

#include <QFileInfo>

#include <exception>

namespace Kelvane::Core {

namespace {

// Hands the recorded root element of a settings file to the type's migration.
class MigratingEditor : public SettingsFileEditor
{
public:
    MigratingEditor(PluginType& type, const std::optional<Platform::Version>& previousVersion,
                    const Platform::Version& currentVersion)
        : m_type(type)
        , m_previousVersion(previousVersion)
        , m_currentVersion(currentVersion)
    { }

    void edit(ElementRecording& recording) override
    {
        m_type.migrateSettings(m_previousVersion, m_currentVersion, recording);
    }

private:
    PluginType& m_type;
    const std::optional<Platform::Version>& m_previousVersion;
    const Platform::Version& m_currentVersion;
};

} // namespace

PluginType::PluginType() = default;

PluginType::~PluginType() = default;

SettingsInterface& PluginType::settings()
{
    std::exception_ptr fileFailure;
    // The function never throws: a failure is recorded instead, so that once_flag is never
    // left for a retry (which is not portable and hangs under ThreadSanitizer).
    std::call_once(m_settingsMade, [this, &fileFailure] {
        QString file;
        try {
            std::unique_ptr<SettingsInterface> made = createSettings();
            Preconditions::checkNotNull(made.get(),
                                        QStringLiteral("createSettings gave no settings"));
            file = settingsFile();
            made->bindFile(file);
            m_settings = std::move(made);
        } catch (...) {
            m_makingFailure = std::current_exception();
            return;
        }
        // From here on the settings stay cached whatever the file does. Other threads wait
        // until the file work is over, so nobody sees settings that are not loaded yet.
        try {
            // Whatever is at the path (also a link or a FIFO) is the user's file: the
            // settings read it, or report it damaged and keep it aside before they write.
            if (DataFile::exists(file) && !QFileInfo(file).isDir()) {
                m_settings->loadSettings();
            } else {
                // False means the write failed and the settings have reported it already;
                // they hold their defaults either way, and the program goes on with them.
                static_cast<void>(m_settings->storeSettings());
            }
        } catch (...) {
            fileFailure = std::current_exception();
        }
        m_settingsLoaded.store(true, std::memory_order_release);
    });
    if (m_makingFailure)
        std::rethrow_exception(m_makingFailure);
    if (fileFailure)
        std::rethrow_exception(fileFailure);
    return *m_settings;
}

SettingsInterface* PluginType::loadedSettings() const
{
    return m_settingsLoaded.load(std::memory_order_acquire) ? m_settings.get() : nullptr;
}

void PluginType::upgradeSettingsFile(const std::optional<Platform::Version>& previousVersion,
                                     const Platform::Version& currentVersion)
{
    const QString file = settingsFile();
    if (!QFileInfo::exists(file))
        return;
    MigratingEditor(*this, previousVersion, currentVersion).editFile(file);
}

void PluginType::migrateSettings(const std::optional<Platform::Version>& /*previousVersion*/,
                                 const Platform::Version& /*currentVersion*/,
                                 ElementRecording& /*recording*/)
{ }

std::unique_ptr<SettingsInterface> PluginType::readSettingsCopy(StructuredReader& reader)
{
    std::unique_ptr<SettingsInterface> copy = settings().copy();
    copy->read(reader);
    return copy;
}

} // namespace Kelvane::Core
