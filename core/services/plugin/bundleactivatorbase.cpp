#include "bundleactivatorbase.h"

#include "datafolder.h"

#include <core/services/failures/failures.h>

#include <platform/bundle.h>
#include <platform/bundlecontext.h>

#include <QDir>

namespace Kelvane::Core {

namespace {

const QLatin1String s_folderLeadIn("Cannot make the folder '");
const QLatin1String s_dataFolderTrailer("' for the program's data: it is not a folder.");
const QLatin1String s_bundlesFolderTrailer("' for the bundles' data: it is not a folder.");
const QLatin1String s_bundleFolderLeadIn("Cannot make the bundle's own folder '");
const QLatin1String s_bundleFolderTrailer("': it is not a folder.");

void makeFolder(const QString& path, QLatin1String leadIn, QLatin1String trailer)
{
    if (!DataFolder::makeFolder(path))
        throw CoreFailure(leadIn + QDir(path).absolutePath() + trailer);
}

} // namespace

BundleActivatorBase::BundleActivatorBase() = default;

BundleActivatorBase::~BundleActivatorBase() = default;

QString BundleActivatorBase::dataFolder() const
{
    return m_dataFolder;
}

void BundleActivatorBase::start(Platform::BundleContext& context)
{
    m_dataFolder = makeBundleFolder(DataFolder::path(), context.bundle().symbolicName());
}

void BundleActivatorBase::stop(Platform::BundleContext& /*context*/) { }

QString BundleActivatorBase::makeBundleFolder(const QString& dataFolder,
                                              const QString& symbolicName)
{
    makeFolder(dataFolder, s_folderLeadIn, s_dataFolderTrailer);
    DataFolder::secureFolder(dataFolder);
    const QString bundlesFolder = dataFolder + u'/' + DataFolder::bundlesFolderName();
    makeFolder(bundlesFolder, s_folderLeadIn, s_bundlesFolderTrailer);
    const QString bundleFolder = bundlesFolder + u'/' + symbolicName;
    makeFolder(bundleFolder, s_bundleFolderLeadIn, s_bundleFolderTrailer);
    return QDir(bundleFolder).absolutePath();
}

} // namespace Kelvane::Core
