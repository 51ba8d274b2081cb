/*
 * Changes items of the local disk: deletes, creates, renames and opens them for writing. accepts
 * tells whether an entry suits an operation, by the target kind fixed at construction; execute
 * does not repeat that test, but it does refuse the root and, where a name is given, one that is
 * not plain. Paths are put together as text, encoded for the system calls, and made absolute for
 * messages and results. Creating treats an item already there as success, whereas renaming treats
 * it as a failure.
 */
#include "localoperations.h"

#include "localfilesystemtype.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/localfiles.h>
#include <core/services/vfs/operationsignature.h>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::Tree {

const QString LocalDeleteOperation::RESULT_KEY = QStringLiteral("deleted");

namespace {

const QLatin1String s_deleted("Deleted ");
const QLatin1String s_missing(": the item does not exist.");
const QLatin1String s_notCreated(": the item could not be created (");
const QLatin1String s_notRenamedLeadIn(": the item could not be renamed to '");
const QLatin1String s_notRenamedMiddle("' (");
const QLatin1String s_targetExists("an item of that name exists");
const QLatin1String s_noRoot("The root of the local file system can't be changed.");
const QLatin1String s_close(")");
const QLatin1String s_notWritable(
    ": the file can't be written: its name is not UTF-8, which the atomic writer needs.");

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The local path an operation works on; the root (the list of drives) is no item.
QString itemPath(const QString& innerText)
{
    if (innerText.isEmpty())
        throw Core::IllegalArgument(s_noRoot);
    return innerText;
}

// The name argument, refused unless it names an item directly in the folder.
QString plainName(const QVariantHash& arguments)
{
    // A missing argument reads as an empty string and meets the same check.
    const QString name = arguments.value(Core::OperationSignature::NAME_KEY).toString();
    if (!Core::LocalFiles::isPlainName(name))
        throw Core::Checks::badText(name);
    return name;
}

// Avoids a doubled slash: "/" and "tmp" give "/tmp", "/home" and "a" give "/home/a".
QString childPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// lstat does not follow links, so a broken link counts as an item: it can be deleted, and a rename
// finds its name taken.
bool exists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(Core::LocalFiles::encodeName(path).constData(), &info) == 0;
}

} // namespace

LocalOperation::LocalOperation(const Core::OperationSignature& signature,
                               LocalFileSystemType& owner, Target target)
    : FileOperation(signature, owner)
    , m_target(target)
{ }

bool LocalOperation::accepts(const Core::FileEntry& entry) const
{
    // The root's entry is not writable, so no operation here accepts it. A broken link in a
    // writable folder passes this test and suits ANY_ITEM only.
    if (!entry.exists() || !entry.isWritable())
        return false;
    switch (m_target) {
    case Target::ANY_ITEM:
        return true;
    case Target::FOLDER:
        return entry.isFolder();
    case Target::FILE:
        // A special item is never written: the new bytes would replace a device or a pipe.
        return entry.isFile();
    }
    // Reached only by a value outside the enum; with no default label, the compiler can warn when
    // an enumerator is added without a case.
    throw Core::Checks::unhandledValueNamed(QString::number(static_cast<int>(m_target)),
                                            QStringLiteral("LocalOperation::Target"));
}

LocalDeleteOperation::LocalDeleteOperation(LocalFileSystemType& owner)
    : LocalOperation(Core::OperationSignature::DELETE, owner, Target::ANY_ITEM)
{ }

void LocalDeleteOperation::execute(const QString& innerText, const QVariantHash& /*arguments*/,
                                   QVariantHash& results)
{
    const QString path = itemPath(innerText);
    if (!exists(path))
        throw Core::CoreFailure(absolute(path) + s_missing);
    Core::LocalFiles::deleteTree(path);
    results.insert(RESULT_KEY, QString(s_deleted + absolute(path)));
}

LocalCreateFolderOperation::LocalCreateFolderOperation(LocalFileSystemType& owner)
    : LocalOperation(Core::OperationSignature::CREATE_CHILD, owner, Target::FOLDER)
{ }

void LocalCreateFolderOperation::execute(const QString& innerText, const QVariantHash& arguments,
                                         QVariantHash& /*results*/)
{
    const QString target = childPath(itemPath(innerText), plainName(arguments));
    // EEXIST counts as done, whatever kind of item holds the name. The umask cuts down the mode:
    // with 022, 0777 becomes 0755.
    if (::mkdir(Core::LocalFiles::encodeName(target).constData(), 0777) == 0 || errno == EEXIST)
        return;
    throw Core::CoreFailure(absolute(target) + s_notCreated + systemError(errno) + s_close);
}

LocalCreateFileOperation::LocalCreateFileOperation(LocalFileSystemType& owner)
    : LocalOperation(Core::OperationSignature::CREATE_FILE, owner, Target::FOLDER)
{ }

void LocalCreateFileOperation::execute(const QString& innerText, const QVariantHash& arguments,
                                       QVariantHash& /*results*/)
{
    const QString target = childPath(itemPath(innerText), plainName(arguments));
    // O_EXCL makes check and creation one step: an existing item, even a broken link, gives EEXIST
    // and its bytes stay untouched. Only the file's existence is wanted, so the descriptor is
    // closed at once.
    const int fd = ::open(Core::LocalFiles::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST)
        return;
    throw Core::CoreFailure(absolute(target) + s_notCreated + systemError(errno) + s_close);
}

LocalRenameOperation::LocalRenameOperation(LocalFileSystemType& owner)
    : LocalOperation(Core::OperationSignature::RENAME, owner, Target::ANY_ITEM)
{ }

void LocalRenameOperation::execute(const QString& innerText, const QVariantHash& arguments,
                                   QVariantHash& /*results*/)
{
    const QString path = itemPath(innerText);
    const QString name = plainName(arguments);
    const Core::ItemPath item = LocalFileSystemType::localItemPath(path);
    const auto parent = item.parent();
    // An empty last segment of the parent means that the item sits directly under the root, so
    // there is no folder to rename it in.
    if (!parent || parent->lastSegment().isEmpty())
        throw Core::IllegalArgument(s_noRoot);
    // Needed before the system call, which would find the item itself under the new name and fail
    // with EEXIST.
    if (item.name() == name)
        return;
    const QString target = childPath(parent->lastSegment(), name);
    const QByteArray from = Core::LocalFiles::encodeName(path);
    const QByteArray to = Core::LocalFiles::encodeName(target);
    // Never replaces an item of the new name, also when another process makes one at the
    // same moment; systems without that guarantee are checked first.
    int result
        = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // EINVAL tells that the file system does not support the flag, ENOSYS that the kernel lacks
    // the call. Other errors, EEXIST among them, are final.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        if (exists(target)) {
            // result is still nonzero here, so setting errno sends this case through the common
            // failure below, with the same reason as a refusal by the system.
            errno = EEXIST;
        } else {
            result = ::rename(from.constData(), to.constData());
        }
    }
    if (result == 0)
        return;
    // Worked out before the message is put together, as that may change errno.
    const QString reason = errno == EEXIST ? QString(s_targetExists) : systemError(errno);
    throw Core::CoreFailure(absolute(path) + s_notRenamedLeadIn + name + s_notRenamedMiddle + reason
                            + s_close);
}

LocalWriteOperation::LocalWriteOperation(LocalFileSystemType& owner)
    : LocalOperation(Core::OperationSignature::OPEN_OUTPUT, owner, Target::FILE)
{ }

void LocalWriteOperation::execute(const QString& innerText, const QVariantHash& /*arguments*/,
                                  QVariantHash& results)
{
    const QString path = itemPath(innerText);
    // The atomic writer names its files in Qt's UTF-8: a name in another encoding would be
    // written as another file.
    if (Core::LocalFiles::encodeName(path) != QFile::encodeName(path))
        throw Core::CoreFailure(absolute(path) + s_notWritable);
    // The declared type matters: QVariant keeps the exact type it is given, so the value is stored
    // as a shared pointer to QIODevice, not to the derived class.
    std::shared_ptr<QIODevice> output = std::make_shared<Core::AtomicFileOutput>(path);
    results.insert(Core::OperationSignature::OUTPUT_KEY, QVariant::fromValue(output));
}

} // namespace Kelvane::Tree
