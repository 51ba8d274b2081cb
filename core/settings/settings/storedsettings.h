#pragma once

#include <core/services/plugin/settingsinterface.h>
#include <core/settings/settings_export.h>

#include <QString>

namespace Kelvane::Core {
class ParseProblem;
}

namespace Kelvane::Settings {

/// Settings that read and write themselves in the tagged text format and can be bound to
/// one file. Subclasses supply read, write and copy.
///
/// A file that did not read cleanly is never simply written over: loadSettings keeps a
/// damaged regular file beside it as "<name>.damaged-<UTC time>" (mode 0600) at once and
/// says so in one message with the fault; the same file read again in this run is not said
/// again. Anything else in the file's place, or a file that could not be kept, is kept
/// before the first store (DataFile::setDamagedAside). When it cannot be kept, the store
/// is refused (reported, false) and the file stays as it is.
class KELVANE_CORE_SETTINGS_EXPORT StoredSettings : public Core::SettingsInterface
{
public:
    ~StoredSettings() override;

    void bindFile(const QString& file) final;
    bool isBound() const final;
    /// Reads the bound file. A damaged file (a syntax error, a blank line, an unknown or
    /// bad record, too large, or a link, FIFO or device in its place) is reported once with
    /// its file and line through ProblemHook; the settings keep what they held plus what
    /// was read before the fault. Throws IllegalArgument when no file is bound or nothing
    /// (or a folder) is at the path.
    void loadSettings() final;
    /// Writes the bound file through an atomic save, after keeping a damaged file aside
    /// (see above). A failure is reported once through ProblemHook and gives false; the old
    /// file is then kept as it was.
    [[nodiscard]] bool storeSettings() final;

    /// The bound file; empty when none is bound.
    QString file() const { return m_file; }
    /// Whether the last load of the bound file failed part-way and the file has not been
    /// kept aside yet.
    bool isFileDamaged() const { return m_damaged; }

protected:
    StoredSettings();

    /// Reads the bound file like loadSettings, but a damaged file is not reported: its
    /// ParseProblem (file and line) reaches the caller, and the settings hold what was read
    /// before the fault. For settings that must never go on with defaults in place of a
    /// file they could not read; a store after such a failure still keeps the file aside
    /// first. Throws IllegalArgument as loadSettings does.
    void loadSettingsStrictly();

private:
    /// Keeps the damaged file of a failed load aside and says so, once per file and run.
    void keepDamagedFile(const Core::ParseProblem& problem);

    QString m_file;
    bool m_damaged = false;
};

} // namespace Kelvane::Settings
