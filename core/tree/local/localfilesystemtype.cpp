/*
 * Answers for local paths by asking POSIX calls directly: what an item is, what a file holds, what
 * a folder lists. A path text goes through systemPath and is then encoded to the bytes of a system
 * name, while the empty text, the root above the drives, is answered separately. stat is the gate
 * for content: its entry decides whether a stream may be offered, and its time goes along. listing
 * makes its own checks and gives empty lists where stat would throw. Nothing is kept between
 * calls.
 */
#include "localfilesystemtype.h"

#include "localfilecontent.h"
#include "localfilesystemsettings.h"
#include "localoperations.h"

#include <core/services/plugin/corebundleactivator.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemerrors.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/localfiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Tree {

const QString LocalFileSystemType::ID = QStringLiteral("local");
const QString LocalFileSystemType::NAME = QStringLiteral("Local disk");

namespace {

const QLatin1String s_settingsFileName("localfilesystem.settings");
const QLatin1String s_statFailed(" (");
const QLatin1String s_close(")");

constexpr QChar s_bar = u'|';

// Milliseconds since the epoch, with the rest of the nanoseconds cut off: 2 s and 345678901 ns
// give 2000 + 345 = 2345.
qint64 modificationTime(const struct stat& info)
{
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// The path the system is given: a drive alone is its root folder.
QString systemPath(const QString& innerText)
{
    // "C:" becomes "C:/", while "/tmp" passes unchanged.
    if (innerText.size() == 2 && innerText[1] == u':')
        return innerText + u'/';
    return innerText;
}

// The path with its links resolved, or a null string when that fails, as for a missing part or a
// circle of links. realpath allocates the buffer itself here, so it must go back through free once
// its text is copied.
QString realPath(const QString& path)
{
    char* resolved = ::realpath(Core::LocalFiles::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString text = Core::LocalFiles::decodeName(QByteArray(resolved));
    std::free(resolved);
    return text;
}

// Whether the folder, reached through links, is one of the folders above it in its own
// path: listing it would start the same walk again, without end.
bool leadsBackUp(const QString& path)
{
    const QString lexical = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString real = realPath(lexical);
    // Equal texts mean that no link lies on the way, which spares the climb below with its
    // realpath for each level.
    if (real.isEmpty() || real == lexical)
        return false;
    QString ancestor = lexical;
    // With /a/b/up linking to /a, real is /a; the climb tries /a/b, then /a, which matches. Each
    // ancestor is resolved before it is compared, since it may itself be reached through a link.
    // The climb ends at /, whose parent is / again.
    for (;;) {
        const QString up = QFileInfo(ancestor).path();
        if (up == ancestor)
            return false;
        ancestor = up;
        if (realPath(ancestor) == real)
            return true;
    }
}

} // namespace

LocalFileSystemType::LocalFileSystemType()
    : FileSystemType(NAME, ID)
{ }

LocalFileSystemType::~LocalFileSystemType() = default;

QString LocalFileSystemType::settingsFile() const
{
    return Core::CoreBundleActivator::coreFolder() + u'/' + s_settingsFileName;
}

std::unique_ptr<Core::SettingsInterface> LocalFileSystemType::createSettings() const
{
    return std::make_unique<LocalFileSystemSettings>();
}

std::shared_ptr<Core::FileEntry> LocalFileSystemType::stat(const QString& innerText,
                                                           Core::ProgressMonitor& /*monitor*/)
{
    if (innerText.isEmpty())
        return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, true, true, -1,
                                                 false);
    const QString path = systemPath(innerText);
    const QByteArray encoded = Core::LocalFiles::encodeName(path);
    auto failure = [&path](int error) {
        return Core::FileSystemErrors::failureAt(
            path + s_statFailed + QString::fromLocal8Bit(std::strerror(error)) + s_close);
    };
    struct stat info
    {
    };
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    // errno is saved at once, before building the message can change it.
    if (::lstat(encoded.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, false, false,
                                                     -1, false);
        throw failure(error);
    }
    Core::FileEntry::Attributes attributes;
    if (S_ISLNK(info.st_mode)) {
        attributes |= Core::FileEntry::Attribute::LINK;
        // Kept now because the next call puts the target's data in info; a broken link reports its
        // own time.
        const qint64 linkTime = modificationTime(info);
        if (::stat(encoded.constData(), &info) != 0) {
            const int error = errno;
            // A link that leads nowhere (or only to more links) is an item of its folder
            // that can be deleted or renamed, but never read: a special item. Changing it
            // needs write access to the folder, which a link's own mode never tells.
            if (error != ENOENT && error != ENOTDIR && error != ELOOP)
                throw failure(error);
            const QByteArray folder = Core::LocalFiles::encodeName(QFileInfo(path).path());
            return Core::FileEntry::special(linkTime, ::access(folder.constData(), W_OK) == 0,
                                            true);
        }
    }
    // access follows links, so for a linked item this tells about the target, as do time, kind and
    // size from here on.
    const bool writable = ::access(encoded.constData(), W_OK) == 0;
    if (S_ISREG(info.st_mode))
        return std::make_shared<Core::FileEntry>(modificationTime(info), false, true,
                                                 qint64(info.st_size), writable, attributes);
    if (S_ISDIR(info.st_mode))
        return std::make_shared<Core::FileEntry>(modificationTime(info), true, true, -1, writable,
                                                 attributes);
    return std::make_shared<Core::FileEntry>(modificationTime(info), false, true, -1, writable,
                                             attributes | Core::FileEntry::Attribute::SPECIAL);
}

std::shared_ptr<Core::StreamEntry> LocalFileSystemType::content(const QString& innerText,
                                                                Core::ProgressMonitor& monitor)
{
    const std::shared_ptr<Core::FileEntry> entry = stat(innerText, monitor);
    if (entry->isFolder())
        throw Core::FileSystemErrors::notAFile(Core::ItemPath::topLevel(ID, innerText));
    if (entry->isSpecial())
        throw Core::FileSystemErrors::notRegular(Core::ItemPath::topLevel(ID, innerText));
    // A missing file passes both tests above and goes on with time 0.
    return std::make_shared<LocalFileContent>(systemPath(innerText),
                                              entry->exists() ? entry->time() : 0);
}

std::shared_ptr<Core::FolderContents>
LocalFileSystemType::listing(const QString& innerText, Core::ProgressMonitor& /*monitor*/)
{
    QStringList folders;
    QStringList files;
    folders.reserve(10);
    files.reserve(10);
    if (innerText.isEmpty()) {
        for (const QFileInfo& drive : QDir::drives())
            folders.append(drive.path());
        return std::make_shared<Core::FolderContents>(0, folders, files);
    }
    const QString path = systemPath(innerText);
    const QByteArray encoded = Core::LocalFiles::encodeName(path);
    struct stat info
    {
    };
    const qint64 time = ::stat(encoded.constData(), &info) == 0 ? modificationTime(info) : 0;
    // info starts zeroed, so after a failed stat its mode is no folder and a missing path ends
    // here with time 0. The climb through the ancestors runs for folders only.
    if (!S_ISDIR(info.st_mode) || leadsBackUp(path))
        return std::make_shared<Core::FolderContents>(time, folders, files);

    // O_DIRECTORY makes the open fail if the path has stopped being a folder since the stat.
    const int folder = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return std::make_shared<Core::FolderContents>(time, folders, files);
    // On success the stream takes over the descriptor and closedir closes both; on failure the
    // descriptor must still be closed by hand.
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return std::make_shared<Core::FolderContents>(time, folders, files);
    }
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Only what can be listed is a folder: a FIFO, a device, a link that leads nowhere
        // or in a circle is an item of its own, which its entry marks as special.
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems report no type, and a link's type says nothing of its target, so these
        // two cases cost a further call. It takes the name relative to the open folder and follows
        // links: a link to a folder goes among the folders, a broken one fails here and goes among
        // the files.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target
            {
            };
            isFolder = ::fstatat(folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        (isFolder ? folders : files).append(Core::LocalFiles::decodeName(QByteArray(name)));
    }
    ::closedir(entries);
    return std::make_shared<Core::FolderContents>(time, std::move(folders), std::move(files));
}

bool LocalFileSystemType::canList() const
{
    return true;
}

bool LocalFileSystemType::canBrowse() const
{
    return true;
}

Core::ItemPath LocalFileSystemType::resolvePath(const QString& text)
{
    const qsizetype bar = text.indexOf(s_bar);
    // "a|b" is a local file name unless a file system with the id "a" is registered. Without the
    // test for -1, left would return the whole text, and a plain "local" could be taken for an
    // item path.
    if (bar >= 0 && Core::FileSystemDescriptor::isRegistered(text.left(bar)))
        return Core::ItemPath(text);
    return localItemPath(text);
}

Core::ItemPath LocalFileSystemType::localItemPath(const QString& localPath)
{
    return Core::ItemPath::topLevel(ID, localPath);
}

void LocalFileSystemType::deleteRecursively(const QString& path)
{
    Core::LocalFiles::deleteTree(path);
}

void LocalFileSystemType::declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list)
{
    list.push_back(std::make_unique<LocalDeleteOperation>(*this));
    list.push_back(std::make_unique<LocalCreateFolderOperation>(*this));
    list.push_back(std::make_unique<LocalCreateFileOperation>(*this));
    list.push_back(std::make_unique<LocalRenameOperation>(*this));
    list.push_back(std::make_unique<LocalWriteOperation>(*this));
}

} // namespace Kelvane::Tree
