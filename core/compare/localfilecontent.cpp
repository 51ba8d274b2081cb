/*
 * Reads and saves a file on disk by its path, turning failures into Core::CoreFailure messages
 * that name the file. Only the path is kept, so each call looks at the disk afresh, and the size
 * from length() may no longer hold once openInput() opens the file. The device from openInput()
 * belongs to the caller and stays usable after this object is gone.
 */
#include "localfilecontent.h"

#include <core/services/util/failures.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Kelvane::Compare {

namespace {

// `lead` must end with the opening quote, since the closing one is added here: "Could not open '"
// with a.txt gives "Could not open 'a.txt': " and then the reason.
Core::CoreFailure fileFailure(const QString& lead, const QString& path, const QString& reason)
{
    return Core::CoreFailure(lead + QDir::toNativeSeparators(path) + QStringLiteral("': ")
                             + reason);
}

} // namespace

LocalFileContent::LocalFileContent(const QString& path)
    : m_path(path)
{ }

LocalFileContent::~LocalFileContent() = default;

QString LocalFileContent::displayName() const
{
    return QDir::toNativeSeparators(m_path);
}

qint64 LocalFileContent::length() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        throw fileFailure(QStringLiteral("Could not read '"), m_path,
                          QStringLiteral("the file does not exist."));
    // A folder also passes exists(), so it needs its own test.
    if (info.isDir())
        throw fileFailure(QStringLiteral("Could not read '"), m_path,
                          QStringLiteral("it is a folder, not a file."));
    return info.size();
}

std::unique_ptr<QIODevice> LocalFileContent::openInput() const
{
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly))
        throw fileFailure(QStringLiteral("Could not open '"), m_path, file->errorString());
    return file;
}

void LocalFileContent::replaceContent(const std::function<void(QIODevice&)>& write)
{
    // The temporary file replaces the old one only on commit; every early exit (including
    // a failure thrown by `write`) leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileFailure(QStringLiteral("Could not save '"), m_path, file.errorString());
    write(file);
    if (file.error() != QFileDevice::NoError) {
        // Taken before cancelWriting(), which sets an error of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw fileFailure(QStringLiteral("Could not save '"), m_path, reason);
    }
    if (!file.commit())
        throw fileFailure(QStringLiteral("Could not save '"), m_path, file.errorString());
}

} // namespace Kelvane::Compare
