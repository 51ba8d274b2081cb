#include "coreplugin.h"

#include "corebundleactivator.h"
#include "dialogsettings.h"

#include <platform/bundlecontext.h>

namespace Kelvane::Core {

const QString CorePlugin::DIALOG_SETTINGS_FILE = QStringLiteral("dialog_settings.txt");

namespace {

std::atomic<CorePlugin*> s_default = nullptr;

} // namespace

CorePlugin::CorePlugin()
{
    s_default.store(this);
}

CorePlugin::~CorePlugin()
{
    CorePlugin* self = this;
    s_default.compare_exchange_strong(self, nullptr);
}

CorePlugin* CorePlugin::getDefault()
{
    return s_default.load();
}

DialogSettings& CorePlugin::dialogSettings()
{
    // Made on first use: the core bundle's folder is known only once the bundle started
    // (or, outside the platform, on demand).
    if (!m_dialogSettings)
        m_dialogSettings = std::make_unique<DialogSettings>(CoreBundleActivator::coreFolder() + u'/'
                                                            + DIALOG_SETTINGS_FILE);
    return *m_dialogSettings;
}

void CorePlugin::start(const Platform::BundleContext& context)
{
    m_bundle.store(&context.bundle());
}

void CorePlugin::stop(const Platform::BundleContext& /*context*/)
{
    struct Unbind
    {
        CorePlugin& plugin;
        ~Unbind() { plugin.m_bundle.store(nullptr); }
    } unbind {*this};
    if (m_dialogSettings)
        m_dialogSettings->save();
}

} // namespace Kelvane::Core
