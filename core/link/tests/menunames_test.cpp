/*
 * Checks the rules by which MenuNames compares entry and command names, finds a menu entry by a
 * comma-separated text path, and lists the paths of a menu's leaves. The name cases need no menu,
 * while the path cases each build a small MenuModel tree under a root named "Kelvane...".
 */
#include <core/link/linkexception.h>
#include <core/link/menunames.h>

#include <gtest/gtest.h>

namespace Kelvane::Link {
namespace {

TEST(MenuNames, MatchIgnoresBlanksUnderscoresDashesAndCase)
{
    struct Case
    {
        const char* left;
        const char* right;
        bool match;
    };
    // Whole names must agree, so "Open" does not match "Opened". Dots count too: "Kelvane..." with
    // three differs from "Kelvane.." with two.
    const Case cases[] = {
        {"Just Query", "justquery", true},    {"Just Query", "JUST_QUERY", true},
        {"Just Query", "just- _query", true}, {"Add to Tallylist", "add-to-tallylist", true},
        {"Just Query", "Just Querys", false}, {"Open", "Opened", false},
        {"Kelvane...", "kelvane...", true},   {"Kelvane...", "Kelvane..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        EXPECT_EQ(MenuNames::matches(QString::fromLatin1(c.left), QString::fromLatin1(c.right)),
                  c.match);
    }
    // The result is the table's own spelling, "Just Start", and not the text that was asked for.
    EXPECT_EQ(MenuNames::findName(QStringLiteral("just_start"), MenuNames::usageCommandNames()),
              QStringLiteral("Just Start"));
    EXPECT_EQ(MenuNames::findName(QStringLiteral("abort"), MenuNames::usageCommandNames()),
              std::nullopt)
        << "Abort is not a usage command";
    EXPECT_EQ(MenuNames::commandNames().size(), 5);
}

TEST(MenuNames, ResolvesTextPathsAndQuotesThePathThatNamesNothing)
{
    std::unique_ptr<MenuModel> root = MenuModel::create(u"Kelvane...");
    MenuModel& compare = root->addChild(u"Compare");
    compare.addChild(u"With Left");
    root->addChild(u"Off", false);

    EXPECT_EQ(&MenuNames::resolve(*root, QStringLiteral("Kelvane...")), root.get());
    // A path begins with the root's own text, and each segment is matched by the same loose rule,
    // so "with-left" finds "With Left".
    EXPECT_EQ(MenuNames::resolve(*root, QStringLiteral("kelvane...,compare,with-left")).text(),
              u"With Left");
    // In turn: a wrong root, an unknown child, a step below a leaf, an empty last segment and an
    // empty path.
    for (const char* path : {"Other,Compare", "Kelvane...,Nothing",
                             "Kelvane...,Compare,With Left,More", "Kelvane...,", ""}) {
        SCOPED_TRACE(path);
        try {
            MenuNames::resolve(*root, QString::fromLatin1(path));
            ADD_FAILURE() << "must be refused";
        } catch (const UnknownCommandException& refusal) {
            // The message must quote the whole path, not just the segment that failed.
            EXPECT_TRUE(refusal.message().contains(u'\'' + QString::fromLatin1(path) + u'\''));
        }
    }
}

TEST(MenuNames, LeafPathsInPreOrderWithDisabledLeavesMarked)
{
    std::unique_ptr<MenuModel> root = MenuModel::create(u"Kelvane...");
    MenuModel& compare = root->addChild(u"Compare");
    compare.addChild(u"A");
    compare.addChild(u"B", false);
    root->addChild(u"Off", false);
    // Compare has children, so it appears only inside its leaves' paths and gets no line of its
    // own.
    const QStringList marked {QStringLiteral("Kelvane...,Compare,A"),
                              QStringLiteral("(disabled) Kelvane...,Compare,B"),
                              QStringLiteral("(disabled) Kelvane...,Off")};
    EXPECT_EQ(MenuNames::leafPaths(*root, true), marked);
    // Without marking, the disabled leaf B is still listed at index 1; only the prefix goes.
    EXPECT_EQ(MenuNames::leafPaths(*root, false).at(1), QStringLiteral("Kelvane...,Compare,B"));
    // A root without children is itself a leaf.
    EXPECT_EQ(MenuNames::leafPaths(*MenuModel::create(u"Kelvane..."), true),
              QStringList {QStringLiteral("Kelvane...")});
}

} // namespace
} // namespace Kelvane::Link
