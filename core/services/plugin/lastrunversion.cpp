#include "lastrunversion.h"

#include "datafolder.h"

#include "versionattribute.h"
#include <core/services/failures/problemhook.h>
#include <core/services/text/datafile.h>
#include <core/services/text/structuredreader.h>

#include <exception>

namespace Kelvane::Core {

namespace {

const QLatin1String s_versionFileName("version.txt");
const QLatin1String s_versionElement("lastRun");
// The file holds one short line; anything longer is not ours.
constexpr qint64 s_versionFileLimit = qint64(4) * 1024;

} // namespace

LastRunVersion::LastRunVersion()
    : LastRunVersion(versionFile())
{ }

LastRunVersion::LastRunVersion(const QString& versionFile)
    : m_previousVersion(Platform::Version())
{
    if (!DataFile::exists(versionFile))
        return;
    try {
        StructuredReader reader(versionFile, s_versionFileLimit);
        const Platform::Version version = VersionAttribute::readVersion(reader, s_versionElement);
        reader.readEnd(s_versionElement);
        reader.close();
        m_previousVersion = version;
    } catch (const std::exception&) {
        // A damaged version file must not keep the program from starting: it is shown to
        // the user, and the file is written afresh with the running version later on.
        m_previousVersion.reset();
        ProblemHook::report(std::current_exception());
    }
}

QString LastRunVersion::versionFile()
{
    return DataFolder::path() + u'/' + s_versionFileName;
}

} // namespace Kelvane::Core
