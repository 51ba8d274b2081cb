/*
 * Collects the differ types that bundles contribute and looks them up by id. Contributions become
 * descriptors through differFromElement and are kept in one shared list, sorted by id. The
 * built-in default is not part of that list; it is put in front whenever a list is handed out. A
 * lookup that finds nothing yields a placeholder, so callers get a descriptor for every id.
 */
#include "differregistry.h"

#include "builtindiffers.h"
#include "differ.h"
#include "differdescriptor.h"

#include <core/services/failures/failures.h>
#include <core/services/plugin/contributionlist.h>
#include <core/services/plugin/corebundleactivator.h>

#include <platform/bundlecontext.h>
#include <platform/contribution.h>
#include <platform/extensionregistry.h>

#include <algorithm>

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

using List = DifferRegistry::List;

Core::ContributionList<DifferDescriptor>& registry()
{
    // Without the built-in default, in the order of the ids.
    static Core::ContributionList<DifferDescriptor> instance(
        QStringLiteral("differ"), [](List& descriptors) {
            // Case-sensitive order puts "Z" before "a". The stable sort leaves descriptors with
            // equal ids in the order they came, which decides which of them findDiffer returns.
            std::stable_sort(
                descriptors.begin(), descriptors.end(), [](const auto& left, const auto& right) {
                    return QString::compare(left->id(), right->id(), Qt::CaseSensitive) < 0;
                });
        });
    return instance;
}

// The default leads whatever its id, so the result holds at least one descriptor.
List withDefault(const List& contributed)
{
    List all;
    all.reserve(contributed.size() + 1);
    all.append(DifferRegistry::builtInDefault());
    all.append(contributed);
    return all;
}

} // namespace

std::shared_ptr<const DifferDescriptor> DifferRegistry::builtInDefault()
{
    // Made once on first use and shared from then on, so every list holds the same object for the
    // default.
    static const auto descriptor = std::make_shared<const DifferDescriptor>(
        DEFAULT_ID, std::make_shared<DefaultDifferType>(), std::nullopt, false, DEFAULT_NAME);
    return descriptor;
}

List DifferRegistry::allDiffers()
{
    const Platform::BundleContext* context = Core::CoreBundleActivator::bundleContext();
    // Without a bundle context no contributions can be read; the answer is the default and
    // whatever the registry holds at the moment.
    if (!context)
        return withDefault(registry().current());
    return withDefault(registry().all(
        [context] { return context->extensionRegistry().contributions(EXTENSION_POINT); },
        differFromElement));
}

List DifferRegistry::loadedDiffers()
{
    // Does not trigger loading. An empty list means "not loaded yet", while a loaded registry
    // without contributions still gives the default.
    return registry().isLoaded() ? withDefault(registry().current()) : List();
}

std::shared_ptr<const DifferDescriptor> DifferRegistry::findDiffer(const QString& id)
{
    // The first match wins and the default comes first, so a contributed type with DEFAULT_ID is
    // never returned here.
    for (const auto& descriptor : allDiffers()) {
        if (descriptor->id() == id)
            return descriptor;
    }
    // A new placeholder is made on each call, so two lookups of the same unknown id give different
    // pointers; compare ids instead.
    return std::make_shared<const DifferDescriptor>(id, std::make_shared<MissingDifferType>(id),
                                                    std::nullopt, false);
}

std::shared_ptr<const DifferDescriptor>
DifferRegistry::differFromElement(const Platform::Contribution& extension)
{
    // The element is checked before the bundle is looked up and the type created, so a malformed
    // contribution runs none of its bundle's code here.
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
    // Bundle "a.b" with icon "icons/x.png" gives the icon path "a.b/icons/x.png". An empty name
    // attribute makes the descriptor show the id.
    return std::make_shared<const DifferDescriptor>(extension.id(), std::move(differ),
                                                    extension.contributorName() + u'/'
                                                        + extension.attribute(ICON_ATTRIBUTE),
                                                    true, extension.attribute(NAME_ATTRIBUTE));
}

List DifferRegistry::loadFrom(const QList<Platform::Contribution>& contributions, const Maker& make)
{
    // Uses the given contributions and maker in place of the extension registry; the result has
    // the default in front, as in allDiffers.
    return withDefault(registry().loadFrom(contributions, make));
}

void DifferRegistry::reset()
{
    // Drops the contributed descriptors only; the built-in default lives in its own static and
    // stays.
    registry().replace({}, false);
}

} // namespace Kelvane::Compare
