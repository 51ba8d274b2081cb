#pragma once

#include "differ.h"
#include "differchoice.h"

#include <core/compare/compare_export.h>
#include <core/settings/settings/inputpattern.h>
#include <core/settings/settings/storedsettings.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Kelvane::Platform {
class Version;
}

namespace Kelvane::Compare {

/// The user's file-pattern rules and the differ choice kept for each: they decide, before
/// the differ types themselves, which differ compares given inputs. One application-wide
/// object, kept in one settings file of the core bundle's folder.
///
/// chooseDiffer runs on link and worker threads while the UI thread edits the rules: every
/// edit makes a new immutable table and swaps it in under a lock, so a chooser reads one
/// consistent table, and what it returns is a copy that leaves the table untouched.
class KELVANE_CORE_COMPARE_EXPORT FileAssociations : public Settings::StoredSettings
{
public:
    using Rule = Settings::AssociationRule;
    /// The rules in their natural order, each with its choice.
    using Table = std::map<Rule, std::shared_ptr<const DifferChoice>>;

    /// The name of the file in the core bundle's folder.
    static const QString FILE_NAME;

    /// An empty, unbound table.
    FileAssociations();
    /// The table of the file: read with the two versions when it exists (a damaged file is
    /// reported once, keeps the rules read before the fault, and is kept aside as
    /// `<name>.damaged-<UTC time>`; an unknown settings mode is damage too); otherwise the
    /// empty table, written to it at once.
    FileAssociations(const QString& path, const std::optional<Platform::Version>& previous,
                     const Platform::Version& current);
    ~FileAssociations() override;

    /// The application's table; null before start-up made it. Any thread.
    static std::shared_ptr<FileAssociations> instance();
    static void setInstance(std::shared_ptr<FileAssociations> associations);

    /// The choice for the inputs: the matching rule with the longest text (the later one on
    /// a tie), else the first contributed type that takes them (the fallback type last),
    /// else the built-in default without settings. Always a new choice the caller owns.
    /// Any thread.
    DifferChoice chooseDiffer(const FileEntries& entries) const;

    /// The current table; later edits make a new one. Any thread.
    std::shared_ptr<const Table> rules() const;
    /// Whether the table holds an equal rule.
    bool contains(const Rule& rule) const;
    /// Adds the rule; when the table already holds an equal rule, shows the duplicate error
    /// box, changes nothing and answers false.
    bool addRule(const Rule& rule, DifferChoice choice);
    /// Removes the rule; false when the table does not hold it.
    bool removeRule(const Rule& rule);
    /// Gives a rule a new choice; false when the table does not hold it.
    bool setChoice(const Rule& rule, DifferChoice choice);
    /// What renameRule did.
    enum class Rename { RENAMED, UNCHANGED, DUPLICATE, MISSING };
    /// Gives the old rule's choice to the new rule in its place. A new rule equal to the old
    /// one changes nothing; one equal to another rule of the table shows the duplicate error
    /// box and changes nothing (the other rule keeps its choice).
    Rename renameRule(const Rule& oldRule, const Rule& newRule);

    /// Reads the stored form, without versions, replacing the table with what was read
    /// (also when the reading fails). Throws ParseProblem, and IllegalArgument (badText)
    /// for an unknown settings mode.
    void read(Core::StructuredReader& reader) override;
    void write(Core::StructuredWriter& writer) override;
    /// Throws IllegalArgument: the table is never copied.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// Shows the error box of a rule that the table already holds.
    static void showDuplicate(const Rule& rule);

private:
    struct Versions;
    void readTable(Core::StructuredReader& reader, const Versions* versions, Table& table);
    void replace(std::shared_ptr<const Table> table);

    mutable std::mutex m_mutex;
    std::shared_ptr<const Table> m_table; // guarded by m_mutex; never changed once shared
};

} // namespace Kelvane::Compare
