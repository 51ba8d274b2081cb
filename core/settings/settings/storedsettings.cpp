#include "storedsettings.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include <sys/stat.h>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_loadUnbound("Cannot load settings: no settings file is bound.");
const QLatin1String s_storeUnbound("Cannot store settings: no settings file is bound.");
const QLatin1String s_notAFileLeadIn("Cannot load settings: no settings file at '");
const QLatin1String s_close("'");

const QLatin1String s_damagedLeadIn("The settings file '");
const QLatin1String s_damagedMiddle("' is damaged (");
const QLatin1String s_damagedKept(").\nIt is kept as it was in '");
const QLatin1String s_damagedKeptEnd(
    "'.\nThe settings read before the fault stay, the others start from their defaults, and "
    "the file is written anew when the settings are next saved.");
const QLatin1String s_damagedNotKept(").\nIt is not written over, because it could not be kept "
                                     "aside: ");

/// A regular file as it was when it was kept aside; keeping it by a second name changes
/// neither its inode nor its time of change, so the same damaged file is known again.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, long long, long long>;

std::optional<FileIdentity> regularFileIdentity(const QString& file)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(file).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity(status.st_dev, status.st_ino, status.st_size,
                        static_cast<long long>(status.st_mtim.tv_sec),
                        static_cast<long long>(status.st_mtim.tv_nsec));
}

/// The damaged files kept aside (and said) during this run. Several settings objects read
/// the same file (the core settings have readers at start and on the preference page):
/// the user hears of one damaged file once, not once per reader.
struct KeptFiles
{
    std::mutex mutex;
    std::set<FileIdentity> identities;
};

KeptFiles& keptFiles()
{
    static KeptFiles s_kept;
    return s_kept;
}

void throwIfMissing(const QString& file)
{
    // A folder is no settings file; anything else at the path (a link, also to a folder, a
    // FIFO) is a damaged one, which the reader refuses to open.
    const QFileInfo info(file);
    if (!Core::DataFile::exists(file) || (info.isDir() && !info.isSymLink()))
        throw Core::IllegalArgument(s_notAFileLeadIn + file + s_close);
}

} // namespace

StoredSettings::StoredSettings() = default;

StoredSettings::~StoredSettings() = default;

void StoredSettings::bindFile(const QString& file)
{
    m_file = file;
    m_damaged = false;
}

bool StoredSettings::isBound() const
{
    return !m_file.isEmpty();
}

void StoredSettings::loadSettings()
{
    try {
        loadSettingsStrictly();
    } catch (const Core::ParseProblem& problem) {
        // A damaged file never stops the program: what was read before the fault stays.
        keepDamagedFile(problem);
    }
}

void StoredSettings::keepDamagedFile(const Core::ParseProblem& problem)
{
    const std::optional<FileIdentity> identity = regularFileIdentity(m_file);
    if (!identity) {
        // A link, FIFO or device is moved aside only when a store needs its place.
        Core::ProblemHook::report(std::make_exception_ptr(problem));
        return;
    }
    // The file is kept aside at once, so that the one message can say where; the next
    // store then writes over the path without keeping or saying anything more.
    KeptFiles& kept = keptFiles();
    const std::lock_guard lock(kept.mutex);
    if (kept.identities.count(*identity) != 0) {
        m_damaged = false; // kept and said already, by another reader of this run
        return;
    }
    QString keptPath;
    try {
        keptPath = Core::DataFile::keepDamaged(m_file);
    } catch (const Core::CoreFailure& failure) {
        // Still damaged: the next store tries once more and is refused when it can't.
        Core::ProblemHook::report(std::make_exception_ptr(
            Core::CoreFailure(s_damagedLeadIn + m_file + s_damagedMiddle + problem.message()
                              + s_damagedNotKept + failure.message())));
        return;
    }
    kept.identities.insert(*identity);
    m_damaged = false;
    Core::ProblemHook::report(std::make_exception_ptr(
        Core::CoreFailure(s_damagedLeadIn + m_file + s_damagedMiddle + problem.message()
                          + s_damagedKept + keptPath + s_damagedKeptEnd)));
}

void StoredSettings::loadSettingsStrictly()
{
    if (!isBound())
        throw Core::IllegalArgument(s_loadUnbound);
    throwIfMissing(m_file);
    // Until the whole file has been read, it counts as damaged.
    m_damaged = true;
    Core::StructuredReader reader(m_file);
    try {
        read(reader);
        reader.close();
    } catch (const Core::IllegalArgument& failure) {
        // The reader's failure for a blank line has no position: give it the file and
        // line, so that a damaged file is reported like any other.
        throw reader.problem(Core::failureMessage(failure));
    }
    m_damaged = false;
}

bool StoredSettings::storeSettings()
{
    if (!isBound())
        throw Core::IllegalArgument(s_storeUnbound);
    if (m_damaged) {
        if (!Core::DataFile::setDamagedAside(m_file))
            return false;
        m_damaged = false;
    }
    try {
        Core::StructuredWriter writer(m_file);
        write(writer);
        writer.close();
        return true;
    } catch (const Core::ParseProblem&) {
        Core::ProblemHook::report(std::current_exception());
        return false;
    }
}

} // namespace Kelvane::Settings
