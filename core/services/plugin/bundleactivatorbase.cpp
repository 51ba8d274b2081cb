/*
 * Makes the folder in which a bundle keeps its data and keeps a process-wide registry of
 * activators by symbolic name. start makes the folder and remembers its path; bundleFolder returns
 * that path when a started activator is registered, and otherwise makes the folder itself by the
 * same steps. The registry holds plain pointers that it does not own: the named constructor enters
 * an activator and the destructor takes it out.
 */
#include "bundleactivatorbase.h"

#include "datafolder.h"

#include <core/services/failures/failures.h>

#include <platform/bundle.h>
#include <platform/bundlecontext.h>

#include <QDir>

#include <map>
#include <mutex>

namespace Kelvane::Core {

namespace {

const QLatin1String s_folderLeadIn("Cannot make the folder '");
const QLatin1String s_dataFolderTrailer("' for the program's data: it is not a folder.");
const QLatin1String s_bundlesFolderMiddle("' for the bundles' data: ");
const QLatin1String s_bundleFolderLeadIn("Cannot make the bundle's own folder '");
const QLatin1String s_bundleFolderMiddle("': ");
const QLatin1String s_sentenceEnd(".");

std::mutex s_registryLock;

// The registered activators by symbolic name; guarded by s_registryLock. Never destroyed,
// so that an activator that a module drops late at exit still finds it.
std::map<QString, BundleActivatorBase*>& registry()
{
    static auto* const s_registry = new std::map<QString, BundleActivatorBase*>();
    return *s_registry;
}

void makeFolder(const QString& path, QLatin1String leadIn, QLatin1String trailer)
{
    if (!DataFolder::makeFolder(path))
        throw CoreFailure(leadIn + QDir(path).absolutePath() + trailer);
}

/// A folder below the data folder: the user's own folder, never a link to another place.
void makeOwnFolder(const QString& path, QLatin1String leadIn, QLatin1String middle)
{
    const QString refusal = DataFolder::makeOwnFolder(path);
    // An empty refusal means success; any other text is the reason and ends the message, as in
    // "Cannot make the bundle's own folder '/data/x': reason."
    if (!refusal.isEmpty())
        throw CoreFailure(leadIn + QDir(path).absolutePath() + middle + refusal + s_sentenceEnd);
}

} // namespace

BundleActivatorBase::BundleActivatorBase() = default;

BundleActivatorBase::BundleActivatorBase(const QString& symbolicName)
    : m_registeredName(symbolicName)
{
    const std::lock_guard lock(s_registryLock);
    registry()[symbolicName] = this;
}

BundleActivatorBase::~BundleActivatorBase()
{
    // An activator built by the default constructor has no name and was never entered in the
    // registry.
    if (m_registeredName.isEmpty())
        return;
    const std::lock_guard lock(s_registryLock);
    auto& activators = registry();
    // The entry may belong to a later activator with the same name. If A and then B register as
    // "x", destroying A must leave B's entry in place.
    if (const auto found = activators.find(m_registeredName);
        found != activators.end() && found->second == this)
        activators.erase(found);
}

BundleActivatorBase* BundleActivatorBase::registered(const QString& symbolicName)
{
    const std::lock_guard lock(s_registryLock);
    const auto& activators = registry();
    const auto found = activators.find(symbolicName);
    return found == activators.end() ? nullptr : found->second;
}

QString BundleActivatorBase::bundleFolder(const QString& symbolicName)
{
    if (const BundleActivatorBase* activator = registered(symbolicName)) {
        const QString folder = activator->dataFolder();
        // A registered activator that has not started yet has an empty folder, so the call goes on
        // to make the folder below.
        if (!folder.isEmpty())
            return folder;
    }
    return makeBundleFolder(DataFolder::path(), symbolicName);
}

QString BundleActivatorBase::dataFolder() const
{
    return m_dataFolder;
}

void BundleActivatorBase::start(Platform::BundleContext& context)
{
    // When making the folder throws, m_dataFolder keeps its earlier value, which is empty on a
    // first start, so bundleFolder does not hand out a folder that failed.
    m_dataFolder = makeBundleFolder(DataFolder::path(), context.bundle().symbolicName());
}

void BundleActivatorBase::stop(Platform::BundleContext& /*context*/) { }

QString BundleActivatorBase::makeBundleFolder(const QString& dataFolder,
                                              const QString& symbolicName)
{
    // The order matters: each folder must exist before the one inside it is made, and the data
    // folder is secured before anything is created below it.
    makeFolder(dataFolder, s_folderLeadIn, s_dataFolderTrailer);
    DataFolder::secureFolder(dataFolder);
    const QString bundlesFolder = dataFolder + u'/' + DataFolder::bundlesFolderName();
    makeOwnFolder(bundlesFolder, s_folderLeadIn, s_bundlesFolderMiddle);
    const QString bundleFolder = bundlesFolder + u'/' + symbolicName;
    makeOwnFolder(bundleFolder, s_bundleFolderLeadIn, s_bundleFolderMiddle);
    return QDir(bundleFolder).absolutePath();
}

} // namespace Kelvane::Core
