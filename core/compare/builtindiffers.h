#pragma once

#include "differ.h"

#include <core/compare/compare_export.h>
#include <core/services/text/elementrecording.h>
#include <core/settings/settings/storedsettings.h>

#include <functional>

namespace Kelvane::Compare {

/// Settings kept as the recording of their stored element, so that settings written by a
/// differ that is not installed survive being read and written again unchanged.
class KELVANE_CORE_COMPARE_EXPORT StoredDifferSettings : public Settings::StoredSettings
{
public:
    /// Empty settings of that differ; `rootName` is the element written while nothing has
    /// been read.
    StoredDifferSettings(const QString& differId, const QString& rootName);
    ~StoredDifferSettings() override;

    /// Records the next whole element.
    void read(Core::StructuredReader& reader) override;
    /// Writes the recorded element back unchanged (an empty root element before any read).
    void write(Core::StructuredWriter& writer) override;
    /// The same id and a copy of the recording, unbound.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    const QString& differId() const { return m_differId; }
    const Core::ElementRecording& rawContent() const { return m_rawContent; }
    /// What the editor shows of the stored settings: a fixed text when they are the empty
    /// element of a placeholder's own file, otherwise the recorded element as tagged text
    /// (or why it could not be written).
    QString storedText() const;
    /// The editor's message naming the differ.
    QString missingMessage() const;

protected:
    /// Takes a copy of the other's recording.
    void copyContentFrom(const StoredDifferSettings& other);

private:
    QString m_differId;
    QString m_rootName;
    Core::ElementRecording m_rawContent;
};

/// The built-in default's settings: stored settings under its fixed id, whose editor (a
/// class of its own, so that the widget layer registers another editor for it) is one
/// message.
class KELVANE_CORE_COMPARE_EXPORT DefaultDifferSettings : public StoredDifferSettings
{
public:
    DefaultDifferSettings();
    ~DefaultDifferSettings() override;

    std::unique_ptr<Core::SettingsInterface> copy() const override;
};

/// The registry's built-in default: takes any files and shows whether their contents are
/// equal byte for byte. Never chosen by the search of the registered types.
class KELVANE_CORE_COMPARE_EXPORT DefaultDifferType : public DifferType
{
public:
    /// The panel class of the byte-equality comparison.
    static const QString PANEL_NAME;

    DefaultDifferType();
    ~DefaultDifferType() override;

    /// The file in the core bundle's folder. Asking writes nothing: settings() writes the
    /// defaults (an empty root element) only when the file is missing.
    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    /// Null, always.
    std::unique_ptr<Core::SettingsInterface> isApplicable(const FileEntries& entries) override;
    PanelClass panelClassFor(const FileItems& inputs) const override;
    /// True unless an entry is a folder.
    bool canCompare(const FileEntries& entries) const override;

    /// Sets the factories of the two byte-equality panels; installed by the comparison
    /// hosting layer.
    static void setPanelFactories(PanelClass::Factory contentEquality,
                                  PanelClass::Factory missingDiffer);
};

/// The placeholder for a differ id that no installed bundle provides: keeps the settings
/// stored under that id untouched and shows them beside the byte-equality result.
class KELVANE_CORE_COMPARE_EXPORT MissingDifferType : public DifferType
{
public:
    static const QString PANEL_NAME;

    explicit MissingDifferType(const QString& missingId);
    ~MissingDifferType() override;

    const QString& missingId() const { return m_missingId; }

    QString settingsFile() const override;
    std::unique_ptr<Core::SettingsInterface> createSettings() const override;
    PanelClass panelClassFor(const FileItems& inputs) const override;
    /// False, always: a placeholder is never chosen for inputs.
    bool canCompare(const FileEntries& entries) const override;

private:
    QString m_missingId;
};

} // namespace Kelvane::Compare
