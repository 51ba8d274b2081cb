/*
 * Checks how DiagramDifferSettings reads values from its table. Each test writes raw text through
 * table().putValue and reads it back through the typed getters, so parsing and defaults are
 * covered together. The copy is checked through the same getters.
 */
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>

#include <core/settings/settings/settingsaccessor.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

namespace Kelvane::BlockDiagram {
namespace {

// The cases fix the rule for empty pieces: "a,,b" keeps the one in the middle, "a,b,," loses both
// at the end, yet "" gives one empty piece rather than an empty list.
TEST(DiagramDifferSettingsTest, ListsAreSplitAtSeparatorsAndTrimmed)
{
    struct Case
    {
        const char* value;
        QStringList pieces;
    };
    const Case cases[] = {
        {" a , b ;c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"a,,b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a,b,,", {QStringLiteral("a"), QStringLiteral("b")}},
        {"  single  ", {QStringLiteral("single")}},
        {"", {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DiagramDifferSettings settings;
        settings.table().putValue(DiagramDifferSettings::IGNORED_CHART_PARAMETERS_KEY,
                                  QString::fromLatin1(c.value));
        const QStringList pieces = settings.ignoredChartParameters();
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (qsizetype i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(pieces[i], c.pieces[i].isNull() ? QString(QLatin1String("")) : c.pieces[i]);
    }
}

TEST(DiagramDifferSettingsTest, DefaultsAndCopies)
{
    DiagramDifferSettings settings;
    EXPECT_TRUE(settings.linesByConnections());
    EXPECT_TRUE(settings.transitionsByConnections());
    EXPECT_TRUE(settings.ignoredDiagramParameters().contains(QStringLiteral("Position")));
    settings.table().putValue(DiagramDifferSettings::LINES_BY_CONNECTIONS_KEY,
                              QStringLiteral("no"));
    EXPECT_FALSE(settings.linesByConnections());
    const auto copy = settings.copy();
    // The cast to a reference throws if copy() returns another settings type.
    auto& copied = dynamic_cast<DiagramDifferSettings&>(*copy);
    EXPECT_FALSE(copied.linesByConnections());
    EXPECT_TRUE(copied.transitionsByConnections());
}

} // namespace
} // namespace Kelvane::BlockDiagram
