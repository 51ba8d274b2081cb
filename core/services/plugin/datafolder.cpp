/*
 * Settles where the user's data lives and makes or checks folders there. The path functions build
 * on one fixed base, while the three folder functions take a path from the caller and share no
 * state. They answer differently: makeFolder gives yes or no, makeOwnFolder a reason text, and
 * secureFolder throws for a foreign owner but only reports an open mode.
 */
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_dataFolderName(".kelvane");
const QLatin1String s_bundlesFolderName("bundles");
// The pieces from here on are joined around a path, a user id, a mode or a system error, so their
// spaces, quotes and brackets must still fit when a text changes.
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

const QLatin1String s_notFolderReason("it is not a folder");
const QLatin1String s_linkReason(
    "it is a link, and Kelvane keeps its data only in folders of its own below the data "
    "folder: put a folder of your own in its place");
const QLatin1String s_foreignReasonLeadIn("it belongs to another user (user id ");
const QLatin1String s_foreignReasonTrailer(
    "), and Kelvane keeps its data only in folders of your own: remove or rename it");
const QLatin1String s_notMadeLeadIn("it could not be made (");
const QLatin1String s_notOpenedLeadIn("it could not be opened (");
const QLatin1String s_reasonTrailer(")");

// Keeps the permission, set-id and sticky bits and drops the file type that st_mode also carries:
// 040755 becomes 0755.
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
    // isDir follows links, so a link that leads to a folder answers true here, while makeOwnFolder
    // refuses one.
    return QFileInfo(path).isDir();
}

QString DataFolder::makeOwnFolder(const QString& path, std::optional<uint> owner)
{
    const QByteArray encoded = QFile::encodeName(path);
    // An existing entry of any kind makes mkdir fail; what is there decides below.
    const int madeError = ::mkdir(encoded.constData(), S_IRWXU) == 0 ? 0 : errno;
    // O_NOFOLLOW makes the open fail when the last part of the path is a link, and O_DIRECTORY
    // when it is no folder. The owner is then asked of this descriptor, not of the path, so the
    // folder judged is the one opened even if the path is swapped meanwhile.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat entry = {};
        // lstat looks at a link itself, not at its target. When it finds nothing, the error kept
        // from mkdir is the one told, as it says why no folder came to be.
        if (::lstat(encoded.constData(), &entry) != 0)
            return s_notMadeLeadIn + QString::fromLocal8Bit(std::strerror(madeError))
                + s_reasonTrailer;
        if (S_ISLNK(entry.st_mode))
            return s_linkReason;
        if (!S_ISDIR(entry.st_mode))
            return s_notFolderReason;
        return s_notOpenedLeadIn + QString::fromLocal8Bit(std::strerror(openError))
            + s_reasonTrailer;
    }
    struct stat status = {};
    const bool known = ::fstat(fd, &status) == 0;
    // Taken before close, which may change errno; it means something only when fstat failed.
    const int statError = errno;
    ::close(fd);
    if (!known)
        return s_notOpenedLeadIn + QString::fromLocal8Bit(std::strerror(statError))
            + s_reasonTrailer;
    const uid_t expected = owner ? static_cast<uid_t>(*owner) : ::getuid();
    if (status.st_uid != expected)
        return s_foreignReasonLeadIn + QString::number(status.st_uid) + s_foreignReasonTrailer;
    return {};
}

void DataFolder::secureFolder(const QString& path, std::optional<uint> owner)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status = {};
    // A stat that fails for any reason, not just a missing entry, ends the check without a report.
    if (::stat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    const uid_t expected = owner ? static_cast<uid_t>(*owner) : ::getuid();
    if (status.st_uid != expected)
        throw CoreFailure(s_foreignLeadIn + path + s_foreignMiddle + QString::number(status.st_uid)
                          + s_foreignTrailer);
    // Only the group and other bits count: 0700 & 077 is 0 and returns, while 0750 leaves 050 and
    // goes on to be tightened.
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
