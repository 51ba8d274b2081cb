/*
 * Keeps the table from class name to factory that a bundle fills and Bundle reads when it creates
 * an instance. The map's order makes the listed names sorted.
 */
#include "bundleactivator.h"

#include "failures.h"

namespace Kelvane::Platform {

BundleActivator::~BundleActivator() = default;

QStringList BundleActivator::classNames() const
{
    QStringList names;
    for (const auto& entry : m_factories)
        names.append(entry.first);
    return names;
}

void BundleActivator::registerClass(const QString& className, Factory factory)
{
    if (className.isEmpty())
        throw InvalidArgument(QStringLiteral("Empty class name '%1'").arg(className));
    if (!factory)
        throw InvalidArgument(QStringLiteral("No factory for the class '%1'").arg(className));
    // emplace doesn't replace an entry, so the first factory stays registered when a duplicate is
    // refused.
    if (!m_factories.emplace(className, std::move(factory)).second)
        throw InvalidArgument(QStringLiteral("Class registered twice '%1'").arg(className));
}

const BundleActivator::Factory* BundleActivator::factory(const QString& className) const
{
    const auto found = m_factories.find(className);
    // Points into the map's node, so it stays valid while further classes are registered, until
    // clearFactories.
    return found == m_factories.end() ? nullptr : &found->second;
}

void BundleActivator::clearFactories()
{
    m_factories.clear();
}

} // namespace Kelvane::Platform
