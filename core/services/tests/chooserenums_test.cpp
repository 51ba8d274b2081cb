/*
 * Turns each constant of two enumerations into its name and back, then checks that a name without
 * a constant is refused. Looping over enumValues covers constants added later without a change
 * here.
 */
#include <core/services/vfs/chooserenums.h>

#include <core/services/failures/failures.h>

#include <gtest/gtest.h>

#include <QString>

namespace Kelvane::Core {
namespace {

TEST(ChooserEnumsTest, ValueOfEveryNameAndOfAnUnknownOne)
{
    for (const ChooserItemKind kind : enumValues<ChooserItemKind>())
        EXPECT_EQ(chooserItemKindValueOf(QString::fromLatin1(enumName(kind))), kind);
    for (const ChooserSelection selection : enumValues<ChooserSelection>())
        EXPECT_EQ(chooserSelectionValueOf(QString::fromLatin1(enumName(selection))), selection);
    EXPECT_EQ(enumOrdinal(ChooserItemKind::ANY_KIND), 2);
    EXPECT_EQ(enumOrdinal(ChooserSelection::SINGLE), 1);

    try {
        // The message must hold both the enumeration's name and the text that was looked up. A
        // null string is refused too, as the last check shows.
        chooserItemKindValueOf(QStringLiteral("file_kind"));
        FAIL() << "found";
    } catch (const IllegalArgument& failure) {
        const QString message = failureMessage(failure);
        EXPECT_TRUE(message.contains(QStringLiteral("ChooserItemKind"))) << failure.what();
        EXPECT_TRUE(message.contains(QStringLiteral("file_kind"))) << failure.what();
    }
    EXPECT_THROW(chooserSelectionValueOf(QString()), UncheckedFailure);
}

} // namespace
} // namespace Kelvane::Core
