#pragma once

#include <core/services/services_export.h>

#include <QMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace Kelvane::Core {

class StructuredReader;
class StructuredWriter;

/// A named section of dialog settings: keyed texts, keyed lists of texts and named child
/// sections. Not thread-safe: the dialogs that use it live on the UI thread.
class KELVANE_CORE_SERVICES_EXPORT DialogSettingsSection
{
public:
    explicit DialogSettingsSection(QString name);
    ~DialogSettingsSection();

    DialogSettingsSection(const DialogSettingsSection&) = delete;
    DialogSettingsSection& operator=(const DialogSettingsSection&) = delete;

    QString name() const { return m_name; }

    /// The text stored under the key, none when absent.
    std::optional<QString> get(const QString& key) const;
    /// The stored boolean; false when absent or not "true".
    bool getBoolean(const QString& key) const;
    /// The list stored under the key, none when absent.
    std::optional<QStringList> getArray(const QString& key) const;
    void put(const QString& key, const QString& value);
    void put(const QString& key, bool value);
    void putArray(const QString& key, const QStringList& values);

    /// The child section of the name, or null.
    DialogSettingsSection* section(const QString& name) const;
    /// The child section of the name, added when missing.
    DialogSettingsSection& addSection(const QString& name);

    void write(StructuredWriter& writer) const;
    /// Reads the content of a section element whose start has been read.
    void read(StructuredReader& reader);

private:
    QString m_name;
    std::map<QString, QString> m_values;
    std::map<QString, QStringList> m_arrays;
    std::map<QString, std::unique_ptr<DialogSettingsSection>> m_sections;
};

/// The dialog settings of a bundle, kept in one tagged file: read on first use, written
/// back (atomically) only when they were read. A damaged file is reported once through the
/// problem hook, and the settings start from nothing.
class KELVANE_CORE_SERVICES_EXPORT DialogSettings
{
public:
    explicit DialogSettings(QString filePath);
    ~DialogSettings();

    /// The root section, read from the file on the first call. UI thread.
    DialogSettingsSection& root();
    /// Whether root() has been called.
    bool isLoaded() const;
    /// Writes the settings when they were loaded; throws CoreFailure or ParseProblem when the
    /// file cannot be written (the old file stays).
    void save();
    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    mutable QMutex m_mutex;
    std::unique_ptr<DialogSettingsSection> m_root; // guarded by m_mutex
};

} // namespace Kelvane::Core
