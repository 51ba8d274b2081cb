#include "datafolder.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

namespace Kelvane::Core {

namespace {

const QLatin1String s_dataFolderName(".kelvane");
const QLatin1String s_bundlesFolderName("bundles");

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

} // namespace Kelvane::Core
