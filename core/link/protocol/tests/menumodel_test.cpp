/*
 * Pins down the menu tree and its text form, in which each node is one line of text, image path
 * and enabled or disabled, with leading asterisks for its depth. The tests build trees, write
 * them, parse single lines and lists of lines, and read a written tree back. Refusals are checked
 * by their exact message, so the wording and the order of the checks are part of what is fixed
 * here. The tables pass their calls to one helper that turns the thrown exception into its
 * message.
 */
#include <core/link/protocol/illegalargument.h>
#include <core/link/protocol/menumodel.h>
#include <core/link/protocol/menuvocabulary.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Link {
namespace {

using Lines = std::vector<std::u16string>;

/// The message of the IllegalArgument the call throws; fails the test when it throws none.
std::u16string refusal(const std::function<void()>& call)
{
    // Only IllegalArgument is turned into a message; another exception leaves the helper and fails
    // the test by itself.
    try {
        call();
    } catch (const IllegalArgument& refused) {
        return refused.message();
    }
    // FAIL() would not compile here, since it returns without a value from a function that must
    // return a string. The empty result then also differs from the expected message.
    ADD_FAILURE() << "nothing was refused";
    return {};
}

TEST(MenuModel, RefusesWhatTheLineFormCannotCarryInAFixedOrder)
{
    auto enabledRoot = MenuModel::create(u"Kelvane...");
    auto disabledRoot = MenuModel::create(u"Off", false);
    struct Case
    {
        const char* name;
        std::function<void()> make;
        std::u16string message;
    };
    // Several cases break two rules at once, and only the message of the earlier check may appear.
    // The order is: disabled parent, empty text, leading asterisk, separator in the text,
    // separator in the image path. For example "*a,b" with the image "x,y" breaks three rules and
    // is refused for its asterisk.
    const Case cases[] = {
        {"disabled parent before an empty text", [&] { disabledRoot->addChild(u""); },
         u"The parent menu, 'Off', is disabled."},
        {"empty text", [] { MenuModel::create(u""); }, u"A MenuModel must always have text."},
        {"leading asterisk", [] { MenuModel::create(u"*bold"); },
         u"Text can't start with an asterisk: *bold"},
        {"leading asterisk before a separator", [] { MenuModel::create(u"*a,b", u"x,y"); },
         u"Text can't start with an asterisk: *a,b"},
        {"separator in the text before one in the image path",
         [] { MenuModel::create(u"a,b", u"x,y"); }, u"Text can't contain the ',' character: a,b"},
        {"separator in the image path", [&] { enabledRoot->addChild(u"Open", u"images\\a,b.bmp"); },
         u"ImagePath can't contain the ',' character: images\\a,b.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.make), c.message);
    }
    // The checks must run before the child is linked in, or a refused call would leave a
    // half-valid node in the tree.
    EXPECT_FALSE(enabledRoot->hasChildren()) << "a refused child is not appended";
    EXPECT_FALSE(disabledRoot->hasChildren());
}

TEST(MenuModel, KeepsChildrenInOrderAndNamesEachByItsPath)
{
    auto root = MenuModel::create(u"Kelvane...");
    // addChild() returns a reference to the node inside the tree. It has to stay valid while
    // siblings are added, since its address is compared after "More" has joined.
    MenuModel& start = root->addChild(u"Start Kelvane", u"images\\Ink.bmp");
    MenuModel& more = root->addChild(u"More");
    // A disabled node may stand below an enabled one; what is refused is adding children to the
    // disabled node.
    MenuModel& deep = more.addChild(u"Deeper", false);

    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0], &start);
    EXPECT_EQ(root->children()[1], &more);
    EXPECT_EQ(start.parent(), root.get());
    EXPECT_EQ(start.imagePath(), u"images\\Ink.bmp");
    // No image is an empty optional, which is not the same as an image path that is an empty
    // string.
    EXPECT_FALSE(more.imagePath().has_value());
    EXPECT_FALSE(deep.isEnabled());
    EXPECT_FALSE(deep.hasChildren());
    EXPECT_TRUE(deep.children().empty());

    EXPECT_EQ(root->path(), u"Kelvane...");
    EXPECT_EQ(start.path(), u"Kelvane...,Start Kelvane");
    // The path joins the texts from the root down with commas. As a text cannot contain a comma, a
    // path splits back into its texts without doubt.
    EXPECT_EQ(deep.path(), u"Kelvane...,More,Deeper");
}

TEST(MenuModel, WritesOneLinePerNodeInPreOrder)
{
    auto root = MenuModel::create(u"Kelvane...");
    root->addChild(u"Add to Tallylist", u"images\\AppIcon.bmp");
    MenuModel& more = root->addChild(u"More");
    more.addChild(u"Off", false);
    // An empty image path leaves nothing between the two commas, while a missing one is written as
    // the marker Nu1l$#@, so the two can be told apart when read.
    more.addChild(u"Blank image", u"");
    root->addChild(u"Last");

    // A node is followed by its whole subtree before its next sibling: "Last" comes after both
    // children of "More" and goes back from two asterisks to one.
    EXPECT_EQ(root->toLines(),
              (Lines {
                  u"Kelvane...,Nu1l$#@,enabled",
                  u"*Add to Tallylist,images\\AppIcon.bmp,enabled",
                  u"*More,Nu1l$#@,enabled",
                  u"**Off,Nu1l$#@,disabled",
                  u"**Blank image,,enabled",
                  u"*Last,Nu1l$#@,enabled",
              }));
    EXPECT_EQ(more.toLines().front(), u"More,Nu1l$#@,enabled") << "the node itself is at depth 0";
}

TEST(MenuModel, ParsesOneLine)
{
    struct Case
    {
        std::u16string line;
        std::u16string text;
        MenuModel::ImagePath imagePath;
        bool enabled;
    };
    // A single trailing comma is accepted and changes nothing; two are refused, as the table of
    // malformed lines shows.
    const Case cases[] = {
        {u"Open,Nu1l$#@,enabled", u"Open", std::nullopt, true},
        {u"Open,images\\o.bmp,disabled", u"Open", u"images\\o.bmp", false},
        {u"Open,,enabled", u"Open", u"", true},
        {u"Open,Nu1l$#@,enabled,", u"Open", std::nullopt, true},
        {u"\u6587\u4ef6,\u753b\u50cf.bmp,enabled", u"\u6587\u4ef6", u"\u753b\u50cf.bmp", true},
    };
    for (const Case& c : cases) {
        // Each unit is cut down to a char, so the Chinese case has an unreadable label. It is only
        // a label; the checks use the full text.
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        const auto node = MenuModel::fromLine(c.line);
        EXPECT_EQ(node->text(), c.text);
        EXPECT_EQ(node->imagePath(), c.imagePath);
        EXPECT_EQ(node->isEnabled(), c.enabled);
        // toLine() writes no trailing comma, so the one case that was read with it gets it added
        // back before the comparison.
        EXPECT_EQ(node->toLine() + (c.line.back() == u',' ? u"," : u""), c.line)
            << "the line is written back as it was read";
    }
}

TEST(MenuModel, RefusesMalformedLines)
{
    struct Case
    {
        std::u16string line;
        std::u16string message;
    };
    // The number of fields is the first hurdle: two or four give the "Unable to parse" message,
    // which quotes the whole line. The third field must then match in lower case exactly, so
    // "Enabled" is refused. An empty text gets the same message as create() gives for it.
    const Case cases[] = {
        {u"", u"The text cannot be null."},
        {u"Open,enabled",
         u"Unable to parse 'Open,enabled'.  Should be 'text,imagepath,enabled/disabled'"},
        {u"Open,x,enabled,more",
         u"Unable to parse 'Open,x,enabled,more'.  Should be 'text,imagepath,enabled/disabled'"},
        {u"Open,x,enabled,,",
         u"Unable to parse 'Open,x,enabled,,'.  Should be 'text,imagepath,enabled/disabled'"},
        {u"Open,x,Enabled", u"Must be either 'enabled' or 'disabled', this is 'Enabled'"},
        {u"Open,x,DISABLED", u"Must be either 'enabled' or 'disabled', this is 'DISABLED'"},
        {u",x,enabled", u"A MenuModel must always have text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(refusal([&] { MenuModel::fromLine(c.line); }), c.message);
    }

    // The form that takes a parent adds the parsed node to it, so a well-formed line is still
    // refused when that parent is disabled.
    auto off = MenuModel::create(u"Off", false);
    EXPECT_EQ(refusal([&] { MenuModel::fromLine(*off, u"Open,Nu1l$#@,enabled"); }),
              u"The parent menu, 'Off', is disabled.");
}

TEST(MenuModel, ReadsBackTheTreeItWrote)
{
    // The seven lines have the depths 0, 1, 2, 3, 2, 1, 1, so the reader must find the right
    // parent again each time the depth falls.
    auto root = MenuModel::create(u"Kelvane...");
    MenuModel& first = root->addChild(u"First", u"images\\1.bmp");
    MenuModel& inner = first.addChild(u"Inner");
    inner.addChild(u"Innermost \u00e9\u4e2d", false);
    first.addChild(u"Second inner", u"");
    root->addChild(u"Second", false);
    root->addChild(u"Third");

    const auto read = MenuModel::fromLines(root->toLines());
    // Comparing the lines covers text, image, state and depth of the whole tree at once; the two
    // checks after it cover the links to the parents.
    EXPECT_EQ(read->toLines(), root->toLines());
    EXPECT_EQ(read->children()[0]->children()[0]->children()[0]->path(),
              u"Kelvane...,First,Inner,Innermost \u00e9\u4e2d");
    EXPECT_EQ(read->children()[2]->parent(), read.get()) << "a drop of two levels";
}

TEST(MenuModel, ReadsTreesFromUnusualButValidLines)
{
    // A first line with one asterisk is a root; a line without asterisks after a tree
    // starts another, and the last tree is the result.
    const auto starred = MenuModel::fromLines({u"*Root,Nu1l$#@,enabled", u"**Kid,Nu1l$#@,enabled"});
    // Depth counts from the first line: with a root at one asterisk, the line with two is its
    // direct child.
    EXPECT_EQ(starred->text(), u"Root");
    ASSERT_EQ(starred->children().size(), 1u);

    const auto second = MenuModel::fromLines({u"A,Nu1l$#@,enabled", u"*A1,Nu1l$#@,enabled",
                                              u"B,Nu1l$#@,enabled", u"*B1,Nu1l$#@,enabled"});
    EXPECT_EQ(second->text(), u"B");
    EXPECT_EQ(second->children()[0]->text(), u"B1");
}

TEST(MenuModel, RefusesMalformedListsOfLines)
{
    struct Case
    {
        const char* name;
        Lines lines;
        std::u16string message;
    };
    // Depth may rise by one at most: after "A" at depth 0, "**B" gives lastDepth=0 depth=2. A line
    // without asterisks is malformed when the root had one, although it starts a new tree when the
    // root had none. The "Malformed" messages quote the line whole, but the field parser sees it
    // without its asterisks, so "*B,enabled" is reported as 'B,enabled'.
    const Case cases[] = {
        {"no lines", {}, u"A menu needs at least one line."},
        {"an empty line", {u"A,Nu1l$#@,enabled", u""}, u"Malformed menu line: ''"},
        {"only asterisks", {u"A,Nu1l$#@,enabled", u"**"}, u"Malformed menu line: '**'"},
        {"a rise of two levels",
         {u"A,Nu1l$#@,enabled", u"**B,Nu1l$#@,enabled"},
         u"lastDepth=0 depth=2"},
        {"a child of a disabled entry",
         {u"A,Nu1l$#@,enabled", u"*Off,Nu1l$#@,disabled", u"**B,Nu1l$#@,enabled"},
         u"The parent menu, 'Off', is disabled."},
        {"a drop above the root",
         {u"*A,Nu1l$#@,enabled", u"B,Nu1l$#@,enabled"},
         u"Malformed menu line: 'B,Nu1l$#@,enabled'"},
        {"a bad line inside",
         {u"A,Nu1l$#@,enabled", u"*B,enabled"},
         u"Unable to parse 'B,enabled'.  Should be 'text,imagepath,enabled/disabled'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal([&] { MenuModel::fromLines(c.lines); }), c.message);
    }
}

TEST(MenuModel, FailureMessagesReadAsUtf8)
{
    // Catches the standard base type on purpose: code that knows only std::invalid_argument must
    // get a readable what(). It is UTF-8, so U+4E2D appears as the three bytes e4 b8 ad.
    try {
        MenuModel::create(u"*\u4e2d");
        FAIL() << "nothing was refused";
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), "Text can't start with an asterisk: *\xe4\xb8\xad");
    }
}

} // namespace
} // namespace Kelvane::Link
