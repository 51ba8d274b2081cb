#include "coresettings.h"

#include "settingsaccessor.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/text/datafile.h>

#include <QFileInfo>
#include <QFont>

#include <exception>

namespace Kelvane::Settings {

const QString CoreSettings::TRAY_ICON_KEY = QStringLiteral("showTrayIcon");
const QString CoreSettings::FILE_LIST_LIMIT_KEY = QStringLiteral("fileListLimit");
const QString CoreSettings::FONT_NAME_KEY = QStringLiteral("textFontName");
const QString CoreSettings::FONT_HEIGHT_KEY = QStringLiteral("textFontHeight");
const QString CoreSettings::UPDATE_ADDRESS_KEY = QStringLiteral("updateAddress");
const QString CoreSettings::UPDATE_LINK_BASE_KEY = QStringLiteral("updateLinkBase");
const QString CoreSettings::REPORT_ADDRESS_KEY = QStringLiteral("reportAddress");
const QString CoreSettings::DEFAULT_FONT_NAME = QStringLiteral("Monospace");
const QString CoreSettings::FILE_NAME = QStringLiteral("core.settings");

namespace {

const QLatin1String s_noCopy("The core settings can't be copied: there is one set of them.");
const QLatin1String s_folderLeadIn("The core settings file '");
const QLatin1String s_folderKept("' is a folder. It is kept as '");
const QLatin1String s_folderKeptEnd("', and the settings start from their defaults.");
const QLatin1String s_folderNotKept("' is a folder, and the settings start from their "
                                    "defaults without being stored: ");

} // namespace

CoreSettings::CoreSettings(const QString& path)
{
    bindFile(path);
    // A dangling link is something at the path too: loading reports it rather than the
    // defaults silently replacing it.
    if (!Core::DataFile::exists(path)) {
        // A failed write has been reported; the settings go on with their defaults.
        (void)storeSettings();
        return;
    }
    const QFileInfo file(path);
    if (!file.isDir() || file.isSymLink()) {
        loadSettings();
        return;
    }
    // A folder in the file's place must not stop the program: it is kept aside, said once,
    // and the defaults take its place, as for any other damaged file of the data folder.
    QString kept;
    try {
        kept = Core::DataFile::keepDamaged(path);
    } catch (const Core::CoreFailure& failure) {
        Core::ProblemHook::report(std::make_exception_ptr(
            Core::CoreFailure(s_folderLeadIn + path + s_folderNotKept + failure.message())));
        return;
    }
    // The defaults are in place before the user reads that they are.
    (void)storeSettings();
    Core::ProblemHook::report(std::make_exception_ptr(
        Core::CoreFailure(s_folderLeadIn + path + s_folderKept + kept + s_folderKeptEnd)));
}

CoreSettings::~CoreSettings() = default;

QString CoreSettings::defaultPath()
{
    return Core::CoreBundleActivator::coreFolder() + u'/' + FILE_NAME;
}

std::unique_ptr<Core::SettingsInterface> CoreSettings::copy() const
{
    throw Core::IllegalArgument(s_noCopy);
}

QFont CoreSettings::textFont() const
{
    // As FontSettingValue reads the two settings: a height of 0 or less gives the
    // toolkit's default size, since a QFont cannot be 0 points high.
    const int height = table().getInt(FONT_HEIGHT_KEY);
    return QFont(table().getString(FONT_NAME_KEY), height > 0 ? height : -1, QFont::Normal, false);
}

int CoreSettings::fileListLimit() const
{
    return table().getInt(FILE_LIST_LIMIT_KEY);
}

bool CoreSettings::showTrayIcon() const
{
    return table().getBoolean(TRAY_ICON_KEY);
}

QString CoreSettings::updateAddress() const
{
    return table().getString(UPDATE_ADDRESS_KEY);
}

QString CoreSettings::updateLinkBase() const
{
    return table().getString(UPDATE_LINK_BASE_KEY);
}

QString CoreSettings::reportAddress() const
{
    return table().getString(REPORT_ADDRESS_KEY);
}

void CoreSettings::initialiseDefaults()
{
    SettingsAccessor& values = table();
    values.setDefault(TRAY_ICON_KEY, true);
    values.setDefault(FILE_LIST_LIMIT_KEY, DEFAULT_FILE_LIST_LIMIT);
    values.setDefault(FONT_NAME_KEY, DEFAULT_FONT_NAME);
    values.setDefault(FONT_HEIGHT_KEY, DEFAULT_FONT_HEIGHT);
    values.setDefault(UPDATE_ADDRESS_KEY, QStringLiteral(""));
    values.setDefault(UPDATE_LINK_BASE_KEY, QStringLiteral(""));
    values.setDefault(REPORT_ADDRESS_KEY, QStringLiteral(""));
}

} // namespace Kelvane::Settings
