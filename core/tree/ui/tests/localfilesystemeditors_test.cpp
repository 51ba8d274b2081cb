/*
 * Checks how settings find the editors for their page: local file system settings get one label
 * once their editors are registered, while a class without any leaves the page untouched.
 */
#include <core/tree/ui/localfilesystemeditors.h>

#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingseditors.h>
#include <core/tree/local/localfilesystemsettings.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QLabel>
#include <QLayout>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace Kelvane::TreeUi {
namespace {

/// Settings of a widget-free class for which nobody registered editors.
class BareSettings : public Settings::MapSettings
{
public:
    // The class adds no state of its own, so a new object serves as the copy.
    std::unique_ptr<Core::SettingsInterface> copy() const override
    {
        return std::make_unique<BareSettings>();
    }

protected:
    void initialiseDefaults() override { }
};

TEST(LocalFileSystemEditorsTest, ThePageOfTheLocalSettingsIsOneWrappingLabel)
{
    // Has to come before createEditorsOf(), which returns false for settings without registered
    // editors.
    LocalFileSystemEditors::registerEditors();
    Tree::LocalFileSystemType type;
    const auto settings = type.createSettings();
    QWidget page;
    ASSERT_TRUE(Settings::SettingsEditors::createEditorsOf(*settings, &page, QVariant()));
    const auto labels = page.findChildren<QLabel*>();
    // An ASSERT, because labels[0] is read next.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->wordWrap());
    EXPECT_FALSE(labels[0]->text().isEmpty());
    ASSERT_NE(page.layout(), nullptr);
    EXPECT_EQ(page.layout()->contentsMargins(), QMargins(5, 5, 5, 5));
}

// The false result has to come with no side effects, so that the caller can still lay out the page
// itself.
TEST(LocalFileSystemEditorsTest, SettingsWithoutEditorsLeaveThePageAlone)
{
    BareSettings settings;
    QWidget page;
    EXPECT_FALSE(Settings::SettingsEditors::createEditorsOf(settings, &page, QVariant()));
    EXPECT_EQ(page.layout(), nullptr);
    EXPECT_TRUE(page.children().isEmpty());
}

} // namespace
} // namespace Kelvane::TreeUi
