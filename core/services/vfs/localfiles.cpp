#include "localfiles.h"

#include <core/services/util/failures.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_notDeleted(": the item could not be deleted (");
const QLatin1String s_notListed(": the folder could not be read (");
const QLatin1String s_close(")");
const QLatin1String s_dot(".");
const QLatin1String s_dotDot("..");

[[noreturn]] void fail(const QString& path, QLatin1String what, int error)
{
    throw CoreFailure(path + what + QString::fromLocal8Bit(std::strerror(error)) + s_close);
}

// Deletes the entries of the open folder `folder` (named `path` for messages), depth first,
// working on descriptors relative to their folder so that a folder swapped for a link
// during the walk is never entered. Takes ownership of `folder`.
void deleteEntries(int folder, const QString& path)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        const int error = errno;
        ::close(folder);
        fail(path, s_notListed, error);
    }
    struct Closer
    {
        DIR* dir;
        ~Closer() { ::closedir(dir); }
    } closer {listing};

    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0)
                fail(path, s_notListed, errno);
            return;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString childPath = path + u'/' + QFile::decodeName(name);
        struct stat info
        {
        };
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            fail(childPath, s_notDeleted, errno);
        }
        if (S_ISDIR(info.st_mode)) {
            const int child
                = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                fail(childPath, s_notListed, errno);
            deleteEntries(child, childPath);
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
                fail(childPath, s_notDeleted, errno);
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            fail(childPath, s_notDeleted, errno);
        }
    }
}

} // namespace

void LocalFiles::deleteTree(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(encoded.constData(), &info) != 0) {
        if (errno == ENOENT)
            return;
        fail(path, s_notDeleted, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
            fail(path, s_notDeleted, errno);
        return;
    }
    const int folder = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        fail(path, s_notListed, errno);
    deleteEntries(folder, path);
    if (::rmdir(encoded.constData()) != 0 && errno != ENOENT)
        fail(path, s_notDeleted, errno);
}

bool LocalFiles::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == s_dot || name == s_dotDot)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u'\0')
            return false;
    }
    return true;
}

} // namespace Kelvane::Core
