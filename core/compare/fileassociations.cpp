/*
 * Picks a differ for given inputs from a table of pattern rules, then from the registered differ
 * types, and loads and stores that table as structured text. Readers take the current table
 * through rules() and use it without the lock; edits copy it under m_mutex, change the copy and
 * swap it in, so a table already handed out stays as it was. The file constructor and read() share
 * readTable, and only the constructor passes versions, which let stored settings be upgraded
 * first. The editing methods change memory only and do not store the file.
 */
#include "fileassociations.h"

#include "comparemessages.h"
#include "differdescriptor.h"
#include "differregistry.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/text/datafile.h>
#include <core/services/text/elementrecording.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <platform/version.h>

namespace Kelvane::Compare {

const QString FileAssociations::FILE_NAME = QStringLiteral("associations.settings");

namespace {

const QLatin1String s_root("associations");
const QLatin1String s_rule("rule");
const QLatin1String s_patternAttribute("pattern");
const QLatin1String s_differAttribute("differ");
const QLatin1String s_modeAttribute("settings");
const QLatin1String s_defaultMode("default");
const QLatin1String s_customMode("custom");
const QLatin1String s_recordingSource(" (settings)");
const QLatin1String s_noCopy("The file associations cannot be copied.");
const QLatin1String s_duplicateTitle("Rule exists");
const QLatin1String s_duplicateLeadIn("There already is a rule '");
const QLatin1String s_duplicateTail("'. Edit that rule instead.");
const QLatin1String s_keptLeadIn(" The file as it was is kept as '");
const QLatin1String s_keptTail("'.");
const QLatin1String s_notAFileLeadIn("The file associations '");
const QLatin1String s_notAFileTail("' are not a regular file.");

// Guards only the pointer to the shared object; the object's own table has its own mutex, m_mutex.
std::mutex s_staticMutex;
std::shared_ptr<FileAssociations> s_instance; // guarded by s_staticMutex

// Keeps the damaged file beside it, so that the rules after the fault can be recovered by
// hand once the table has been written back without them; says so in the one report.
void reportDamage(const QString& path, const std::exception& problem)
{
    QString message = Core::failureMessage(problem).trimmed();
    // The failure's own text is one sentence, the keeping another.
    if (!message.endsWith(u'.'))
        message += u'.';
    // A failure to keep the file is added to the message instead of replacing it, so the one
    // report still names the original damage.
    try {
        message += s_keptLeadIn + Core::DataFile::keepDamaged(path) + s_keptTail;
    } catch (const Core::CoreFailure& failure) {
        message += u' ' + failure.message();
    }
    // The failure is handed to the hook, not thrown, so the constructor can go on with the rules
    // it has.
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(message)));
}

} // namespace

// An empty previous means no earlier version is known; readTable then reads the settings directly,
// without an upgrade.
struct FileAssociations::Versions
{
    std::optional<Platform::Version> previous;
    Platform::Version current;
};

FileAssociations::FileAssociations()
    : m_table(std::make_shared<const Table>())
{ }

// Delegating to the default constructor first gives m_table an empty table, so rules() is never
// null, even when this constructor returns early.
FileAssociations::FileAssociations(const QString& path,
                                   const std::optional<Platform::Version>& previous,
                                   const Platform::Version& current)
    : FileAssociations()
{
    // Must come before storeSettings, which takes no path of its own.
    bindFile(path);
    if (!Core::DataFile::exists(path)) {
        (void)storeSettings(); // a failure has been reported; the table stays empty
        return;
    }
    if (!Core::DataFile::isRegularFile(path)) {
        // Never opened: a FIFO in its place would block the start.
        reportDamage(path, Core::CoreFailure(s_notAFileLeadIn + path + s_notAFileTail));
        return;
    }
    const Versions versions {previous, current};
    // Declared outside the try so that the rules read before a fault are still there for the
    // handler to install.
    Table table;
    try {
        Core::StructuredReader reader(path);
        try {
            readTable(reader, &versions, table);
            reader.close();
        } catch (const Core::ParseProblem&) {
            // Passed on as it is; the next handler would otherwise catch it too and wrap it in a
            // second problem.
            throw;
        } catch (const std::exception& failure) {
            // A blank line, an unknown settings mode or a differ's own settings that fail:
            // damage like any other, reported at its line, and start-up goes on.
            throw reader.problem(Core::failureMessage(failure));
        }
    } catch (const Core::ParseProblem& problem) {
        replace(std::make_shared<const Table>(std::move(table)));
        reportDamage(path, problem);
        return;
    }
    replace(std::make_shared<const Table>(std::move(table)));
}

FileAssociations::~FileAssociations() = default;

std::shared_ptr<FileAssociations> FileAssociations::instance()
{
    // The caller gets its own shared reference, so an object replaced by setInstance lives on
    // until its last user lets go.
    const std::lock_guard lock(s_staticMutex);
    return s_instance;
}

void FileAssociations::setInstance(std::shared_ptr<FileAssociations> associations)
{
    const std::lock_guard lock(s_staticMutex);
    s_instance = std::move(associations);
}

DifferChoice FileAssociations::chooseDiffer(const FileEntries& entries) const
{
    // Holds the table for the whole call: best is a plain pointer into it, and an edit on another
    // thread may drop the table from m_table meanwhile.
    const std::shared_ptr<const Table> table = rules();
    const DifferChoice* best = nullptr;
    qsizetype bestScore = 0;
    for (const auto& [rule, choice] : *table) {
        if (!rule.matches(entries))
            continue;
        const qsizetype score = rule.text().size();
        // With >=, a later rule wins a tie: matching texts of 5, 9 and 9 characters, in table
        // order, select the third rule.
        if (score >= bestScore) {
            best = choice.get();
            bestScore = score;
        }
    }
    if (best)
        return best->copy();

    std::shared_ptr<const DifferDescriptor> fallback;
    // Reached only when no rule matches. The first type that returns settings wins, so registry
    // order decides; a null result means the type declines.
    for (const auto& descriptor : DifferRegistry::allDiffers()) {
        if (descriptor->id() == DifferRegistry::FALLBACK_ID)
            continue;
        if (auto settings = descriptor->differ().isApplicable(entries))
            return DifferChoice(descriptor, std::move(settings));
    }
    // An id without a provider gives a placeholder, not null, so the result can be used unchecked.
    const auto textDiffer = DifferRegistry::findDiffer(DifferRegistry::FALLBACK_ID);
    if (auto settings = textDiffer->differ().isApplicable(entries))
        return DifferChoice(textDiffer, std::move(settings));
    return DifferChoice(DifferRegistry::builtInDefault(), nullptr);
}

std::shared_ptr<const FileAssociations::Table> FileAssociations::rules() const
{
    const std::lock_guard lock(m_mutex);
    return m_table;
}

bool FileAssociations::contains(const Rule& rule) const
{
    return rules()->count(rule) > 0;
}

void FileAssociations::replace(std::shared_ptr<const Table> table)
{
    const std::lock_guard lock(m_mutex);
    m_table = std::move(table);
}

bool FileAssociations::addRule(const Rule& rule, DifferChoice choice)
{
    {
        // The test and the swap share one lock, so two threads can't both add an equal rule or
        // lose each other's edit. The block ends the lock before the error box: m_mutex is not
        // recursive, and code running while the box is open may call rules().
        const std::lock_guard lock(m_mutex);
        if (!m_table->count(rule)) {
            // Copies the map but shares the choices, which are const; the cost grows with the
            // number of rules, not with their settings.
            auto table = std::make_shared<Table>(*m_table);
            table->emplace(rule, std::make_shared<const DifferChoice>(std::move(choice)));
            m_table = std::move(table);
            return true;
        }
    }
    showDuplicate(rule);
    return false;
}

bool FileAssociations::removeRule(const Rule& rule)
{
    const std::lock_guard lock(m_mutex);
    // Tested before copying, so a miss leaves the current table in place.
    if (!m_table->count(rule))
        return false;
    auto table = std::make_shared<Table>(*m_table);
    table->erase(rule);
    m_table = std::move(table);
    return true;
}

bool FileAssociations::setChoice(const Rule& rule, DifferChoice choice)
{
    const std::lock_guard lock(m_mutex);
    if (!m_table->count(rule))
        return false;
    auto table = std::make_shared<Table>(*m_table);
    (*table)[rule] = std::make_shared<const DifferChoice>(std::move(choice));
    m_table = std::move(table);
    return true;
}

FileAssociations::Rename FileAssociations::renameRule(const Rule& oldRule, const Rule& newRule)
{
    {
        // The answers are tested in order: an absent old rule is MISSING even when both arguments
        // are equal.
        const std::lock_guard lock(m_mutex);
        const auto old = m_table->find(oldRule);
        if (old == m_table->end())
            return Rename::MISSING;
        if (oldRule == newRule)
            return Rename::UNCHANGED;
        if (!m_table->count(newRule)) {
            auto table = std::make_shared<Table>(*m_table);
            // Taken from the current table, which stays unchanged until the swap; the same choice
            // object then moves to the new key without being copied.
            std::shared_ptr<const DifferChoice> choice = old->second;
            table->erase(oldRule);
            table->emplace(newRule, std::move(choice));
            m_table = std::move(table);
            return Rename::RENAMED;
        }
    }
    showDuplicate(newRule);
    return Rename::DUPLICATE;
}

void FileAssociations::showDuplicate(const Rule& rule)
{
    CompareMessages::showErrorBox(s_duplicateTitle,
                                  s_duplicateLeadIn + rule.text() + s_duplicateTail);
}

void FileAssociations::read(Core::StructuredReader& reader)
{
    Table table;
    struct Keep
    {
        FileAssociations& self;
        Table& table;
        // Runs on normal exit and on an exception alike. It is declared after the table, so it is
        // destroyed first and can still move the table out.
        ~Keep() { self.replace(std::make_shared<const Table>(std::move(table))); }
    } keep {*this, table};
    readTable(reader, nullptr, table);
}

void FileAssociations::readTable(Core::StructuredReader& reader, const Versions* versions,
                                 Table& table)
{
    reader.readStart(s_root);
    while (reader.nextIsStart()) {
        reader.readStart(s_rule);
        const QString text = reader.attribute(s_patternAttribute);
        const QString id = reader.attribute(s_differAttribute);
        const QString mode = reader.attribute(s_modeAttribute);
        std::shared_ptr<const DifferDescriptor> descriptor = DifferRegistry::findDiffer(id);
        std::unique_ptr<Core::SettingsInterface> settings;
        if (mode == s_customMode) {
            // Settings are upgraded only at start-up with a known previous version. The element is
            // recorded, the differ changes the recording, and readSettings then reads the replay
            // instead of the file.
            if (versions && versions->previous) {
                Core::ElementRecording recording;
                recording.recordElement(reader);
                descriptor->differ().upgradeSettings(recording, versions->previous,
                                                     versions->current);
                // The text names the replay's source: the pattern '*.txt' gives '*.txt
                // (settings)'.
                Core::StructuredReader replay = recording.replayElement(text + s_recordingSource);
                settings = descriptor->differ().readSettings(replay);
            } else {
                settings = descriptor->differ().readSettings(reader);
            }
        } else if (mode != s_defaultMode) {
            throw Core::Checks::badText(mode);
        }
        reader.readEnd(s_rule);
        // Entered only after the rule's end was read, so a rule that fails midway is left out.
        // When a pattern occurs twice, the later entry replaces the earlier.
        table.insert_or_assign(
            Rule::parseSettingText(text),
            std::make_shared<const DifferChoice>(std::move(descriptor), std::move(settings)));
    }
    reader.readEnd(s_root);
}

void FileAssociations::write(Core::StructuredWriter& writer)
{
    const std::shared_ptr<const Table> table = rules();
    writer.startElement(s_root);
    for (const auto& [rule, choice] : *table) {
        writer.startElement(s_rule);
        writer.setAttribute(s_patternAttribute, rule.text());
        writer.setAttribute(s_differAttribute, choice->descriptor().id());
        // The mode must agree with what follows: readTable calls readSettings only for custom and
        // expects the rule to end at once for default.
        writer.setAttribute(s_modeAttribute, choice->settings() ? s_customMode : s_defaultMode);
        if (choice->settings())
            choice->settings()->write(writer);
        writer.endElement(s_rule);
    }
    writer.endElement(s_root);
}

std::unique_ptr<Core::SettingsInterface> FileAssociations::copy() const
{
    throw Core::IllegalArgument(s_noCopy);
}

} // namespace Kelvane::Compare
