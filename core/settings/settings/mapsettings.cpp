#include "mapsettings.h"

#include "settingsaccessor.h"

#include <core/services/failures/checks.h>

#include <utility>

namespace Kelvane::Settings {

MapSettings::MapSettings()
    : m_table(std::make_unique<SettingsAccessor>())
{ }

MapSettings::MapSettings(std::unique_ptr<SettingsAccessor> table)
    : m_table(std::move(table))
{
    Core::Preconditions::checkNotNull(m_table);
}

MapSettings::MapSettings(Core::StructuredReader& reader)
    : m_table(std::make_unique<SettingsAccessor>())
    , m_readBeforeDefaults(true)
{
    m_table->readTables(reader);
}

MapSettings::~MapSettings() = default;

void MapSettings::read(Core::StructuredReader& reader)
{
    table().readTables(reader);
}

void MapSettings::write(Core::StructuredWriter& writer)
{
    table().writeTables(writer);
}

SettingsAccessor& MapSettings::table()
{
    ensureDefaults();
    return *m_table;
}

const SettingsAccessor& MapSettings::table() const
{
    // Setting the defaults completes the construction; it is not a change that a caller
    // holding a const reference can observe.
    const_cast<MapSettings*>(this)->ensureDefaults();
    return *m_table;
}

void MapSettings::ensureDefaults()
{
    if (!m_defaultsPending)
        return;
    m_defaultsPending = false;
    if (!m_readBeforeDefaults) {
        initialiseDefaults();
        return;
    }
    // What the reader gave must win over the code's defaults, as when the defaults are
    // set first and the file read afterwards.
    const auto readTable = std::exchange(m_table, std::make_unique<SettingsAccessor>());
    initialiseDefaults();
    m_table->layOver(*readTable);
}

std::unique_ptr<SettingsAccessor> MapSettings::copyTable(const SettingsAccessor& source)
{
    auto copy = std::make_unique<SettingsAccessor>();
    for (const QString& key : source.keys()) {
        copy->setDefault(key, source.getDefaultString(key));
        // setValue stores exactly when the copy does not already read as the source.
        copy->setValue(key, source.getString(key));
    }
    return copy;
}

} // namespace Kelvane::Settings
