/*
 * Checks lists that attach values to rising version numbers, the reading and writing of a version
 * as an attribute, and upgrade steps stored in such a list. A lookup gives the value in force at a
 * version, while a range leaves out its start and includes its end. Upgrade steps use the same
 * ranges: they run in the order they were added on a shared target, and a failing step ends the
 * run. Entries must be added in ascending order, so the set-up of each test follows that order.
 */
#include <core/services/failures/failures.h>
#include <core/services/plugin/runningversion.h>
#include <core/services/plugin/upgradesteps.h>
#include <core/services/plugin/versionattribute.h>
#include <core/services/plugin/versionedlist.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include "textsupport.h"

#include <platform/failures.h>
#include <platform/version.h>

#include <tests/support/testsync.h>

#include <gtest/gtest.h>

namespace Kelvane::Core {
namespace {

using Platform::Version;

const QString s_a = QStringLiteral("A");
const QString s_b = QStringLiteral("B");

class VersionedListTest : public ::testing::Test
{
protected:
    VersionedListTest()
    {
        // One entry is added from text and one from a Version object, so both forms of the call
        // are used. Together with the initial entry for version zero the list has three entries.
        list.addVersion(QStringLiteral("1.0.0"), s_a);
        list.addVersion(Version(2, 0, 0), s_b);
    }

    VersionedList<QString> list;
};

TEST_F(VersionedListTest, ValueAtIsTheValueOfTheLastEntryNotAfterTheVersion)
{
    // Before 1.0.0 only the entry without a value applies, so the result is empty. The qualifier
    // in 2.0.0.beta places that version after plain 2.0.0, not before it, so it already gives B.
    const struct
    {
        const char* version;
        std::optional<QString> value;
    } cases[] = {
        {"0.0.0", std::nullopt}, {"0.5.0", std::nullopt}, {"1.0.0", s_a}, {"1.5.0", s_a},
        {"2.0.0", s_b},          {"2.0.0.beta", s_b},     {"3.0.0", s_b},
    };
    for (const auto& at : cases) {
        SCOPED_TRACE(at.version);
        EXPECT_EQ(list.valueAt(QString::fromLatin1(at.version)), at.value);
    }
}

TEST_F(VersionedListTest, ValuesBetweenAreThoseAfterFromUpToTo)
{
    // From 1.0.0 to 2.0.0 gives only B, because the entry at the start is left out and the one at
    // the end is included. The bounds need not match an entry: 0.9.9 to 1.9.9 covers only A. A
    // reversed or empty range gives nothing.
    const struct
    {
        const char* from;
        const char* to;
        std::vector<QString> values;
    } cases[] = {
        {"1.0.0", "2.0.0", {s_b}}, {"0.0.0", "2.0.0", {s_a, s_b}}, {"2.0.0", "3.0.0", {}},
        {"0.0.0", "1.0.0", {s_a}}, {"0.9.9", "1.9.9", {s_a}},      {"3.0.0", "0.0.0", {}},
        {"0.0.0", "0.0.0", {}},
    };
    for (const auto& between : cases) {
        SCOPED_TRACE(std::string(between.from) + " to " + between.to);
        EXPECT_EQ(
            list.valuesBetween(QString::fromLatin1(between.from), QString::fromLatin1(between.to)),
            between.values);
    }
}

TEST_F(VersionedListTest, StartsWithAnEntryForVersionZeroWithoutAValue)
{
    VersionedList<QString> empty;
    ASSERT_EQ(empty.entries().size(), 1u);
    EXPECT_EQ(empty.entries().front().version(), Version());
    EXPECT_FALSE(empty.entries().front().value());
    // An entry refers back to the list that holds it, so the address is compared.
    EXPECT_EQ(&empty.entries().front().list(), &empty);
    EXPECT_EQ(empty.valueAt(Version(5, 0, 0)), std::nullopt);
    // The entry for version zero has no value and adds nothing to a range.
    EXPECT_TRUE(empty.valuesBetween(Version(), Version(5, 0, 0)).empty());

    ASSERT_EQ(list.entries().size(), 3u);
    EXPECT_EQ(&list.entries().back().list(), &list);
    EXPECT_EQ(list.entries().back().value(), s_b);
}

TEST_F(VersionedListTest, AVersionBelowTheLastIsRefusedAndChangesNothing)
{
    // The last entry is 2.0.0, so 1.0.0 comes too late.
    EXPECT_THROW(list.addVersion(QStringLiteral("1.0.0"), QStringLiteral("late")),
                 UncheckedFailure);
    EXPECT_EQ(list.entries().size(), 3u);

    // A version equal to the last is accepted and adds a second entry. The range then returns both
    // values in order, while a lookup returns the newer one.
    list.addVersion(QStringLiteral("2.0.0"), QStringLiteral("C"));
    EXPECT_EQ(list.valuesBetween(QStringLiteral("1.0.0"), QStringLiteral("2.0.0")),
              std::vector<QString>({s_b, QStringLiteral("C")}));
    EXPECT_EQ(list.valueAt(QStringLiteral("2.0.0")), QStringLiteral("C"));
}

TEST_F(VersionedListTest, TextThatIsNotAVersionFailsWithThePlatformsFailure)
{
    EXPECT_THROW(list.valueAt(QStringLiteral("one")), Platform::InvalidArgument);
    EXPECT_THROW(list.valuesBetween(QStringLiteral("1.0.0"), QStringLiteral("2.x")),
                 Platform::InvalidArgument);
    // The text is parsed before anything is added, so the list keeps its three entries.
    EXPECT_THROW(list.addVersion(QStringLiteral("3..0"), QStringLiteral("bad")),
                 Platform::InvalidArgument);
    EXPECT_EQ(list.entries().size(), 3u);
}

TEST(VersionAttributeTest, AWrittenVersionReadsBackEqual)
{
    const QString element = QStringLiteral("lastRun");
    // The versions cover all zeros, plain numbers, and a two-digit part with a qualifier that
    // contains a hyphen and an underscore.
    for (const Version& version :
         {Version(), Version(1, 2, 3), Version(10, 0, 7, QStringLiteral("rc-1_b"))}) {
        SCOPED_TRACE(version.toString().toStdString());
        const QString text = writtenText([&](StructuredWriter& writer) {
            // writeVersion leaves the element open, so the caller has to end it. The reading side
            // works the same way: readVersion is followed by readEnd.
            VersionAttribute::writeVersion(writer, version, element);
            writer.endElement(element);
        });
        StructuredReader reader = StructuredReader::fromText(text, QStringLiteral("version"));
        EXPECT_EQ(VersionAttribute::readVersion(reader, element), version);
        reader.readEnd(element);
        reader.close();
    }
}

TEST(VersionAttributeTest, ReadingFailsOnAnotherElementAMissingAttributeOrABadVersion)
{
    // The flag tells which failure to expect. A wrong element or a missing attribute is a problem
    // of the text format. In the last row the attribute is read correctly and only its value fails
    // to parse, so the platform's failure comes through unchanged.
    const struct
    {
        const char* name;
        const char* line;
        bool parseProblem;
    } cases[] = {
        {"another element", "<other version=\"1.0.0\"/>", true},
        {"missing attribute", "<lastRun when=\"1.0.0\"/>", true},
        {"not a version", "<lastRun version=\"one.two\"/>", false},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        StructuredReader reader = StructuredReader::fromText(
            QStringLiteral("Kelvane structured text 1, UTF-8\n") + QString::fromLatin1(bad.line),
            QStringLiteral("version"));
        if (bad.parseProblem) {
            EXPECT_THROW(VersionAttribute::readVersion(reader, QStringLiteral("lastRun")),
                         ParseProblem);
        } else {
            EXPECT_THROW(VersionAttribute::readVersion(reader, QStringLiteral("lastRun")),
                         Platform::InvalidArgument);
        }
    }
}

class UpgradeStepsTest : public ::testing::Test
{
protected:
    UpgradeSteps<QStringList>::Step record(const QString& name)
    {
        // The name is captured by value, because the step runs long after the argument of record
        // is gone.
        return [name](QStringList& names) {
            names.append(name);
        };
    }
    UpgradeSteps<QStringList>::Step fail(const QString& message)
    {
        // The step throws without touching the target, so the names already there show how far the
        // run got.
        return [message](QStringList&) {
            throw CoreFailure(message);
        };
    }

    UpgradeSteps<QStringList> steps;
    QStringList target;
};

TEST_F(UpgradeStepsTest, ApplyBetweenRunsTheStepsInOrderAndAFailureEndsTheRun)
{
    // Three steps share version 1.1.0 and run in the order added, which puts the failure between
    // two recording steps.
    steps.addVersion(QStringLiteral("1.0.0"), record(QStringLiteral("one")));
    steps.addVersion(QStringLiteral("1.1.0"), record(QStringLiteral("one-one")));
    steps.addVersion(QStringLiteral("1.1.0"), fail(QStringLiteral("step broke")));
    steps.addVersion(QStringLiteral("1.1.0"), record(QStringLiteral("skipped")));
    steps.addVersion(QStringLiteral("2.0.0"), record(QStringLiteral("two")));

    steps.applyBetween(target, Version(0, 9, 0), Version(1, 0, 0));
    EXPECT_EQ(target, QStringList({QStringLiteral("one")}));

    target.clear();
    // The start 1.0.0 is left out, so the run begins with one-one, then fails and skips the rest.
    // What was done before the failure stays in the target; nothing is rolled back.
    EXPECT_THROW(steps.applyBetween(target, Version(1, 0, 0), Version(2, 0, 0)), CoreFailure);
    EXPECT_EQ(target, QStringList({QStringLiteral("one-one")}));
}

TEST_F(UpgradeStepsTest, SinceLastRunRunsTheStepsUpToTheRunningVersionAndReportsAFailure)
{
    // No version file in this test's home folder: the last run counts as version 0.0.0.
    const Version& running = RunningVersion::version();
    // Raising the major number gives a version above the running one, whatever that is.
    const Version later(running.majorVersion() + 1, 0, 0);
    // The range starts after version 0.0.0, so a step at exactly that version is not part of it.
    // Adding the steps in this order needs a running version of at least 0.0.1.
    steps.addVersion(Version(), record(QStringLiteral("at zero: never")));
    steps.addVersion(Version(0, 0, 1), record(QStringLiteral("early")));
    steps.addVersion(running, record(QStringLiteral("running")));
    steps.addVersion(running, fail(QStringLiteral("step broke")));
    steps.addVersion(running, record(QStringLiteral("after the failure")));
    steps.addVersion(later, record(QStringLiteral("later")));

    // The recorder must exist before the run so that it can collect the reported problem.
    Testing::ProblemRecorder problems;
    // Unlike applyBetween, this call does not let the failure escape but reports it. The step
    // after the failure is still skipped, and the two earlier names stay.
    steps.applySinceLastRun(target);
    EXPECT_EQ(target, QStringList({QStringLiteral("early"), QStringLiteral("running")}));
    ASSERT_EQ(problems.texts().size(), 1);
    EXPECT_TRUE(problems.texts().front().contains(QStringLiteral("step broke")));
}

} // namespace
} // namespace Kelvane::Core
