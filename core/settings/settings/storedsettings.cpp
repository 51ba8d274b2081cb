#include "storedsettings.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QFileInfo>

#include <exception>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_loadUnbound("Cannot load settings: no settings file is bound.");
const QLatin1String s_storeUnbound("Cannot store settings: no settings file is bound.");
const QLatin1String s_notAFileLeadIn("Cannot load settings: no settings file at '");
const QLatin1String s_close("'");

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
