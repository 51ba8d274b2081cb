/*
 * Opens whole image panels on picture files written to a temporary directory and checks zoom,
 * centre, info texts and error dialogs. The fixture shows a host window and waits until it is
 * active; its open helper then builds a panel and returns once loading has ended and the first
 * zoom is made, so a test can read the states at once. Window size matters throughout, because it
 * decides whether an image is fitted or shown at zoom 1. Tests that open a panel delete it
 * themselves at their end.
 */
#include <differs/image/view/imagedifferstype.h>
#include <differs/image/view/imagepanels.h>

#include <differs/image/imagedifferssettings.h>
#include <differs/image/loadedimage.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/vfs/fileentry.h>

#include <tests/support/localfilesystem.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace Kelvane::ImageView {
namespace {

using namespace Qt::StringLiterals;

// Stands in for the window around a comparison: the tool bar lies above the content area. Title
// and title image are kept for the tests to read, while closing, dirty state and tool tips are
// ignored.
class TestHost : public Compare::ComparisonHost
{
public:
    TestHost()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        // The stretch of 1 gives the content all height the tool bar does not need.
        layout->addWidget(&content, 1);
    }
    void close() override { }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return shownTitle; }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return false; }
    void setDirty(bool) override { }
    void setTitleImage(const QString& key) override { titleImage = key; }
    void setTitle(const QString& text) override { shownTitle = text; }
    void bringToFront() override { }
    void setToolTip(const QString&) override { }

    // Has to stay ahead of bar and content, which take it as parent. Members die in reverse order,
    // so both leave the window before it is destroyed and it does not try to delete them as its
    // children.
    QWidget window;
    QToolBar bar {&window};
    QWidget content {&window};
    QString shownTitle;
    QString titleImage;
};

// Finds the boxes by object name among the top-level widgets, hidden ones included.
QList<QWidget*> errorBoxes()
{
    QList<QWidget*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"imageDecodeError"_s)
            boxes.append(widget);
    }
    return boxes;
}

class PanelFixture : public ::testing::Test
{
protected:
    PanelFixture()
        : type(std::make_shared<ImageDifferType>())
        , choice(std::make_shared<const Compare::DifferDescriptor>(u"kelvane.image"_s, type,
                                                                   std::nullopt, true),
                 nullptr)
    {
        // The tests rely on this size: 100 × 80 images fit into it at zoom 1, an image 3000 pixels
        // wide does not.
        host.window.resize(1000, 700);
        host.window.show();
        QApplication::setActiveWindow(&host.window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host.window));
    }
    ~PanelFixture() override
    {
        // errorBoxes() returns a list of its own, so deleting a box does not disturb the loop. A
        // box left behind would be counted by a later test.
        for (QWidget* box : errorBoxes())
            delete box;
    }

    // Writes a PNG whatever suffix the name has, and returns its full path. A second call with the
    // same name replaces the file.
    QString writeImage(const char* name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Creates the panel on the host and runs the event loop until it has loaded and zoomed. The
    // caller has to delete the result.
    template<typename Panel>
    Panel* open(const QStringList& paths)
    {
        Compare::FileItems items;
        for (const QString& path : paths)
            items.append(Testing::LocalFileSystemScope::item(path));
        auto* panel = new Panel(host, items, choice);
        // The spy is connected after construction, so loadEnded has to come from the event loop. A
        // signal sent inside the constructor would be missed and the wait would run its full 20
        // seconds.
        QSignalSpy ended(panel, &Compare::InputComparisonPanel::loadEnded);
        EXPECT_TRUE(ended.wait(20000));
        // The flag has to be true for the truncated and the deleted file too, since their tests
        // also come through here. After a failed wait value(0) gives an empty default, so this
        // fails without a crash.
        EXPECT_TRUE(ended.value(0).value(0).toBool());
        // The first zoom may come after the end of loading; this allows it up to 200 × 10 ms, two
        // seconds.
        for (int i = 0; i < 200 && !panel->firstZoomDone(); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(panel->firstZoomDone());
        return panel;
    }

    QTemporaryDir dir;
    Testing::LocalFileSystemScope local;
    TestHost host;
    // Initialised before choice, whose descriptor takes a copy of this pointer; in the reverse
    // order it would copy a pointer not yet constructed.
    std::shared_ptr<ImageDifferType> type;
    Compare::DifferChoice choice;
};

TEST_F(PanelFixture, smallImagesOpenAtActualSizeAndAWideOneFitted)
{
    const QString a = writeImage("a.png", QSize(100, 80), Qt::red);
    const QString b = writeImage("b.png", QSize(100, 80), Qt::blue);
    auto* panel = open<ImageComparisonPanel>({a, b});
    EXPECT_DOUBLE_EQ(1.0, panel->view()->stateA()->zoom());
    EXPECT_DOUBLE_EQ(1.0, panel->view()->stateB()->zoom());
    EXPECT_EQ(Image::DoublePoint(50, 40), panel->view()->stateA()->centre());
    EXPECT_TRUE(panel->view()->isLinked());
    // The title image is a key of the core's image registry.
    EXPECT_TRUE(QFile::exists(u":/kelvane/core/images/"_s + host.titleImage))
        << host.titleImage.toStdString();
    delete panel;

    // The host window is 1000 pixels wide, so 3000 columns cannot be shown at zoom 1.
    const QString wide = writeImage("wide.png", QSize(3000, 80), Qt::green);
    panel = open<ImageComparisonPanel>({wide, b});
    EXPECT_LT(panel->view()->stateA()->zoom(), 1.0);
    delete panel;
}

TEST_F(PanelFixture, aSingleImageOpensAtActualSizeWhenSmallAndFittedWhenLarge)
{
    auto* panel = open<SingleImagePanel>({writeImage("small.png", QSize(20, 10), Qt::red)});
    EXPECT_DOUBLE_EQ(1.0, panel->state()->zoom());
    delete panel;
    panel = open<SingleImagePanel>({writeImage("large.png", QSize(5000, 4000), Qt::red)});
    EXPECT_LT(panel->state()->zoom(), 1.0);
    EXPECT_EQ(Image::DoublePoint(2500, 2000), panel->state()->centre());
    delete panel;
}

TEST_F(PanelFixture, theInfoPanelReportsOnlyThePartOfTheImageThePaneShows)
{
    // A wide image fitted into a tall pane: the pane shows bands above and below the image.
    host.window.resize(500, 900);
    QTest::qWait(50);
    auto* panel = open<SingleImagePanel>({writeImage("wide.png", QSize(4900, 3266), Qt::red)});
    ASSERT_LT(panel->state()->zoom(), 1.0);
    // The bands mean that the pane's view starts above row 0, yet the texts give 0, 0 and the full
    // image size: the region is clipped to the image.
    EXPECT_EQ(u"at 0, 0"_s, panel->info()->positionText()->text());
    EXPECT_EQ(u"4900 × 3266"_s, panel->info()->regionSizeText()->text());

    // Scrolled to a corner at a larger zoom, the region is clipped where the image ends.
    panel->state()->setZoom(1.0);
    panel->state()->setCentre(Image::DoublePoint(4900, 0));
    const Image::DoubleRect view = panel->state()->pane()->viewRect();
    // With the centre on the top right corner, only the left and lower halves of the view lie on
    // the image. A view 481 wide starts at 4900 - 240.5, cut to 4659, and shows 240 columns.
    EXPECT_EQ(u"at %1, 0"_s.arg(static_cast<int>(4900 - view.width / 2)),
              panel->info()->positionText()->text());
    EXPECT_EQ(
        u"%1 × %2"_s.arg(static_cast<int>(view.width / 2)).arg(static_cast<int>(view.height / 2)),
        panel->info()->regionSizeText()->text());
    delete panel;
}

// The fitted zoom of a state for its pane's present size.
double fittedZoom(Image::ImageViewState& state)
{
    const Image::DoubleRect view = state.pane()->viewRect();
    // The tighter direction wins: 3000 × 2000 in a view of 690 × 400 gives 0.23 and 0.2, so 0.2.
    return std::min(view.width / state.image().width(), view.height / state.image().height());
}

struct FitCase
{
    const char* name;
    bool single;
};

class FitFollowsTheWindow : public PanelFixture, public ::testing::WithParamInterface<FitCase>
{
protected:
    // The panel and the states it shows.
    std::pair<QWidget*, QList<Image::ImageViewState*>> openLarge()
    {
        // Larger than every window size used here, so the fitted zoom stays below 1 at each of
        // them.
        const QString a = writeImage("fit-a.png", QSize(3000, 2000), Qt::red);
        const QString b = writeImage("fit-b.png", QSize(3000, 2000), Qt::blue);
        if (GetParam().single) {
            auto* panel = open<SingleImagePanel>({a});
            return {panel, {panel->state()}};
        }
        auto* panel = open<ImageComparisonPanel>({a, b});
        return {panel, {panel->view()->stateA(), panel->view()->stateB()}};
    }
    void resizeWindow(QSize size)
    {
        host.window.resize(size);
        // Runs the event loop so that layout and resize events reach the panes before a zoom is
        // read.
        QTest::qWait(50);
    }
};

TEST_P(FitFollowsTheWindow, untilTheUserZooms)
{
    resizeWindow(QSize(700, 500));
    auto [panel, states] = openLarge();
    for (Image::ImageViewState* state : states)
        EXPECT_DOUBLE_EQ(fittedZoom(*state), state->zoom());
    const double small = states.first()->zoom();

    resizeWindow(QSize(1400, 1000));
    for (Image::ImageViewState* state : states) {
        // Both window sides were doubled, so a zoom that merely stayed as it was fails here.
        EXPECT_GT(state->zoom(), small * 1.5);
        EXPECT_DOUBLE_EQ(fittedZoom(*state), state->zoom());
        EXPECT_EQ(Image::DoublePoint(1500, 1000), state->centre());
    }

    // A zoom by the user ends the fitting: the next resize has to leave this value alone.
    static_cast<ImagePane*>(states.first()->pane())->wheelZoom(2);
    const double zoomed = states.first()->zoom();
    resizeWindow(QSize(800, 600));
    EXPECT_DOUBLE_EQ(zoomed, states.first()->zoom());
    // Shows that the kept zoom is not by chance the fitted one for the new size.
    EXPECT_NE(fittedZoom(*states.first()), states.first()->zoom());
    delete panel;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Panels, FitFollowsTheWindow,
                         ::testing::Values(FitCase {"comparison", false}, FitCase {"single", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(PanelFixture, aTruncatedFileShowsTheSubstituteAndOneErrorBox)
{
    const QString good = writeImage("good.png", QSize(64, 64), Qt::red);
    const QString broken = writeImage("broken.png", QSize(64, 64), Qt::blue);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Half the file is still there to be opened, but its picture data is incomplete, so decoding
    // fails where reading does not.
    file.resize(file.size() / 2);
    file.close();
    auto* panel = open<ImageComparisonPanel>({good, broken});
    QTRY_COMPARE(errorBoxes().size(), 1);
    // Leaves time for a second box to turn up before the count is taken again.
    QTest::qWait(50);
    ASSERT_EQ(1, errorBoxes().size());
    auto* box = qobject_cast<QMessageBox*>(errorBoxes().first());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->text().contains(broken)) << box->text().toStdString();
    EXPECT_EQ(Image::LoadedImage::substitutePicture(), panel->view()->stateB()->image());
    EXPECT_EQ(QSize(64, 64), panel->view()->stateA()->image().size());
    EXPECT_EQ(u"64 × 64"_s, panel->infoA()->sizeText()->text());
    // The text tells of the failure and does not give the size of the substitute picture.
    EXPECT_EQ(u"Unreadable"_s, panel->infoB()->sizeText()->text());
    delete panel;
}

TEST_F(PanelFixture, aFileDeletedAfterTheChoiceShowsTheSubstituteAndTheProblemDialog)
{
    const QString gone = writeImage("gone.png", QSize(10, 10), Qt::red);
    const QString kept = writeImage("kept.png", QSize(10, 10), Qt::blue);
    // The file goes before the panel is built, so the load itself fails. That leads to the problem
    // dialog, not to a decode error box.
    ASSERT_TRUE(QFile::remove(gone));
    auto* panel = open<ImageComparisonPanel>({gone, kept});
    EXPECT_EQ(Image::LoadedImage::substitutePicture(), panel->view()->stateA()->image());
    EXPECT_EQ(u"Unreadable"_s, panel->infoA()->sizeText()->text());
    EXPECT_EQ(u"10 × 10"_s, panel->infoB()->sizeText()->text());
    // Looks the dialog up by class name and skips hidden ones; the result is null while none is
    // shown.
    const auto problemDialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("Kelvane::Ui::ProblemDialog") && widget->isVisible())
                return widget;
        }
        // The cast gives both returns the type QWidget*, which the lambda needs to deduce its
        // result.
        return static_cast<QWidget*>(nullptr);
    };
    QTRY_VERIFY(problemDialog() != nullptr);
    problemDialog()->close();
    EXPECT_TRUE(errorBoxes().isEmpty());
    delete panel;
}

TEST(ImageDifferType, namesAPanelForOneOrTwoInputsAndTakesImages)
{
    ImageDifferType type;
    const Core::FileItem item(Core::ItemPath::topLevel(u"local"_s, u"/x.png"_s));
    // The number of items decides the panel: the same item once or twice gives different classes,
    // none or three throw.
    EXPECT_EQ(u"SingleImagePanel"_s, type.panelClassFor({item}).name);
    EXPECT_EQ(u"ImageComparisonPanel"_s, type.panelClassFor({item, item}).name);
    EXPECT_THROW(type.panelClassFor({}), std::invalid_argument);
    EXPECT_THROW(type.panelClassFor({item, item, item}), std::invalid_argument);
    const auto settings = type.createSettings();
    EXPECT_NE(nullptr, dynamic_cast<Image::ImageDifferSettings*>(settings.get()));
    EXPECT_TRUE(type.settingsFile().endsWith(u"/kelvane.image/image.settings"_s));
}

} // namespace
} // namespace Kelvane::ImageView
