/*
 * Checks two behaviours: the order in which an ExtensionRegistry built from several manifests
 * answers for an extension point, and which registrations a BundleActivator's factory table
 * refuses. Helpers build the manifests and flatten contributions into "bundle/id" texts, so that
 * one list comparison covers both content and order. The registry gets its manifests at
 * construction and is only queried afterwards.
 */
#include <platform/bundleactivator.h>
#include <platform/bundlemanifest.h>
#include <platform/extensionregistry.h>
#include <platform/failures.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

namespace Kelvane::Platform {
namespace {

Contribution contribution(const QString& bundle, const QString& point, const QString& id)
{
    return Contribution(bundle, point, QStringLiteral("element"), id, QString(), {});
}

BundleManifest manifest(const QString& name, const QList<Contribution>& contributions)
{
    return BundleManifest(name, Version(1, 0, 0), contributions);
}

QStringList idsOf(const QList<Contribution>& contributions)
{
    QStringList ids;
    for (const Contribution& contribution : contributions)
        ids.append(contribution.contributorName() + u'/' + contribution.id());
    return ids;
}

TEST(ExtensionRegistryTest, AnswersByBundleNameInCodeUnitOrderThenDeclarationOrder)
{
    const QString p = QStringLiteral("p");
    const QString q = QStringLiteral("q");
    const QString b = QStringLiteral("b");
    const QString a = QStringLiteral("a");
    const QString capitalB = QStringLiteral("B");
    // The manifests arrive as b, a, B and b declares x2 before x1, so neither arrival order nor
    // sorting by id would give the expected lists.
    const ExtensionRegistry registry({
        manifest(b,
                 {contribution(b, p, QStringLiteral("x2")), contribution(b, q, QStringLiteral("y")),
                  contribution(b, p, QStringLiteral("x1"))}),
        manifest(a, {contribution(a, p, QStringLiteral("z"))}),
        manifest(capitalB, {contribution(capitalB, p, QStringLiteral("w"))}),
    });

    // 'B' is 0x42, 'a' 0x61 and 'b' 0x62, so the capital comes first; an order that ignored case
    // would start with a.
    EXPECT_EQ(idsOf(registry.contributions(p)),
              QStringList({QStringLiteral("B/w"), QStringLiteral("a/z"), QStringLiteral("b/x2"),
                           QStringLiteral("b/x1")}));
    EXPECT_EQ(idsOf(registry.contributions(q)), QStringList({QStringLiteral("b/y")}));
    // Point ids are case-sensitive, and an unknown one gives an empty list instead of a failure.
    EXPECT_TRUE(registry.contributions(QStringLiteral("P")).isEmpty());
}

class TableActivator : public BundleActivator
{
public:
    struct Thing : ExecutableExtension
    {
    };

    void start(BundleContext&) override { }
    void stop(BundleContext&) override { }

    using BundleActivator::registerClass;
};

TEST(BundleActivatorTest, FactoryTableRefusesEmptyNamesDuplicatesAndEmptyFactories)
{
    TableActivator activator;
    activator.registerClass<TableActivator::Thing>(QStringLiteral("b.Thing"));
    activator.registerClass<TableActivator::Thing>(QStringLiteral("a.Thing"));
    // Registered as b then a but listed as a then b: the names come back sorted.
    EXPECT_EQ(activator.classNames(),
              QStringList({QStringLiteral("a.Thing"), QStringLiteral("b.Thing")}));

    EXPECT_THROW(activator.registerClass<TableActivator::Thing>(QStringLiteral("a.Thing")),
                 InvalidArgument);
    EXPECT_THROW(activator.registerClass<TableActivator::Thing>(QString()), InvalidArgument);
    // The name is new and not empty, so the default-constructed factory is the sole reason for
    // this refusal.
    EXPECT_THROW(activator.registerClass(QStringLiteral("c.Thing"), BundleActivator::Factory()),
                 InvalidArgument);
    // The refused calls must leave no entry behind.
    EXPECT_EQ(activator.classNames().size(), 2);
}

} // namespace
} // namespace Kelvane::Platform
