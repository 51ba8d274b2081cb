#pragma once

#include <core/services/plugin/settingsinterface.h>
#include <core/settings/settings_export.h>

#include <QString>

namespace Kelvane::Settings {

/// Settings that read and write themselves in the tagged text format and can be bound to
/// one file. Subclasses supply read, write, createEditors and copy.
class KELVANE_CORE_SETTINGS_EXPORT StoredSettings : public Core::SettingsInterface
{
public:
    ~StoredSettings() override;

    void bindFile(const QString& file) final;
    bool isBound() const final;
    /// Reads the bound file. A damaged file (a syntax error, a blank line, an unknown or
    /// bad record) is reported once with its file and line through ProblemHook; the
    /// settings keep what they held plus what was read before the fault.
    void loadSettings() final;
    /// Writes the bound file through an atomic save. A failure is reported once through
    /// ProblemHook and gives false; the old file is then kept as it was.
    [[nodiscard]] bool storeSettings() final;

    /// The bound file; empty when none is bound.
    QString file() const { return m_file; }

protected:
    StoredSettings();

private:
    QString m_file;
};

} // namespace Kelvane::Settings
