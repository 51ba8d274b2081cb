#pragma once

#include "storedsettings.h"

#include <core/settings/settings_export.h>

#include <memory>

namespace Kelvane::Settings {

class SettingsAccessor;

/// Settings kept in a SettingsAccessor: typed values by key over a level of defaults that
/// the subclass sets in initialiseDefaults. Its file holds the defaults and the values; a
/// defaults section in the file replaces the code's defaults key by key.
///
/// The defaults are set when the table is first used, once the object is fully built (a
/// base class constructor cannot reach the subclass's initialiseDefaults); nothing can see
/// the table before. A subclass's copy builds a new instance over copyTable(table()).
class KELVANE_CORE_SETTINGS_EXPORT MapSettings : public StoredSettings
{
public:
    ~MapSettings() override;

    /// Reads both levels of the table.
    void read(Core::StructuredReader& reader) override;
    /// Writes both levels of the table.
    void write(Core::StructuredWriter& writer) override;

    /// The table of values and defaults, owned by these settings.
    SettingsAccessor& table();
    const SettingsAccessor& table() const;

    /// A new table with the source's text defaults (the empty text for a key without one)
    /// and, as its own values, exactly the source's values that differ from them; changed
    /// when it received any value. Shares nothing with the source.
    static std::unique_ptr<SettingsAccessor> copyTable(const SettingsAccessor& source);

protected:
    /// An empty table; the subclass's defaults are then set.
    MapSettings();
    /// The given table; the subclass's defaults are then set over the defaults it holds.
    explicit MapSettings(std::unique_ptr<SettingsAccessor> table);
    /// An empty table filled from the reader at once (a ParseProblem escapes); the
    /// subclass's defaults are then set for the keys whose defaults the reader did not give.
    explicit MapSettings(Core::StructuredReader& reader);

    /// Sets every default of the subclass into table() with setDefault.
    virtual void initialiseDefaults() = 0;

private:
    void ensureDefaults();

    std::unique_ptr<SettingsAccessor> m_table;
    bool m_defaultsPending = true;
    bool m_readBeforeDefaults = false;
};

} // namespace Kelvane::Settings
