/*
 * Opens comparisons and gives differ types their default behaviour. An opening first checks that
 * the inputs exist, at once or on a worker thread, then builds a ComparisonInput with the panel
 * class, passes it to the installed part opener and finally to the recent list step. Entries that
 * were already read skip the file system check and travel with the input. The two installed hooks
 * are shared by all differ types and guarded by one mutex. createPanel is a separate path that
 * checks the inputs again and runs the panel factory.
 */
#include "differ.h"

#include "comparemessages.h"
#include "comparisoninput.h"
#include "differchoice.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/shownpaths.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThreadPool>

#include <mutex>

namespace Kelvane::Compare {

namespace {

const QLatin1String s_localId("local");
const QLatin1String s_badInputTitle("Cannot open the comparison");
const QLatin1String s_badInputLeadIn("The input '");
const QLatin1String s_badInputMiddle("' cannot be compared:\n");
const QLatin1String s_badInputMissing("' cannot be compared: it does not exist.");
const QLatin1String s_noOpener("No window can show comparisons.");
const QLatin1String s_noFactoryLeadIn(
    "A comparison panel is made from (ComparisonHost, FileItem list, DifferChoice), but '");
const QLatin1String s_noFactoryTail("' offers no such factory.");

std::mutex s_hookMutex;
DifferType::PartOpener s_opener; // guarded by s_hookMutex
DifferType::RecentListStep s_recentStep; // guarded by s_hookMutex

// Looks at the first path type only. One input from elsewhere makes the answer false, so a mixed
// pair is checked on the worker as a whole.
bool allOnLocalDisk(const FileItems& inputs)
{
    for (const Core::FileItem& input : inputs) {
        if (input.path().typeAt(0) != s_localId)
            return false;
    }
    return true;
}

void showInputProblem(const QString& problem)
{
    CompareMessages::showErrorBox(s_badInputTitle, problem);
}

/// Hands the comparison of the inputs to the part opener and records them in the recent
/// list; `read`: the entries the opening read, handed on to the panel's first load.
void openInput(const DifferType& type, const FileItems& inputs,
               const std::shared_ptr<DifferChoice>& choice, FileEntries read)
{
    DifferType::PartOpener opener;
    DifferType::RecentListStep recentStep;
    {
        // The hooks are copied under the lock and called after it is released. A hook may
        // therefore call setPartOpener or setRecentListStep without deadlocking, and a slow opener
        // blocks nobody else.
        const std::lock_guard lock(s_hookMutex);
        opener = s_opener;
        recentStep = s_recentStep;
    }
    // The panel class first: a type that cannot show these inputs refuses them in words the
    // user sees, before anything is remembered of a comparison that never opened.
    std::shared_ptr<ComparisonInput> input;
    // panelClassFor throws for a number of inputs the type can't show; that is an answer for the
    // user, so it goes to the error box and not to the problem hook.
    try {
        input
            = std::make_shared<ComparisonInput>(inputs, choice->copy(), type.panelClassFor(inputs));
        input->setReadEntries(std::move(read));
    } catch (const std::exception& refused) {
        showInputProblem(Core::failureMessage(refused));
        return;
    }
    // The order matters: an opener that is missing or throws skips the recent step, so only
    // comparisons that opened are recorded. The recent step itself is optional.
    try {
        if (!opener)
            throw Core::CoreFailure(s_noOpener);
        opener(input);
        if (recentStep)
            recentStep(inputs);
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
}

} // namespace

Differ::~Differ() = default;

DifferType::DifferType() = default;

DifferType::~DifferType() = default;

Core::SettingsInterface& DifferType::settings()
{
    // The qualified name is needed; a plain settings() would call this override again without end.
    return PluginType::settings();
}

std::unique_ptr<Core::SettingsInterface> DifferType::readSettings(Core::StructuredReader& reader)
{
    return readSettingsCopy(reader);
}

void DifferType::versionChanged(const std::optional<Platform::Version>& previous,
                                const Platform::Version& current)
{
    upgradeSettingsFile(previous, current);
}

// Leaves the recorded settings as they are; a type whose stored format changed overrides this.
void DifferType::upgradeSettings(Core::ElementRecording& /*recording*/,
                                 const std::optional<Platform::Version>& /*previous*/,
                                 const Platform::Version& /*current*/)
{ }

// Routes the base class's protected step to the public upgradeSettings, which takes the recording
// first and not last.
void DifferType::migrateSettings(const std::optional<Platform::Version>& previousVersion,
                                 const Platform::Version& currentVersion,
                                 Core::ElementRecording& recording)
{
    upgradeSettings(recording, previousVersion, currentVersion);
}

QWidget* DifferType::createPanel(ComparisonHost& host, const FileItems& inputs,
                                 const DifferChoice& choice)
{
    if (!validateInputs(inputs))
        return nullptr;
    const PanelClass panelClass = panelClassFor(inputs);
    if (!panelClass.create)
        throw Core::IllegalArgument(s_noFactoryLeadIn + panelClass.name + s_noFactoryTail);
    // A throwing factory ends in the same null as refused inputs, so the caller has one failure
    // value to test.
    try {
        return panelClass.create(host, inputs, choice);
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
        return nullptr;
    }
}

void DifferType::openComparisonPart(const FileItems& inputs, const DifferChoice& choice)
{
    if (inputs.isEmpty())
        throw Core::Checks::badNullArgument();
    // Copied because the caller's choice may be gone when the worker finishes. It is shared
    // because DifferChoice is move-only, while the lambdas below copy what they capture.
    auto ownChoice = std::make_shared<DifferChoice>(choice.copy());
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to return to, so the check then runs in
    // place even for remote inputs.
    if (allOnLocalDisk(inputs) || !application) {
        if (validateInputs(inputs))
            openChecked(inputs, ownChoice);
        return;
    }
    // A remote file system may answer slowly: check on a worker and open when it is done.
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    // The worker only checks and shows nothing. It captures the inputs by value, but this as a
    // plain pointer: the differ type must live until the queued step has run.
    QThreadPool::globalInstance()->start([this, inputs, ownChoice, application] {
        std::optional<QString> problem;
        try {
            // inputProblem turns a CoreFailure into text itself; any other exception is caught
            // below and becomes the problem text, so that none leaves the worker.
            problem = inputProblem(inputs);
        } catch (...) {
            problem = Core::failureText(std::current_exception());
        }
        // Queued with the application as context, the step runs on the application's thread, where
        // cursor, error box and opening belong.
        QMetaObject::invokeMethod(
            application,
            [this, inputs, ownChoice, problem] {
                // Override cursors form a stack, so this undoes exactly the one set before the
                // worker started. It comes first so that the error box and the opening don't run
                // under the busy cursor.
                if (qGuiApp)
                    QGuiApplication::restoreOverrideCursor();
                if (problem) {
                    showInputProblem(*problem);
                    return;
                }
                // The caller of openComparisonPart returned long ago and Qt's event loop must not
                // see exceptions, so the problem hook is the last stop.
                try {
                    openChecked(inputs, ownChoice);
                } catch (...) {
                    Core::ProblemHook::report(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    });
}

void DifferType::openChecked(const FileItems& inputs, const std::shared_ptr<DifferChoice>& choice)
{
    // The check keeps no entries, so an empty list is handed on.
    openInput(*this, inputs, choice, {});
}

std::unique_ptr<Core::SettingsInterface> DifferType::isApplicable(const FileEntries& entries)
{
    // Missing entries are refused first because canCompare relies on every entry being present. An
    // empty list passes this loop and is left to canCompare.
    for (const auto& entry : entries) {
        if (!entry || !entry->exists())
            return nullptr;
    }
    if (!canCompare(entries))
        return nullptr;
    return settings().copy();
}

bool DifferType::offeredInMenus() const
{
    return false;
}

std::optional<QString> Differ::refusal(const FileEntries& /*entries*/)
{
    return std::nullopt;
}

void Differ::openComparisonOfEntries(const FileEntries& entries, const DifferChoice& choice)
{
    openComparisonPart(Core::FileEntry::toFileItems(entries), choice);
}

void DifferType::openComparisonOfEntries(const FileEntries& entries, const DifferChoice& choice)
{
    if (entries.isEmpty())
        throw Core::Checks::badNullArgument();
    const FileItems inputs = Core::FileEntry::toFileItems(entries);
    // The index pairs each entry with its item: entries[1] missing names the path of inputs[1].
    // The first missing entry ends the opening with one box.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i] || !entries[i]->exists()) {
            showInputProblem(s_badInputLeadIn + Core::ShownPaths::innerPath(inputs[i].path())
                             + s_badInputMissing);
            return;
        }
    }
    // The panel's first load takes the entries along instead of asking for them again.
    openInput(*this, inputs, std::make_shared<DifferChoice>(choice.copy()), entries);
}

std::optional<QString> DifferType::inputProblem(const FileItems& inputs)
{
    // Stops at the first failure: with the second of three inputs missing, the third is never
    // asked. Exceptions other than CoreFailure pass to the caller.
    for (const Core::FileItem& input : inputs) {
        // The path as the user knows it (the input list's form), named once.
        const QString shown = Core::ShownPaths::innerPath(input.path());
        try {
            if (!input.entry()->exists())
                return s_badInputLeadIn + shown + s_badInputMissing;
        } catch (const Core::CoreFailure& failure) {
            return s_badInputLeadIn + shown + s_badInputMiddle + failure.message();
        }
    }
    return std::nullopt;
}

bool DifferType::validateInputs(const FileItems& inputs)
{
    const std::optional<QString> problem = inputProblem(inputs);
    if (problem)
        showInputProblem(*problem);
    return !problem;
}

// An empty function removes the opener, and later openings then report that no window can show
// comparisons. An opening that has already copied the old one still uses it.
void DifferType::setPartOpener(PartOpener opener)
{
    const std::lock_guard lock(s_hookMutex);
    s_opener = std::move(opener);
}

void DifferType::setRecentListStep(RecentListStep step)
{
    const std::lock_guard lock(s_hookMutex);
    s_recentStep = std::move(step);
}

} // namespace Kelvane::Compare
