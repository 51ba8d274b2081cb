/*
 * Checks how plugin metadata becomes a BundleManifest, using JSON built in memory, so no module
 * file is needed. One helper wraps a bundle's JSON the way a plugin loader delivers it. The tests
 * pass the result to fromPluginMetaData and look at the values read, or at the exact text of the
 * BundleFailure for broken input. The rules for symbolic names are also tested directly, through
 * isValidSymbolicName.
 */
#include <platform/bundlemanifest.h>
#include <platform/failures.h>
#include <tests/support/qtprinters.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace Kelvane::Platform {
namespace {

// The plugin metadata a module carries, around the bundle's own JSON.
QJsonObject pluginMetaData(const QByteArray& bundleJson,
                           const QString& iid = QStringLiteral(KELVANE_BUNDLE_IID))
{
    // The bundle's JSON goes under "MetaData", beside the interface id and the class name that Qt
    // stores for a plugin.
    QJsonObject object;
    object.insert(QStringLiteral("IID"), iid);
    object.insert(QStringLiteral("className"), QStringLiteral("SomeBundle"));
    // A null array leaves the key out altogether, while "{}" inserts an empty object; the two lead
    // to different failures. JSON that does not parse also ends up as an empty object, so a typo
    // in a test's text shows up as a missing 'symbolicName'.
    if (!bundleJson.isNull())
        object.insert(QStringLiteral("MetaData"), QJsonDocument::fromJson(bundleJson).object());
    return object;
}

// The first contribution sets every key and the second only the two required ones, so one manifest
// covers both full and minimal entries.
TEST(BundleManifestTest, ReadsNameVersionAndContributionsInDeclarationOrder)
{
    const BundleManifest manifest = BundleManifest::fromPluginMetaData(pluginMetaData(R"({
        "symbolicName": "kelvane.text",
        "version": "1.2.0.beta",
        "contributions": [
            { "extensionPoint": "kelvane.core.differs", "element": "differ", "id": "text",
              "class": "TextDifferType", "attributes": { "icon": "text.png", "empty": "" } },
            { "extensionPoint": "kelvane.core.differs", "element": "differ" }
        ]
    })"));

    EXPECT_EQ(manifest.symbolicName(), QStringLiteral("kelvane.text"));
    // The fourth part of "1.2.0.beta" is text and stays separate from the three numbers.
    EXPECT_EQ(manifest.version(), Version(1, 2, 0, QStringLiteral("beta")));
    // An assertion that ends the test, since the indexing below would run out of range on a
    // shorter list.
    ASSERT_EQ(manifest.contributions().size(), 2);
    const Contribution first = manifest.contributions()[0];
    // The contribution's JSON does not name its bundle: this value comes from the manifest's own
    // symbolicName.
    EXPECT_EQ(first.contributorName(), QStringLiteral("kelvane.text"));
    EXPECT_EQ(first.extensionPointId(), QStringLiteral("kelvane.core.differs"));
    EXPECT_EQ(first.elementName(), QStringLiteral("differ"));
    EXPECT_EQ(first.id(), QStringLiteral("text"));
    EXPECT_EQ(first.className(), QStringLiteral("TextDifferType"));
    EXPECT_EQ(first.attribute(QStringLiteral("icon")), QStringLiteral("text.png"));
    // An attribute declared as "" is empty but not null, and a missing one is null, so callers can
    // tell them apart. Comparing with an empty string would not show the difference, as QString
    // treats null and empty as equal.
    EXPECT_FALSE(first.attribute(QStringLiteral("empty")).isNull());
    EXPECT_TRUE(first.attribute(QStringLiteral("missing")).isNull());
    const Contribution second = manifest.contributions()[1];
    // Leaving out the optional keys is no failure; they read as empty.
    EXPECT_TRUE(second.id().isEmpty());
    EXPECT_TRUE(second.className().isEmpty());
    EXPECT_TRUE(second.attributes().isEmpty());

    // The 'contributions' key itself may be missing, and a version of a single number is enough.
    const BundleManifest bare = BundleManifest::fromPluginMetaData(
        pluginMetaData(R"({ "symbolicName": "a", "version": "1" })"));
    EXPECT_TRUE(bare.contributions().isEmpty());
}

// BundleFailure is the type that Framework's constructor catches around this call to skip one
// module and go on; another exception type would end the construction. That holds for the
// malformed version too.
TEST(BundleManifestTest, BrokenMetadataIsABundleFailureThatSaysWhatIsWrong)
{
    // Each row breaks one thing, so its message can't come from another check. Contributions are
    // counted from 0: in "class not a text" the first entry is valid and the second is wrong, so
    // the message names contribution 1.
    const struct
    {
        // Labels the row in the test output only.
        const char* name;
        QJsonObject metaData;
        // Compared whole, so rewording a message in the reader means changing its row here.
        QString message;
    } cases[] = {
        {"not a plugin", QJsonObject(), QStringLiteral("It is not a plugin module.")},
        {"other interface", pluginMetaData(R"({})", QStringLiteral("org.other/1")),
         QStringLiteral(
             "Its plugin interface 'org.other/1' is not the bundle interface '" KELVANE_BUNDLE_IID
             "'.")},
        {"no bundle metadata", pluginMetaData(QByteArray()),
         QStringLiteral("It has no bundle metadata.")},
        {"no symbolic name", pluginMetaData(R"({ "version": "1" })"),
         QStringLiteral("The metadata has no text 'symbolicName'.")},
        {"symbolic name not a text", pluginMetaData(R"({ "symbolicName": 3, "version": "1" })"),
         QStringLiteral("The metadata has no text 'symbolicName'.")},
        {"path as symbolic name", pluginMetaData(R"({ "symbolicName": "../x", "version": "1" })"),
         QStringLiteral("Invalid symbolic name '../x'.")},
        {"no version", pluginMetaData(R"({ "symbolicName": "a" })"),
         QStringLiteral("The metadata has no text 'version'.")},
        {"bad version", pluginMetaData(R"({ "symbolicName": "a", "version": "1.x" })"),
         QStringLiteral("Invalid version '1.x'.")},
        {"unknown key", pluginMetaData(R"({ "symbolicName": "a", "version": "1", "vendor": "b" })"),
         QStringLiteral("The metadata has an unknown key 'vendor'.")},
        {"contributions not an array",
         pluginMetaData(R"({ "symbolicName": "a", "version": "1", "contributions": {} })"),
         QStringLiteral("The metadata's 'contributions' are not an array.")},
        {"contribution not an object",
         pluginMetaData(R"({ "symbolicName": "a", "version": "1", "contributions": ["x"] })"),
         QStringLiteral("Contribution 0 is not an object.")},
        {"no extension point", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "element": "e" }] })"),
         QStringLiteral("Contribution 0 has no text 'extensionPoint'.")},
        {"no element", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "extensionPoint": "p" }] })"),
         QStringLiteral("Contribution 0 has no text 'element'.")},
        {"class not a text", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "extensionPoint": "p", "element": "e" },
                                               { "extensionPoint": "p", "element": "e",
                                                 "class": 1 }] })"),
         QStringLiteral("Contribution 1 has a 'class' that is not a text.")},
        {"misspelt key", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "extensionPoint": "p", "element": "e",
                                                 "clas": "C" }] })"),
         QStringLiteral("Contribution 0 has an unknown key 'clas'.")},
        {"attributes not an object", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "extensionPoint": "p", "element": "e",
                                                 "attributes": [] }] })"),
         QStringLiteral("Contribution 0 has 'attributes' that are not an object.")},
        {"attribute not a text", pluginMetaData(R"({ "symbolicName": "a", "version": "1",
                             "contributions": [{ "extensionPoint": "p", "element": "e",
                                                 "attributes": { "icon": true } }] })"),
         QStringLiteral("Contribution 0 has an attribute 'icon' that is not a text.")},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure reported inside the loop, which otherwise shows the
        // same source line for every row.
        SCOPED_TRACE(c.name);
        try {
            BundleManifest::fromPluginMetaData(c.metaData);
            // Reached only when broken metadata was accepted. It records the failure without
            // throwing, so the remaining rows still run.
            ADD_FAILURE() << "read";
        } catch (const BundleFailure& failure) {
            EXPECT_EQ(QString::fromUtf8(failure.what()), c.message);
        }
    }
}

// Names are checked word by word between the dots, so a dot is allowed only with a word on both
// sides.
TEST(BundleManifestTest, SymbolicNamesAreDottedWordsThatCanNeverBePaths)
{
    // Hyphens, underscores, digits and capital letters are all accepted within a word.
    for (const QString& name :
         {QStringLiteral("kelvane"), QStringLiteral("kelvane.core"), QStringLiteral("a-b_c.D9")}) {
        EXPECT_TRUE(BundleManifest::isValidSymbolicName(name)) << name.toStdString();
    }
    // Besides both kinds of slash, this covers the empty words: "a..b" has one between its dots,
    // ".a" one before and "a." one after. A null name, a space and a letter outside ASCII are
    // refused as well.
    for (const QString& name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a..b"),
          QStringLiteral(".a"), QStringLiteral("a."), QStringLiteral("a/b"), QStringLiteral("a\\b"),
          QStringLiteral("a b"), QStringLiteral("\u00e4")}) {
        EXPECT_FALSE(BundleManifest::isValidSymbolicName(name)) << name.toStdString();
    }
}

} // namespace
} // namespace Kelvane::Platform
