/*
 * Turns bundle contributions into file-system descriptors and finds them again by id. The
 * functions that read or set the list share one list object, reached through registry(). Both
 * all() and load() hand it the contributions of the extension point with fromElement as the maker,
 * and find and isRegistered search what all() returns. Without a core bundle context there is
 * nothing to read, so the list is answered as it stands.
 */
#include "filesystemdescriptor.h"

#include "filesystemtype.h"

#include <core/services/failures/failures.h>
#include <core/services/plugin/contributionlist.h>
#include <core/services/plugin/corebundleactivator.h>

#include <platform/bundlecontext.h>
#include <platform/contribution.h>
#include <platform/extensionregistry.h>

namespace Kelvane::Core {

const QString FileSystemDescriptor::EXTENSION_POINT = QStringLiteral("kelvane.core.fileSystems");
const QString FileSystemDescriptor::ELEMENT = QStringLiteral("fileSystem");
const QString FileSystemDescriptor::NAME_ATTRIBUTE = QStringLiteral("name");
const QString FileSystemDescriptor::ICON_ATTRIBUTE = QStringLiteral("icon");

namespace {

const QLatin1String s_badElementLeadIn("A file-system contribution has the element '");
// Spells out the value of ELEMENT, so the two must change together.
const QLatin1String s_badElementTail("' instead of 'fileSystem'.");
const QLatin1String s_notMadeLeadIn("The file system could not be made: bundle '");
const QLatin1String s_notMadeId("', id '");
const QLatin1String s_notMadeName("', name '");
const QLatin1String s_notMadeClass("', class '");
const QLatin1String s_notMadeTail("': ");
const QLatin1String s_mismatchLeadIn("The file system made for the contribution '");
const QLatin1String s_mismatchTail("' has another name or id than it declares.");
const QLatin1String s_unknownLeadIn("No file system has the id '");
const QLatin1String s_close("'");

using List = QList<std::shared_ptr<const FileSystemDescriptor>>;

// A local static is built on the first call, and C++ lets one thread build it while others wait.
ContributionList<FileSystemDescriptor>& registry()
{
    static ContributionList<FileSystemDescriptor> instance(QStringLiteral("file system"));
    return instance;
}

} // namespace

FileSystemDescriptor::FileSystemDescriptor(const QString& name, const QString& id,
                                           const QString& icon,
                                           std::shared_ptr<FileSystemType> fileSystem)
    : m_name(name)
    , m_id(id)
    , m_icon(icon)
    , m_fileSystem(std::move(fileSystem))
{ }

FileSystemDescriptor::~FileSystemDescriptor() = default;

QList<std::shared_ptr<const FileSystemDescriptor>> FileSystemDescriptor::all()
{
    const Platform::BundleContext* context = CoreBundleActivator::bundleContext();
    if (!context)
        return registry().current();
    // The registry read is passed as a function, not as a finished list, so the list object
    // decides when to run it. load() instead reads the contributions on every call.
    return registry().all(
        [context] { return context->extensionRegistry().contributions(EXTENSION_POINT); },
        fromElement);
}

QList<std::shared_ptr<const FileSystemDescriptor>> FileSystemDescriptor::load()
{
    const Platform::BundleContext* context = CoreBundleActivator::bundleContext();
    if (!context)
        return registry().current();
    return loadFrom(context->extensionRegistry().contributions(EXTENSION_POINT), fromElement);
}

QList<std::shared_ptr<const FileSystemDescriptor>>
FileSystemDescriptor::loadFrom(const QList<Platform::Contribution>& contributions,
                               const Maker& make)
{
    return registry().loadFrom(contributions, make);
}

std::shared_ptr<const FileSystemDescriptor>
FileSystemDescriptor::fromElement(const Platform::Contribution& extension)
{
    if (extension.elementName() != ELEMENT)
        throw IllegalArgument(s_badElementLeadIn + extension.elementName() + s_badElementTail);
    const QString name = extension.attribute(NAME_ATTRIBUTE);
    const QString id = extension.id();
    const QString icon = extension.contributorName() + u'/' + extension.attribute(ICON_ATTRIBUTE);
    const QString className = extension.className();

    std::shared_ptr<FileSystemType> fileSystem;
    const Platform::BundleContext* context = CoreBundleActivator::bundleContext();
    // Stays empty when there is no context or creation yields null without throwing; the message
    // below then ends after the class name.
    QString reason;
    // A standard exception is caught only to keep its text. The throw below then covers all three
    // cases, no context, a null result and an exception, and adds the bundle, id, name and class.
    try {
        if (context)
            fileSystem = context->createExecutableExtension<FileSystemType>(extension);
    } catch (const std::exception& failure) {
        reason = failureMessage(failure);
    }
    if (!fileSystem)
        throw IllegalArgument(s_notMadeLeadIn + extension.contributorName() + s_notMadeId + id
                              + s_notMadeName + name + s_notMadeClass + className + s_notMadeTail
                              + reason);
    // Lookups compare the declared id, so the type must report the same one. With "local" declared
    // and "Local" reported, the comparison differs by case and the contribution is refused.
    if (fileSystem->name() != name || fileSystem->id() != id)
        throw UncheckedFailure(s_mismatchLeadIn + id + s_mismatchTail);
    return std::make_shared<const FileSystemDescriptor>(name, id, icon, std::move(fileSystem));
}

std::shared_ptr<const FileSystemDescriptor> FileSystemDescriptor::find(const QString& id)
{
    // The scan follows list order, so the first of two equal ids wins. The returned pointer shares
    // ownership and stays valid after the list is replaced.
    for (const auto& descriptor : all()) {
        if (descriptor->m_id == id)
            return descriptor;
    }
    // Throwing instead of returning null lets FileResolver::fileSystemFor dereference the result
    // directly.
    throw CoreFailure(s_unknownLeadIn + id + s_close);
}

bool FileSystemDescriptor::isRegistered(const QString& id)
{
    for (const auto& descriptor : all()) {
        if (descriptor->m_id == id)
            return true;
    }
    return false;
}

void FileSystemDescriptor::replaceAll(const List& descriptors, bool loadAgain)
{
    // The flag is inverted on the way: the default loadAgain of false reaches replace as true.
    registry().replace(descriptors, !loadAgain);
}

std::shared_ptr<FileSystemType> FileSystemDescriptor::fileSystem() const
{
    // Each call shares the same instance, which lives on while a caller holds it, even after the
    // descriptor is gone.
    return m_fileSystem;
}

QString FileSystemDescriptor::icon() const
{
    return m_icon;
}

QString FileSystemDescriptor::name() const
{
    return m_name;
}

QString FileSystemDescriptor::id() const
{
    return m_id;
}

} // namespace Kelvane::Core
