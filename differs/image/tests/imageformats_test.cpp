/*
 * Checks which selections the image comparison takes, and the extension list behind that decision.
 * Entries are built from path strings under one file system name, so the decision rests on the
 * count, the folder flag and the name.
 */
#include <differs/image/imageformats.h>

#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>

#include <gtest/gtest.h>

namespace Kelvane::Image {
namespace {

// Builds an entry from a path alone; `folder` lets a test give a folder the name of an image.
std::shared_ptr<Core::FileEntry> entry(const char* path, bool folder = false)
{
    return Core::FileEntry::forPath(
        Core::ItemPath::topLevel(QStringLiteral("local"), QString::fromUtf8(path)), folder);
}

TEST(ImageFormats, acceptsOneOrTwoImageFiles)
{
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        bool accepted;
    };
    // Both ends of the count are covered: one and two pass, none and three fail. One unsuitable
    // entry refuses the whole pair, as with "/a.png" and "/b.txt". The extension is taken from the
    // last path part, so "/a.png/b" has none.
    const Case cases[] = {
        {"one png", {entry("/a/b.png")}, true},
        {"a pair", {entry("/a/b.jpg"), entry("/a/c.tif")}, true},
        {"every extension", {entry("/x.bmp"), entry("/x.gif")}, true},
        {"ico and jpeg", {entry("/x.ico"), entry("/x.jpeg")}, true},
        {"upper case", {entry("/A/B.PNG")}, true},
        {"only a dot and the extension", {entry("/a/.png")}, true},
        {"none", {}, false},
        {"three", {entry("/1.png"), entry("/2.png"), entry("/3.png")}, false},
        {"a folder named like an image", {entry("/a/b.png", true)}, false},
        {"name ending with a dot", {entry("/a/b.")}, false},
        {"no extension", {entry("/a/png")}, false},
        {"second not an image", {entry("/a.png"), entry("/b.txt")}, false},
        {"tiff is not in the list", {entry("/a.tiff")}, false},
        {"a dot in the folder only", {entry("/a.png/b")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accepted, ImageFormats::accepts(c.entries));
    }
}

TEST(ImageFormats, hasSevenLowerCaseExtensions)
{
    EXPECT_EQ(7, ImageFormats::EXTENSIONS.size());
    for (const QString& extension : ImageFormats::EXTENSIONS)
        EXPECT_EQ(extension.toLower(), extension);
}

} // namespace
} // namespace Kelvane::Image
