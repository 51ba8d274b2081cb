#include "localfolderreader.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/localfiles.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Folder::Internal {

namespace {

qint64 modificationTime(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

/// Write access by the mode bits; what the comparison shows, never what it relies on.
bool writableByMode(const struct stat& info)
{
    static const uid_t user = ::geteuid();
    if (user == 0)
        return true;
    if (info.st_uid == user)
        return (info.st_mode & S_IWUSR) != 0;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

struct Child
{
    QString name;
    std::shared_ptr<Core::FileEntry> entry;
    bool file = false;
};

/// The entry of one name in the open folder, as the local file system makes it; null when
/// the name cannot be asked.
std::shared_ptr<Core::FileEntry> entryAt(int folder, const char* name, bool& regular)
{
    struct stat info
    {
    };
    regular = false;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    Core::FileEntry::Attributes attributes;
    if (S_ISLNK(info.st_mode)) {
        attributes |= Core::FileEntry::Attribute::LINK;
        const qint64 linkTime = modificationTime(info);
        const bool writable = writableByMode(info);
        if (::fstatat(folder, name, &info, 0) != 0) {
            const int error = errno;
            if (error != ENOENT && error != ENOTDIR && error != ELOOP)
                return nullptr;
            return Core::FileEntry::special(linkTime, writable, true);
        }
    }
    const bool writable = writableByMode(info);
    if (S_ISREG(info.st_mode)) {
        regular = true;
        return std::make_shared<Core::FileEntry>(modificationTime(info), false, true,
                                                 qint64(info.st_size), writable, attributes);
    }
    if (S_ISDIR(info.st_mode))
        return std::make_shared<Core::FileEntry>(modificationTime(info), true, true, -1, writable,
                                                 attributes);
    return std::make_shared<Core::FileEntry>(modificationTime(info), false, true, -1, writable,
                                             attributes | Core::FileEntry::Attribute::SPECIAL);
}

} // namespace

LocalFolder readLocalFolder(const QString& path)
{
    const QByteArray encoded = Core::LocalFiles::encodeName(path);
    const int folder = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        throw Core::CoreFailure(QStringLiteral("Could not read the folder '%1' (%2).")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat own
    {
    };
    const qint64 time = ::fstat(folder, &own) == 0 ? modificationTime(own) : 0;
    DIR* stream = ::fdopendir(folder);
    if (!stream) {
        const int error = errno;
        ::close(folder);
        throw Core::CoreFailure(QStringLiteral("Could not read the folder '%1' (%2).")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    std::vector<Child> children;
    errno = 0;
    while (const dirent* next = ::readdir(stream)) {
        const char* name = next->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        Child child;
        child.name = Core::LocalFiles::decodeName(QByteArray(name));
        child.entry = entryAt(folder, name, child.file);
        if (!child.entry && next->d_type == DT_REG)
            child.file = true;
        children.push_back(std::move(child));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0) {
        throw Core::CoreFailure(QStringLiteral("Could not read the folder '%1' (%2).")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(readError))));
    }
    // Folders (and whatever is not a regular file) first, then files, each by code units:
    // the order of the local file system's listing.
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        if (a.file != b.file)
            return !a.file;
        return a.name < b.name;
    });
    QStringList folders;
    QStringList files;
    LocalFolder result;
    result.entries.reserve(children.size());
    for (Child& child : children) {
        (child.file ? files : folders).append(child.name);
        result.entries.push_back(std::move(child.entry));
    }
    result.listing
        = std::make_shared<Core::FolderContents>(time, std::move(folders), std::move(files));
    return result;
}

} // namespace Kelvane::Folder::Internal
