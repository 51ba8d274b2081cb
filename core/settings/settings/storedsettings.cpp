#include "storedsettings.h"

#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/util/failures.h>
#include <core/services/util/problemhook.h>

#include <QFileInfo>

#include <exception>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_loadUnbound("Cannot load settings: no settings file is bound.");
const QLatin1String s_storeUnbound("Cannot store settings: no settings file is bound.");
const QLatin1String s_notAFileLeadIn("Cannot load settings: no settings file at '");
const QLatin1String s_close("'");
const QLatin1String s_keptLeadIn("The settings file '");
const QLatin1String s_keptMiddle(
    "' could not be read in full, so it is written anew; the file as it was is kept as '");
const QLatin1String s_notKeptLeadIn("The settings file '");
const QLatin1String s_notKeptMiddle(
    "' could not be read in full and is not written over, because it could not be kept "
    "aside: ");

void throwIfMissing(const QString& file)
{
    // A folder is no settings file; anything else at the path (a link, a FIFO) is a damaged
    // one, which the reader refuses to open.
    if (!Core::DataFile::exists(file) || QFileInfo(file).isDir())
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
    } catch (const Core::ParseProblem&) {
        // A damaged file never stops the program: what was read before the fault stays,
        // and the file is kept aside before the next store writes over it.
        Core::ProblemHook::report(std::current_exception());
    }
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
    if (m_damaged && !keepDamagedFile())
        return false;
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

bool StoredSettings::keepDamagedFile()
{
    if (!Core::DataFile::exists(m_file)) {
        // Gone meanwhile: there is nothing left to lose.
        m_damaged = false;
        return true;
    }
    try {
        const QString kept = Core::DataFile::keepDamaged(m_file);
        m_damaged = false;
        Core::ProblemHook::report(std::make_exception_ptr(
            Core::CoreFailure(s_keptLeadIn + m_file + s_keptMiddle + kept + s_close)));
        return true;
    } catch (const Core::CoreFailure& failure) {
        // Writing now would lose what the file holds beyond what was read.
        Core::ProblemHook::report(std::make_exception_ptr(
            Core::CoreFailure(s_notKeptLeadIn + m_file + s_notKeptMiddle + failure.message())));
        return false;
    }
}

} // namespace Kelvane::Settings
