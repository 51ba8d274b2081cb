#include "localfolderreader.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/localfiles.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    QString linkTarget;
    QString specialKind;
    bool file = false;
};

/// What a special item is, as far as two of them can be told apart without opening them.
QString specialKindOf(const struct stat& info)
{
    const auto device = [&info](const char* kind) {
        return QStringLiteral("%1 %2:%3")
            .arg(QLatin1String(kind))
            .arg(quint64(major(info.st_rdev)))
            .arg(quint64(minor(info.st_rdev)));
    };
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(info.st_mode))
        return device("character device");
    if (S_ISBLK(info.st_mode))
        return device("block device");
    return QString();
}

/// The target text of the link of that name; null when it cannot be read.
QString linkTargetAt(int folder, const char* name, qint64 size)
{
    QByteArray target(std::max<qint64>(size, 0) + 1, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
        if (length < 0)
            return QString();
        if (length < target.size())
            return Core::LocalFiles::decodeName(target.left(length));
        // The link grew since it was asked about: try again with room to spare.
        target.resize(target.size() * 2);
    }
    return QString();
}

/// The entry of one name in the open folder, as the local file system makes it; null when
/// the name cannot be asked. A link's target text goes to `linkTarget`, what a special item
/// is to `specialKind`.
std::shared_ptr<Core::FileEntry> entryAt(int folder, const char* name, QString& linkTarget,
                                         QString& specialKind)
{
    struct stat info
    {
    };
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    Core::FileEntry::Attributes attributes;
    if (S_ISLNK(info.st_mode)) {
        attributes |= Core::FileEntry::Attribute::LINK;
        linkTarget = linkTargetAt(folder, name, qint64(info.st_size));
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
        return std::make_shared<Core::FileEntry>(modificationTime(info), false, true,
                                                 qint64(info.st_size), writable, attributes);
    }
    if (S_ISDIR(info.st_mode))
        return std::make_shared<Core::FileEntry>(modificationTime(info), true, true, -1, writable,
                                                 attributes);
    specialKind = specialKindOf(info);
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
    // Grown in blocks: a vector would move every child at each growth of a large folder.
    std::deque<Child> children;
    errno = 0;
    while (const dirent* next = ::readdir(stream)) {
        const char* name = next->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        Child child;
        child.name = Core::LocalFiles::decodeName(
            QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
        child.entry = entryAt(folder, name, child.linkTarget, child.specialKind);
        // The pairing groups by the entry's folder flag; an entry that could not be asked
        // is asked again on its own, and is a folder only when it looks like one.
        child.file = child.entry ? !child.entry->isFolder() : next->d_type != DT_DIR;
        children.push_back(std::move(child));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0) {
        throw Core::CoreFailure(QStringLiteral("Could not read the folder '%1' (%2).")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(readError))));
    }
    // Folders first, then everything else, each by code units: a FIFO or a dangling link
    // listed among the folders would break the name order of the group it is paired in.
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        if (a.file != b.file)
            return !a.file;
        return a.name < b.name;
    });
    QStringList folders;
    QStringList files;
    LocalFolder result;
    result.entries.reserve(children.size());
    result.linkTargets.reserve(children.size());
    result.specialKinds.reserve(children.size());
    for (Child& child : children) {
        (child.file ? files : folders).append(child.name);
        result.entries.push_back(std::move(child.entry));
        result.linkTargets.push_back(std::move(child.linkTarget));
        result.specialKinds.push_back(std::move(child.specialKind));
    }
    result.listing
        = std::make_shared<Core::FolderContents>(time, std::move(folders), std::move(files));
    return result;
}

} // namespace Kelvane::Folder::Internal
