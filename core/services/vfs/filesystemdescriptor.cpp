#include "filesystemdescriptor.h"

#include "filesystemtype.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>

#include <platform/bundlecontext.h>
#include <platform/contribution.h>
#include <platform/extensionregistry.h>

#include <QSet>

#include <mutex>

namespace Kelvane::Core {

const QString FileSystemDescriptor::EXTENSION_POINT = QStringLiteral("kelvane.core.fileSystems");
const QString FileSystemDescriptor::ELEMENT = QStringLiteral("fileSystem");
const QString FileSystemDescriptor::NAME_ATTRIBUTE = QStringLiteral("name");
const QString FileSystemDescriptor::ICON_ATTRIBUTE = QStringLiteral("icon");

namespace {

const QLatin1String s_badElementLeadIn("A file-system contribution has the element '");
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
const QLatin1String s_leftOutLeadIn("The file system '");
const QLatin1String s_leftOutBundle("' of the bundle '");
const QLatin1String s_leftOutTail("' is left out: ");

using List = QList<std::shared_ptr<const FileSystemDescriptor>>;

struct Registry
{
    std::mutex mutex;
    List descriptors; // guarded by mutex
    bool loaded = false; // guarded by mutex
    QSet<QString> reported; // guarded by mutex: contributions already reported as broken
    // Held while a list is made, so that it is made once however many threads ask.
    std::mutex loading;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Set while this thread makes the list: a type that looks file systems up while it is
// being made sees the list as it was, instead of waiting for itself.
thread_local bool t_loading = false;

List current()
{
    const std::lock_guard lock(registry().mutex);
    return registry().descriptors;
}

// Shows a broken contribution once per process, however often the list is made again.
void reportOnce(const Platform::Contribution& contribution, std::exception_ptr failure)
{
    const QString key = contribution.contributorName() + u'\n' + contribution.id() + u'\n'
        + contribution.className();
    {
        const std::lock_guard lock(registry().mutex);
        if (registry().reported.contains(key))
            return;
        registry().reported.insert(key);
    }
    ProblemHook::report(std::make_exception_ptr(
        CoreFailure(s_leftOutLeadIn + contribution.id() + s_leftOutBundle
                    + contribution.contributorName() + s_leftOutTail + failureText(failure))));
}

// Makes and keeps the list; the caller holds the registry's loading lock.
List makeList(const QList<Platform::Contribution>& contributions,
              const FileSystemDescriptor::Maker& make)
{
    t_loading = true;
    struct Reset
    {
        ~Reset() { t_loading = false; }
    } reset;
    List descriptors;
    for (const Platform::Contribution& contribution : contributions) {
        try {
            descriptors.append(make(contribution));
        } catch (...) {
            reportOnce(contribution, std::current_exception());
        }
    }
    const std::lock_guard lock(registry().mutex);
    registry().descriptors = descriptors;
    registry().loaded = true;
    return descriptors;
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
    {
        const std::lock_guard lock(registry().mutex);
        if (registry().loaded || t_loading)
            return registry().descriptors;
    }
    const Platform::BundleContext* context = CoreBundleActivator::bundleContext();
    if (!context)
        return current();
    const std::lock_guard loading(registry().loading);
    {
        // Another thread may have made the list while this one waited.
        const std::lock_guard lock(registry().mutex);
        if (registry().loaded)
            return registry().descriptors;
    }
    return makeList(context->extensionRegistry().contributions(EXTENSION_POINT), fromElement);
}

QList<std::shared_ptr<const FileSystemDescriptor>> FileSystemDescriptor::load()
{
    const Platform::BundleContext* context = CoreBundleActivator::bundleContext();
    if (!context || t_loading)
        return current();
    return loadFrom(context->extensionRegistry().contributions(EXTENSION_POINT), fromElement);
}

QList<std::shared_ptr<const FileSystemDescriptor>>
FileSystemDescriptor::loadFrom(const QList<Platform::Contribution>& contributions,
                               const Maker& make)
{
    if (t_loading)
        return current();
    const std::lock_guard loading(registry().loading);
    return makeList(contributions, make);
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
    QString reason;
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
    if (fileSystem->name() != name || fileSystem->id() != id)
        throw UncheckedFailure(s_mismatchLeadIn + id + s_mismatchTail);
    return std::make_shared<const FileSystemDescriptor>(name, id, icon, std::move(fileSystem));
}

std::shared_ptr<const FileSystemDescriptor> FileSystemDescriptor::find(const QString& id)
{
    for (const auto& descriptor : all()) {
        if (descriptor->m_id == id)
            return descriptor;
    }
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
    const std::lock_guard lock(registry().mutex);
    registry().descriptors = descriptors;
    registry().loaded = !loadAgain;
}

std::shared_ptr<FileSystemType> FileSystemDescriptor::fileSystem() const
{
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
