/*
 * Supplies settings that add no defaults of their own and can be duplicated together with their
 * table.
 */
#include "localfilesystemsettings.h"

#include <core/settings/settings/settingsaccessor.h>

namespace Kelvane::Tree {

LocalFileSystemSettings::LocalFileSystemSettings() = default;

LocalFileSystemSettings::LocalFileSystemSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

LocalFileSystemSettings::~LocalFileSystemSettings() = default;

std::unique_ptr<Core::SettingsInterface> LocalFileSystemSettings::copy() const
{
    // The constructor taking a table is private, so make_unique could not call it.
    return std::unique_ptr<Core::SettingsInterface>(
        new LocalFileSystemSettings(copyTable(table())));
}

void LocalFileSystemSettings::initialiseDefaults() { }

} // namespace Kelvane::Tree
