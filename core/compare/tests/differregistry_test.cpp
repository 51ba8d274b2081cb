/*
 * Exercises the differ registry without a running platform. Tests pass hand-made contributions to
 * loadFrom together with a factory that plays the bundles, then look at the resulting list, the
 * lookups by id and the failures reported. The problem hook and the registry are process-wide, so
 * the fixture collects reports through the hook while it lives and clears both when it goes. The
 * last tests turn to the differ types themselves and when they refuse entries.
 */
#include "testdiffers.h"

#include <core/compare/differregistry.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <platform/contribution.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;

// Bundle, extension point, element and icon are fixed, so a test varies only the id and the class
// name, and the class name decides what make() does.
Platform::Contribution contribution(const QString& id, const QString& className)
{
    return Platform::Contribution(u"kelvane.fixture"_s, DifferRegistry::EXTENSION_POINT,
                                  DifferRegistry::ELEMENT, id, className,
                                  {{u"icon"_s, u"icons/x.png"_s}});
}

class DifferRegistryTest : public testing::Test
{
protected:
    DifferRegistryTest()
    {
        Core::ProblemHook::install(
            [this](std::exception_ptr failure) { reports.append(Core::failureText(failure)); });
    }
    ~DifferRegistryTest() override
    {
        // The hook captures this fixture, so it has to go before the reports list is destroyed.
        Core::ProblemHook::install({});
        DifferRegistry::reset();
    }

    // Plays the bundles: a good type per class "Good", a class that is no differ type,
    // and a constructor that throws.
    static std::shared_ptr<const DifferDescriptor> make(const Platform::Contribution& element)
    {
        // Both throws below must end up in the problem hook: loadFrom drops the one contribution
        // and goes on with the rest.
        if (element.className() == u"NotADiffer"_s)
            throw Core::IllegalArgument(u"The class 'NotADiffer' is not a DifferType."_s);
        if (element.className() == u"Throwing"_s)
            throw std::runtime_error("constructor failed");
        // The predicate accepts nothing, so these descriptors serve for listing and lookup, not
        // for choosing a differ.
        return TestDiffers::descriptor(element.id(), [](const FileEntries&) { return false; });
    }

    QStringList ids() const
    {
        QStringList result;
        for (const auto& descriptor : DifferRegistry::allDiffers())
            result.append(descriptor->id());
        return result;
    }

    QStringList reports;
};

TEST_F(DifferRegistryTest, WithoutContributionsOnlyTheBuiltInDefault)
{
    EXPECT_EQ(ids(), QStringList {DifferRegistry::DEFAULT_ID});
    // The built-in default is not "present", just like the placeholder for an unknown id, so
    // isPresent() can't tell the two apart.
    EXPECT_FALSE(DifferRegistry::builtInDefault()->isPresent());
    EXPECT_FALSE(DifferRegistry::builtInDefault()->iconPath());
}

TEST_F(DifferRegistryTest, ListsTheDefaultThenIdsByCodeUnitAndReportsEachBadOneOnce)
{
    // The good ids are given out of order with bad ones between them, so the expected list can't
    // come from keeping the input order.
    const QList<Platform::Contribution> contributions
        = {contribution(u"zeta"_s, u"Good"_s), contribution(u"broken.class"_s, u"NotADiffer"_s),
           contribution(u"beta"_s, u"Good"_s), contribution(u"broken.ctor"_s, u"Throwing"_s),
           contribution(u"Alpha"_s, u"Good"_s)};
    DifferRegistry::loadFrom(contributions, make);
    // The code units are 'A' 0x41, 'b' 0x62 and 'z' 0x7A, hence Alpha, beta, zeta after the
    // default.
    EXPECT_EQ(ids(), (QStringList {DifferRegistry::DEFAULT_ID, u"Alpha"_s, u"beta"_s, u"zeta"_s}));
    // Loading the same contributions again must not repeat reports: the total stays at 2 instead
    // of growing to 4.
    DifferRegistry::loadFrom(contributions, make);
    ASSERT_EQ(reports.size(), 2) << reports.join(u'\n').toStdString();
    EXPECT_TRUE(reports[0].contains(u"broken.class"_s));
    EXPECT_TRUE(reports[1].contains(u"constructor failed"_s));
}

TEST_F(DifferRegistryTest, FindsByIdAndMakesANewPlaceholderPerUnknownId)
{
    DifferRegistry::loadFrom({contribution(u"text"_s, u"Good"_s)}, make);
    // These compare pointers: a known id answers the very object that is in the list, at index 1
    // because the default takes index 0.
    EXPECT_EQ(DifferRegistry::findDiffer(DifferRegistry::DEFAULT_ID),
              DifferRegistry::builtInDefault());
    EXPECT_EQ(DifferRegistry::findDiffer(u"text"_s), DifferRegistry::allDiffers()[1]);
    // Ids are case-sensitive, so "Text" misses "text" and yields a placeholder that carries the id
    // asked for.
    EXPECT_EQ(DifferRegistry::findDiffer(u"Text"_s)->id(), u"Text"_s);

    const auto first = DifferRegistry::findDiffer(u"nosuch"_s);
    const auto second = DifferRegistry::findDiffer(u"nosuch"_s);
    // Placeholders are not cached: two lookups of one unknown id give two descriptors, each with a
    // differ type of its own.
    EXPECT_NE(first, second);
    EXPECT_NE(&first->differ(), &second->differ());
    EXPECT_FALSE(first->isPresent());
    const auto* missing = dynamic_cast<const MissingDifferType*>(&first->differ());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->missingId(), u"nosuch"_s);
}

TEST_F(DifferRegistryTest, AContributionOutsideThePlatformOrOfAnotherElementIsRefused)
{
    // Point and element are right here, so the refusal comes from the contribution not belonging
    // to a running platform.
    EXPECT_THROW(DifferRegistry::differFromElement(contribution(u"a"_s, u"Good"_s)),
                 Core::IllegalArgument);
    const Platform::Contribution other(u"kelvane.fixture"_s, DifferRegistry::EXTENSION_POINT,
                                       u"viewer"_s, u"a"_s, u"Good"_s, {});
    EXPECT_THROW(DifferRegistry::differFromElement(other), Core::IllegalArgument);
}

TEST_F(DifferRegistryTest, IsApplicableAnswersNoneForAMissingEntryWithoutAskingTheType)
{
    // The predicate accepts everything, so a null answer can only come from the check made before
    // it is asked.
    TestDiffers::PredicateDifferType type(u"any"_s, [](const FileEntries&) { return true; });
    auto missing = Core::FileEntry::file(0, false, 0);
    auto present = Core::FileEntry::file(0, true, 3);
    // An entry that doesn't exist and a null entry are both treated as missing.
    EXPECT_EQ(type.isApplicable({present, missing}), nullptr);
    EXPECT_EQ(type.isApplicable({present, nullptr}), nullptr);
    // The counter proves the predicate was never called for the two refused pairs; the accepted
    // pair below raises it to 1.
    EXPECT_EQ(type.asked.load(), 0);
    auto settings = type.isApplicable({present, present});
    ASSERT_NE(settings, nullptr);
    // The answer is a separate settings object, not the type's own.
    EXPECT_NE(settings.get(), &type.settings());
    EXPECT_EQ(type.asked.load(), 1);
}

TEST_F(DifferRegistryTest, TheBuiltInDefaultNeverAcceptsAndThePlaceholderNeverCompares)
{
    auto file = Core::FileEntry::file(0, true, 3);
    // The file exists, so these refusals come from the two types themselves and not from the check
    // for missing entries.
    EXPECT_EQ(DifferRegistry::builtInDefault()->differ().isApplicable({file, file}), nullptr);
    EXPECT_EQ(DifferRegistry::findDiffer(u"gone"_s)->differ().isApplicable({file, file}), nullptr);
}

} // namespace
} // namespace Kelvane::Compare
