#include <differs/text/bundle/textdiffersettings.h>
#include <differs/text/bundle/textdiffertype.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>
#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <tests/support/qtprinters.h>

#include <QCheckBox>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace Kelvane;
using TextBundle::TextDifferSettings;
using TextBundle::TextDifferType;

std::shared_ptr<Core::FileEntry> file(qint64 size, const QString& name = QStringLiteral("a.txt"))
{
    auto entry = std::make_shared<Core::FileEntry>(1, false, true, size);
    entry->setPath(Core::ItemPath(QStringLiteral("local|/tmp/") + name));
    return entry;
}

TEST(TextDifferTypeTest, TakesOneOrTwoReadableFilesOfAtMostAMillionBytes)
{
    const auto folder = Core::FileEntry::folder(1, true);
    const auto special = Core::FileEntry::special(1, true, false);
    const auto missing = Core::FileEntry::file(1, false, 10);
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        bool taken;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"one small file", {file(10)}, true},
        {"two files", {file(10), file(0)}, true},
        {"three files", {file(1), file(1), file(1)}, false},
        {"exactly a million bytes", {file(1000000)}, true},
        {"a million and one bytes", {file(1000001)}, false},
        {"one of two too large", {file(1), file(1000001)}, false},
        {"an unknown size", {file(-1)}, false},
        {"a folder", {folder}, false},
        {"a FIFO or device", {special}, false},
        {"a missing file", {missing}, false},
        {"no entry", {nullptr}, false},
    };
    TextDifferType type;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type.canCompare(c.entries), c.taken);
        EXPECT_EQ(type.isApplicable(c.entries) != nullptr, c.taken);
    }
}

TEST(TextDifferTypeTest, TheCopyForAComparisonGetsItsLanguageAndLeavesTheStoredSettingsAlone)
{
    TextDifferType type;
    auto& stored = dynamic_cast<TextDifferSettings&>(type.settings());
    stored.setLanguageName(QStringLiteral("Stored"));
    // Without the bundle's language registry every extension is plain text.
    const auto copy = type.isApplicable({file(5, QStringLiteral("x.CPP"))});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<TextDifferSettings&>(*copy).languageName(),
              TextDifferSettings::DEFAULT_LANGUAGE_NAME);
    EXPECT_EQ(stored.languageName(), QStringLiteral("Stored"));
    EXPECT_TRUE(dynamic_cast<TextDifferSettings&>(*copy).ignoreWhitespace());
    EXPECT_FALSE(dynamic_cast<TextDifferSettings&>(*copy).showWhitespace());
}

TEST(TextDifferTypeTest, TheExtensionIsWhatFollowsTheLastDotWithItsCase)
{
    const std::pair<const char*, const char*> cases[]
        = {{"a.txt", "txt"}, {"A.TXT", "TXT"},        {"archive.tar.gz", "gz"},
           {"Makefile", ""}, {".profile", "profile"}, {"trailing.", ""}};
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TextDifferType::extensionOf(QString::fromUtf8(name)),
                  QString::fromUtf8(extension));
    }
}

TEST(TextDifferTypeTest, OnlyOneOrTwoInputsHaveAPanel)
{
    TextDifferType type;
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/tmp/a.txt")));
    EXPECT_EQ(type.panelClassFor({item}).name, QStringLiteral("SingleTextPanel"));
    EXPECT_EQ(type.panelClassFor({item, item}).name, QStringLiteral("TextComparisonPanel"));
    EXPECT_THROW(type.panelClassFor({item, item, item}), Core::IllegalArgument);
    EXPECT_THROW(type.panelClassFor({}), Core::IllegalArgument);
}

TEST(TextDifferSettingsTest, ASingleTextsFormHasNoWhitespaceComparisonBox)
{
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/tmp/a.txt")));
    struct Case
    {
        const char* name;
        QVariant context;
        int boxes;
    };
    const Case cases[] = {
        {"the stored settings", QVariant(), 2},
        {"one input", QVariant::fromValue(Compare::FileItems {item}), 1},
        {"two inputs", QVariant::fromValue(Compare::FileItems {item, item}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDifferSettings settings;
        QWidget parent;
        settings.createEditors(&parent, c.context);
        EXPECT_EQ(parent.findChildren<QCheckBox*>().size(), c.boxes);
    }
}

} // namespace
