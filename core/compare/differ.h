#pragma once

#include <core/compare/compare_export.h>
#include <core/services/plugin/plugintype.h>
#include <core/services/vfs/fileitem.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Kelvane::Core {
class FileEntry;
class ElementRecording;
class SettingsInterface;
class StructuredReader;
} // namespace Kelvane::Core

namespace Kelvane::Platform {
class Version;
}

namespace Kelvane::Compare {

class ComparisonHost;
class ComparisonInput;
class DifferChoice;

using FileEntries = QList<std::shared_ptr<Core::FileEntry>>;
using FileItems = QList<Core::FileItem>;

/// What makes the panel of a comparison: a name (shown in failures) and the function that
/// builds the panel for a host, the inputs and the choice. The panel's parent is the
/// host's; the caller owns a panel without one.
struct KELVANE_CORE_COMPARE_EXPORT PanelClass
{
    using Factory = std::function<QWidget*(ComparisonHost& host, const FileItems& inputs,
                                           const DifferChoice& choice)>;

    QString name;
    Factory create;
};

/// How the core reaches a differ type. A comparison bundle contributes one DifferType;
/// registry entries, choices and menus hold it through this interface.
class KELVANE_CORE_COMPARE_EXPORT Differ
{
public:
    virtual ~Differ();

    /// The type's stored settings, made on first use (see Core::PluginType::settings).
    virtual Core::SettingsInterface& settings() = 0;
    /// A copy of settings() with what the reader holds read into it; the caller owns it.
    /// Throws ParseProblem.
    virtual std::unique_ptr<Core::SettingsInterface> readSettings(Core::StructuredReader& reader)
        = 0;
    /// Called for every differ type at every start with the version that ran last (none
    /// when not known) and the running one: rewrites the settings file through
    /// upgradeSettings.
    virtual void versionChanged(const std::optional<Platform::Version>& previous,
                                const Platform::Version& current)
        = 0;
    /// Adjusts a recorded settings element stored by an older version.
    virtual void upgradeSettings(Core::ElementRecording& recording,
                                 const std::optional<Platform::Version>& previous,
                                 const Platform::Version& current)
        = 0;
    /// A new panel for the inputs, or null (the reason has been shown). UI thread.
    virtual QWidget* createPanel(ComparisonHost& host, const FileItems& inputs,
                                 const DifferChoice& choice)
        = 0;
    /// Records the inputs in the recent list and opens a comparison of them. UI thread.
    virtual void openComparisonPart(const FileItems& inputs, const DifferChoice& choice) = 0;
    /// The same for inputs whose entries were read just now, given in the inputs' order
    /// with their paths: an opening reads each input's entry once and hands it on, so that
    /// nothing asks the file systems again. By default openComparisonPart of the entries'
    /// items. UI thread.
    virtual void openComparisonOfEntries(const FileEntries& entries, const DifferChoice& choice);
    /// The settings this one comparison of the inputs would use (a copy the caller owns),
    /// or null when the type does not take the inputs. Any thread.
    virtual std::unique_ptr<Core::SettingsInterface> isApplicable(const FileEntries& entries) = 0;
    /// Whether the type is listed by name among the file menu's differ entries.
    virtual bool offeredInMenus() const = 0;
    /// Why the type does not take the inputs, in words for the user (for example a file
    /// over its size limit, with the size and the limit); none when it takes them or has
    /// nothing to say. Whole sentences; the differ choice shows them after a sentence that
    /// names the type. Any thread.
    virtual std::optional<QString> refusal(const FileEntries& entries);
};

/// The base of every differ type. A contributed type has a public constructor without
/// arguments and implements settingsFile, createSettings, panelClassFor and canCompare.
class KELVANE_CORE_COMPARE_EXPORT DifferType : public Core::PluginType, public Differ
{
public:
    ~DifferType() override;

    /// Opens the workbench part of a comparison input; installed by the workbench layer.
    /// A failure it throws is shown in the problem dialog.
    using PartOpener = std::function<void(const std::shared_ptr<ComparisonInput>& input)>;
    /// Adds opened inputs to the recent list; installed by the layer that keeps the list.
    using RecentListStep = std::function<void(const FileItems& inputs)>;

    Core::SettingsInterface& settings() override;
    std::unique_ptr<Core::SettingsInterface> readSettings(Core::StructuredReader& reader) override;
    void versionChanged(const std::optional<Platform::Version>& previous,
                        const Platform::Version& current) override;
    void upgradeSettings(Core::ElementRecording& recording,
                         const std::optional<Platform::Version>& previous,
                         const Platform::Version& current) override;
    /// Checks the inputs (validateInputs), then builds the panel with the factory of
    /// panelClassFor. A factory that is missing or throws is shown with the problem
    /// dialog and gives null.
    QWidget* createPanel(ComparisonHost& host, const FileItems& inputs,
                         const DifferChoice& choice) override;
    /// Checks the inputs; when they all exist and the type has a panel for them, opens a new
    /// ComparisonInput (the inputs, a copy of the choice, the panel class) through the part
    /// opener and then adds the inputs to the recent list. A refusal (a missing input, no
    /// panel for that many inputs) is shown in an error box and nothing is remembered.
    /// Inputs of the local disk are checked at once; others on a worker thread, with the
    /// busy cursor shown, and the comparison opens when the check ends. Throws
    /// IllegalArgument for empty inputs.
    void openComparisonPart(const FileItems& inputs, const DifferChoice& choice) override;
    /// Checks the entries as given (a missing one is refused as openComparisonPart refuses
    /// it) and opens at once: no file system is asked.
    void openComparisonOfEntries(const FileEntries& entries, const DifferChoice& choice) override;
    /// Null when an entry is missing (null or not existing) or canCompare declines;
    /// otherwise a copy of settings().
    std::unique_ptr<Core::SettingsInterface> isApplicable(const FileEntries& entries) override;
    /// False.
    bool offeredInMenus() const override;

    /// The panel class for this number of inputs; throws IllegalArgument for a count the
    /// type can't show.
    virtual PanelClass panelClassFor(const FileItems& inputs) const = 0;
    /// Whether the type can compare the inputs; every entry is present and exists.
    virtual bool canCompare(const FileEntries& entries) const = 0;

    /// True when every input resolves to an existing entry. Otherwise shows an error box
    /// naming the first input that fails and why, and answers false. Blocks on a slow file
    /// system: call it off the UI thread for inputs that are not on the local disk.
    static bool validateInputs(const FileItems& inputs);
    /// The first input's failure, or none when every input exists. Blocks like
    /// validateInputs, shows nothing.
    static std::optional<QString> inputProblem(const FileItems& inputs);

    static void setPartOpener(PartOpener opener);
    static void setRecentListStep(RecentListStep step);

protected:
    DifferType();

    void migrateSettings(const std::optional<Platform::Version>& previousVersion,
                         const Platform::Version& currentVersion,
                         Core::ElementRecording& recording) override;

private:
    void openChecked(const FileItems& inputs, const std::shared_ptr<DifferChoice>& choice);
};

} // namespace Kelvane::Compare
