#include "differregistry.h"

#include "builtindiffers.h"
#include "differ.h"
#include "differdescriptor.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/corebundleactivator.h>

#include <platform/bundlecontext.h>
#include <platform/contribution.h>
#include <platform/extensionregistry.h>

#include <QSet>

#include <algorithm>
#include <mutex>

namespace Kelvane::Compare {

const QString DifferRegistry::EXTENSION_POINT = QStringLiteral("kelvane.core.differs");
const QString DifferRegistry::ELEMENT = QStringLiteral("differ");
const QString DifferRegistry::ICON_ATTRIBUTE = QStringLiteral("icon");
const QString DifferRegistry::NAME_ATTRIBUTE = QStringLiteral("name");
const QString DifferRegistry::DEFAULT_NAME = QStringLiteral("Byte comparison");
const QString DifferRegistry::DEFAULT_ID = QStringLiteral("kelvane.core.bytes");
const QString DifferRegistry::FALLBACK_ID = QStringLiteral("kelvane.text");

namespace {

const QLatin1String s_noElement("A differ contribution has no element.");
const QLatin1String s_badElementLeadIn("A differ contribution has the element '");
const QLatin1String s_badElementTail("' instead of 'differ'.");
const QLatin1String s_noBundleLeadIn("The bundle '");
const QLatin1String s_noBundleTail("' that contributes a differ is not installed.");
const QLatin1String s_leftOutLeadIn("The differ '");
const QLatin1String s_leftOutBundle("' of the bundle '");
const QLatin1String s_leftOutTail("' is left out: ");

using List = DifferRegistry::List;

struct Registry
{
    std::mutex mutex;
    List descriptors; // guarded by mutex; without the built-in default
    bool loaded = false; // guarded by mutex
    QSet<QString> reported; // guarded by mutex
    std::mutex loading; // held while the list is made, so that it is made once
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Set while this thread makes the list: a type whose constructor asks for the differs sees
// the list as it was instead of waiting for itself.
thread_local bool t_loading = false;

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
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(
        s_leftOutLeadIn + contribution.id() + s_leftOutBundle + contribution.contributorName()
        + s_leftOutTail + Core::failureText(failure))));
}

List withDefault(const List& contributed)
{
    List all;
    all.reserve(contributed.size() + 1);
    all.append(DifferRegistry::builtInDefault());
    all.append(contributed);
    return all;
}

// The caller holds the loading lock.
List makeList(const QList<Platform::Contribution>& contributions, const DifferRegistry::Maker& make)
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
    std::stable_sort(descriptors.begin(), descriptors.end(),
                     [](const auto& left, const auto& right) {
                         return QString::compare(left->id(), right->id(), Qt::CaseSensitive) < 0;
                     });
    const std::lock_guard lock(registry().mutex);
    registry().descriptors = descriptors;
    registry().loaded = true;
    return withDefault(descriptors);
}

} // namespace

std::shared_ptr<const DifferDescriptor> DifferRegistry::builtInDefault()
{
    static const auto descriptor = std::make_shared<const DifferDescriptor>(
        DEFAULT_ID, std::make_shared<DefaultDifferType>(), std::nullopt, false, DEFAULT_NAME);
    return descriptor;
}

List DifferRegistry::allDiffers()
{
    {
        const std::lock_guard lock(registry().mutex);
        if (registry().loaded || t_loading)
            return withDefault(registry().descriptors);
    }
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    if (!context)
        return {builtInDefault()};
    const std::lock_guard loading(registry().loading);
    {
        const std::lock_guard lock(registry().mutex);
        if (registry().loaded)
            return withDefault(registry().descriptors);
    }
    return makeList(context->extensionRegistry().contributions(EXTENSION_POINT), differFromElement);
}

List DifferRegistry::loadedDiffers()
{
    const std::lock_guard lock(registry().mutex);
    return registry().loaded ? withDefault(registry().descriptors) : List();
}

std::shared_ptr<const DifferDescriptor> DifferRegistry::findDiffer(const QString& id)
{
    for (const auto& descriptor : allDiffers()) {
        if (descriptor->id() == id)
            return descriptor;
    }
    return std::make_shared<const DifferDescriptor>(id, std::make_shared<MissingDifferType>(id),
                                                    std::nullopt, false);
}

std::shared_ptr<const DifferDescriptor>
DifferRegistry::differFromElement(const Platform::Contribution& extension)
{
    if (extension.elementName().isEmpty())
        throw Core::IllegalArgument(s_noElement);
    if (extension.elementName() != ELEMENT)
        throw Core::IllegalArgument(s_badElementLeadIn + extension.elementName()
                                    + s_badElementTail);
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    if (!context || !context->findBundle(extension.contributorName()))
        throw Core::IllegalArgument(s_noBundleLeadIn + extension.contributorName()
                                    + s_noBundleTail);
    std::shared_ptr<DifferType> differ = context->createExecutableExtension<DifferType>(extension);
    return std::make_shared<const DifferDescriptor>(extension.id(), std::move(differ),
                                                    extension.contributorName() + u'/'
                                                        + extension.attribute(ICON_ATTRIBUTE),
                                                    true, extension.attribute(NAME_ATTRIBUTE));
}

List DifferRegistry::loadFrom(const QList<Platform::Contribution>& contributions, const Maker& make)
{
    const std::lock_guard loading(registry().loading);
    return makeList(contributions, make);
}

void DifferRegistry::reset()
{
    const std::lock_guard loading(registry().loading);
    const std::lock_guard lock(registry().mutex);
    registry().descriptors.clear();
    registry().loaded = false;
}

} // namespace Kelvane::Compare
