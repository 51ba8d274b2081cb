#include "tempfolder.h"

#include "localfiles.h"
#include "tempfile.h"

#include <core/services/util/failures.h>
#include <core/services/util/problemhook.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace Kelvane::Core {

namespace {

const QLatin1String s_runPrefix("run-");
const QLatin1String s_lockSuffix(".lock");
const QLatin1String s_notCreated("The temporary folder could not be created: ");
const QLatin1String s_attemptsLeadIn("The temporary folder took ");
const QLatin1String s_attemptsTail(" attempts to create.");
const QLatin1String s_fileNotCreated(": the temporary file could not be created (");
const QLatin1String s_close(")");

constexpr int s_attempts = 100;
constexpr int s_nameAttempts = 100;

// A lock whose holder is alive is never taken, however old it is; a lock left by a
// process that ended is free.
std::unique_ptr<QLockFile> lockFor(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(folder + s_lockSuffix);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

TempFolder::TempFolder(const QString& parentPath)
    : m_parent(QDir::cleanPath(QFileInfo(parentPath).absoluteFilePath()))
{
    int attempts = 0;
    bool created = false;
    while (!created && attempts < s_attempts) {
        ++attempts;
        QDir().mkpath(m_parent);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        created = QFileInfo(m_parent).isDir() && claimFolder();
    }
    if (attempts > 1 || !created) {
        const QString line = s_attemptsLeadIn + QString::number(attempts) + s_attemptsTail;
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    if (!created) {
        // The files of this folder then fail one by one, each naming its path.
        if (m_folder.isEmpty())
            m_folder = m_parent + u'/' + s_runPrefix
                + QString::number(QCoreApplication::applicationPid());
        ProblemHook::report(std::make_exception_ptr(CoreFailure(s_notCreated + m_folder)));
        return;
    }
    sweep();
}

TempFolder::~TempFolder()
{
    if (!m_lock)
        return;
    try {
        LocalFiles::deleteTree(m_folder);
    } catch (const CoreFailure&) {
        // Left for the next start, which deletes it once this lock is free.
    }
    // When the parent folder went first (a test's home folder removed before the process's
    // last objects), there is no lock file left to remove, and unlocking would only
    // complain; the lock ends with the process.
    if (!QFileInfo::exists(m_folder + s_lockSuffix))
        (void)m_lock.release();
}

bool TempFolder::claimFolder()
{
    // The lock is taken before the folder exists, so that another process's sweep never
    // sees the folder without its lock.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int i = 0; i < s_nameAttempts; ++i) {
        const QString candidate = m_parent + u'/' + s_runPrefix + pid + u'-'
            + QString::number(QRandomGenerator::global()->generate(), 36);
        auto lock = lockFor(candidate);
        if (!lock->tryLock(0))
            continue;
        // The bytes of the user's items pass through here: for the user alone.
        if (QDir().mkdir(candidate, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            m_folder = candidate;
            m_lock = std::move(lock);
            return true;
        }
        if (!QFileInfo::exists(candidate)) {
            m_folder = candidate;
            return false;
        }
    }
    return false;
}

void TempFolder::sweep()
{
    const QDir parent(m_parent);
    QSet<QString> bases;
    const QStringList names
        = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(s_runPrefix))
            continue;
        bases.insert(name.endsWith(s_lockSuffix) ? name.chopped(s_lockSuffix.size()) : name);
    }
    for (const QString& base : std::as_const(bases)) {
        const QString folder = parent.filePath(base);
        if (folder == m_folder)
            continue;
        auto lock = lockFor(folder);
        if (!lock->tryLock(0))
            continue;
        try {
            LocalFiles::deleteTree(folder);
        } catch (const CoreFailure&) {
            ProblemHook::report(std::current_exception());
        }
        lock->unlock();
    }
}

std::shared_ptr<TempFile> TempFolder::newTempFile()
{
    const std::lock_guard lock(m_mutex);
    for (;;) {
        const QString path = m_folder + u'/' + QString::number(m_counter++);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return std::make_shared<TempFile>(path);
        }
        if (errno != EEXIST)
            throw CoreFailure(path + s_fileNotCreated + QString::fromLocal8Bit(std::strerror(errno))
                              + s_close);
    }
}

} // namespace Kelvane::Core
