/*
 * Tests the window that lists live colours, images and fonts, together with the tracker it reads
 * from. Tracking is switched through an environment variable, after which a test creates
 * resources, takes a snapshot and asks for the difference, or counts the live records directly.
 * Tracking is global, so the fixture turns it off again after each test.
 */
#include "uitestsupport.h"

#include <core/ui/diagnostics/resourceinspector.h>
#include <core/ui/resources/colorcache.h>
#include <core/ui/resources/imagetools.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/resources/resourcetracker.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Ui {
namespace {

using Testing::visibleWindows;

const QString s_inspectedImages = QStringLiteral(":/test/images/");

class ResourceInspectorTest : public Testing::UiTest
{
protected:
    void track(bool on)
    {
        // Setting the variable is not enough; the tracker takes up the new value when told to read
        // the environment again.
        qputenv("KELVANE_TRACK_RESOURCES", on ? "1" : "0");
        ResourceTracker::readEnvironment();
    }

    void TearDown() override
    {
        // The pointer is null if the window has already been deleted, and deleting null does
        // nothing.
        delete m_runner.data();
        track(false);
        qunsetenv("KELVANE_TRACK_RESOURCES");
        ResourceTracker::readEnvironment();
        UiTest::TearDown();
    }

    StandaloneWindowRunner& open()
    {
        m_runner = new StandaloneWindowRunner;
        m_runner->buildWindow();
        return *m_runner;
    }

    static int warnings()
    {
        int count = 0;
        // A message box is counted through the window it belongs to, as `findChildren` searches
        // all levels below a widget but leaves out the widget itself.
        for (QWidget* top : QApplication::topLevelWidgets())
            count += top->findChildren<QMessageBox*>().size();
        return count;
    }

    QPointer<StandaloneWindowRunner> m_runner;
};

TEST_F(ResourceInspectorTest, ASnapshotThenADifferenceIsEmptyAndANewImageIsListedWithItsSite)
{
    track(true);
    StandaloneWindowRunner& runner = open();
    QWidget owner;
    ColorCache colors(&owner);
    // Made before the snapshot, so it belongs to the baseline and must not show up in the
    // difference.
    colors.color(Qt::red);
    runner.takeSnapshot();
    EXPECT_GE(runner.list()->count(), 1);
    runner.showDifference();
    EXPECT_EQ(runner.list()->count(), 0);
    EXPECT_EQ(runner.countsLabel()->text(), QStringLiteral("Nothing listed"));

    NamedResource images(s_inspectedImages); // its default image is made by the registry itself
    // The recorded site is compared with this number, so the `image` call has to stay on the very
    // next line.
    const int line = __LINE__ + 1;
    images.image(QStringLiteral("red.svg"));
    colors.color(Qt::blue);
    runner.showDifference();
    // The registry's default image, red.svg and the blue colour; red was in the snapshot.
    ASSERT_EQ(runner.list()->count(), 3);
    const auto& shown = runner.shown();
    const auto red = std::find_if(shown.begin(), shown.end(), [](const auto& record) {
        return record.description == QStringLiteral("Image red.svg");
    });
    ASSERT_NE(red, shown.end());
    EXPECT_TRUE(
        red->site.startsWith(QStringLiteral("resourceinspector_test.cpp:") + QString::number(line)))
        << red->site.toStdString();
    EXPECT_EQ(runner.countsLabel()->text(), QStringLiteral("1 colours\n2 images"));

    // Rows of the list and records in `shown` have the same order, so the record's index selects
    // its row.
    runner.list()->setCurrentRow(static_cast<int>(red - shown.begin()));
    runner.stackCheck()->setChecked(true);
    EXPECT_TRUE(runner.stackText()->isVisible());
    EXPECT_TRUE(runner.stackText()->toPlainText().contains(red->site));
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ResourceInspectorTest, ReleasedResourcesLeaveTheList)
{
    track(true);
    const auto held = [] {
        return ResourceTracker::live().size();
    };
    // Compared with a baseline, since other resources may be live already.
    const std::size_t before = held();
    {
        auto owner = std::make_unique<QWidget>();
        ColorCache colors(owner.get());
        ImageTools tools(owner.get(), 4, ImageToolsMode::LEFT);
        colors.color(Qt::green);
        QPixmap source(4, 4);
        source.fill(Qt::black);
        tools.padded(source);
        // One colour and one padded image.
        EXPECT_EQ(held(), before + 2);
        // The cache and the tools are still in scope here, so the drop is due to the owner alone.
        owner.reset(); // the owner going drops both
        EXPECT_EQ(held(), before);
    }
    {
        NamedResource images(s_inspectedImages);
        images.font(QStringLiteral("Sans"), 9, NamedResource::BOLD);
        // Not an exact count, because the registry's default image may be recorded besides the
        // font.
        EXPECT_GT(held(), before);
    }
    EXPECT_EQ(held(), before);
}

TEST_F(ResourceInspectorTest, WithoutTrackingBothButtonsWarnAndListNothing)
{
    track(false);
    StandaloneWindowRunner& runner = open();
    NamedResource images(s_inspectedImages);
    images.image(QStringLiteral("red.svg"));
    runner.takeSnapshot();
    EXPECT_EQ(warnings(), 1);
    runner.showDifference();
    // The first warning still exists, so the count adds up to two.
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(runner.list()->count(), 0);
    EXPECT_EQ(runner.countsLabel()->text(), QStringLiteral("Nothing listed"));
}

TEST_F(ResourceInspectorTest, TheSharedActionIsMadeOnceAndOpensANewWindowEachTime)
{
    QAction* action = StandaloneWindowRunner::openAction();
    EXPECT_EQ(StandaloneWindowRunner::openAction(), action);
    EXPECT_EQ(action->text(), OpenStandaloneWindowAction::TEXT);
    action->trigger();
    action->trigger();
    const auto windows = visibleWindows<StandaloneWindowRunner>();
    EXPECT_EQ(windows.size(), 2U);
    // These windows were opened by the action and are not held in `m_runner`, so the test closes
    // them itself.
    for (StandaloneWindowRunner* window : windows)
        window->close();
}

} // namespace
} // namespace Kelvane::Ui
