#include "datafolder.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_dataFolderName(".kelvane");
const QLatin1String s_bundlesFolderName("bundles");
const QLatin1String s_foreignLeadIn("The data folder '");
const QLatin1String s_foreignMiddle("' belongs to another user (user id ");
const QLatin1String s_foreignTrailer(
    "). Kelvane keeps its settings only in a folder of your own: remove or rename that "
    "folder, or run Kelvane as its owner.");
const QLatin1String s_tightenedLeadIn("The data folder '");
const QLatin1String s_tightenedMiddle("' was open to other users (mode ");
const QLatin1String s_tightenedTrailer("); it is now for you alone (mode 700).");
const QLatin1String s_cannotTightenMiddle("' is open to other users (mode ");
const QLatin1String s_cannotTightenTrailer(") and could not be made private: ");

constexpr mode_t s_permissionBits = 07777;
constexpr mode_t s_othersBits = S_IRWXG | S_IRWXO;

QString octal(mode_t mode)
{
    return QString::number(mode & s_permissionBits, 8);
}

} // namespace

QString DataFolder::path()
{
    // Fixed once, as the rest of the program keeps paths under it.
    static const QString s_path
        = QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(s_dataFolderName));
    return s_path;
}

QString DataFolder::bundlesFolder()
{
    return path() + u'/' + s_bundlesFolderName;
}

QString DataFolder::bundlesFolderName()
{
    return s_bundlesFolderName;
}

bool DataFolder::makeFolder(const QString& path)
{
    // mkdir leaves an existing folder (or file) alone and fails; the test below decides.
    QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(path).isDir();
}

void DataFolder::secureFolder(const QString& path, std::optional<uint> owner)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    const uid_t expected = owner ? static_cast<uid_t>(*owner) : ::getuid();
    if (status.st_uid != expected)
        throw CoreFailure(s_foreignLeadIn + path + s_foreignMiddle + QString::number(status.st_uid)
                          + s_foreignTrailer);
    if ((status.st_mode & s_othersBits) == 0)
        return;
    const QString before = octal(status.st_mode);
    if (::chmod(encoded.constData(), S_IRWXU) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ProblemHook::report(
            std::make_exception_ptr(CoreFailure(s_tightenedLeadIn + path + s_cannotTightenMiddle
                                                + before + s_cannotTightenTrailer + reason)));
        return;
    }
    ProblemHook::report(std::make_exception_ptr(
        CoreFailure(s_tightenedLeadIn + path + s_tightenedMiddle + before + s_tightenedTrailer)));
}

} // namespace Kelvane::Core
