/*
 * Checks that images, fonts, padded images and colours are made once and then handed out again,
 * and what stands in when one cannot be made. Images come from a registry bound to a path prefix,
 * either a local one or the process-wide one that core lookups use. Tests that switch or drop the
 * shared registry leave it to the fixture's teardown to put it back. Identity is compared by cache
 * key, and failures are counted as the change in the number of visible problem dialogs. The padded
 * image and colour caches are tied to a widget and must empty when it is destroyed.
 */
#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/resources/colorcache.h>
#include <core/ui/resources/descriptorimages.h>
#include <core/ui/resources/imagetools.h>
#include <core/ui/resources/namedresource.h>

#include <tests/support/qtprinters.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Ui {
namespace {

using Testing::visibleWindows;

// Keys are appended to this prefix as they are, so the closing slash is part of it.
const QString s_testImages = QStringLiteral(":/test/images/");

class ResourcesTest : public Testing::UiTest
{
protected:
    // The core registry outlives a single test, so it is reset here even when a test has failed
    // halfway. Without this, a test that switched to the test images would hand them to the next
    // one.
    void TearDown() override
    {
        NamedResource::resetCoreImages();
        m_window.reset();
        UiTest::TearDown();
    }

    // Called by the tests that count problem dialogs, before the first lookup that could raise
    // one. A window that does not become active is recorded as a failure but does not end the
    // test.
    void activeMainWindow()
    {
        m_window = std::make_unique<QWidget>();
        EXPECT_TRUE(Testing::showActive(*m_window));
    }

    std::unique_ptr<QWidget> m_window;
};

// A pixmap gives no access to its pixels, so the whole of it is converted on each call. The point
// must lie inside the image.
QRgb pixel(const QPixmap& image, int x, int y)
{
    return image.toImage().pixel(x, y);
}

TEST_F(ResourcesTest, AnImageIsLoadedOnceByItsKey)
{
    NamedResource images(s_testImages);
    const QPixmap red = images.image(QStringLiteral("red.svg"));
    EXPECT_EQ(red.size(), QSize(6, 4));
    EXPECT_EQ(qRed(pixel(red, 0, 0)), 255);
    // Copies of a pixmap keep its cache key while a second rendering of the same file would get a
    // new one. Equal keys therefore show that the stored image came back, which equal pixels would
    // not.
    EXPECT_EQ(images.image(QStringLiteral("red.svg")).cacheKey(), red.cacheKey());
    EXPECT_FALSE(images.imageDescriptor(QStringLiteral("red.svg")).isNull());
}

TEST_F(ResourcesTest, AKeyThatCannotBeLoadedGivesTheDefaultImageAndAProblemOnce)
{
    activeMainWindow();
    NamedResource images(s_testImages);
    // Fetched first so that the later lookups can be recognised as this very pixmap by its cache
    // key.
    const QPixmap fallback = images.image(NamedResource::DEFAULT_KEY);
    for (const QString& key : {QStringLiteral("missing.svg"), QStringLiteral("broken.svg")}) {
        SCOPED_TRACE(key.toStdString());
        // Counted anew for each key, because the dialog of the previous key may still be open.
        // Each key must add exactly one dialog, although it is asked for three times: twice as an
        // image and once as a descriptor.
        const int before = static_cast<int>(visibleWindows<ProblemDialog>().size());
        EXPECT_EQ(images.image(key).cacheKey(), fallback.cacheKey());
        EXPECT_EQ(images.image(key).cacheKey(), fallback.cacheKey());
        EXPECT_FALSE(images.imageDescriptor(key).isNull());
        EXPECT_EQ(visibleWindows<ProblemDialog>().size(), before + 1);
    }
}

/// An image file written in one format under a name that may say another, or none.
struct NamedImageFile
{
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, so a file name such as "png-named.gif" could not serve.
    const char* name;
    const char* file;
    // Handed to QImage::save, where an explicit format decides the encoding and the suffix of the
    // file has no say.
    const char* format;
};

class AnImageFile
    : public ResourcesTest
    , public ::testing::WithParamInterface<NamedImageFile>
{
};

TEST_P(AnImageFile, IsReadWhateverItsNameSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The default image has to be in the folder before the registry is built on it, since a
    // namespace without one is refused with an exception.
    ASSERT_TRUE(QFile::copy(s_testImages + NamedResource::DEFAULT_KEY,
                            folder.filePath(NamedResource::DEFAULT_KEY)));
    // Both PNG and BMP store these pixels without loss and the format has no alpha, so the blue
    // read back must be exactly 255 in every row of the table.
    QImage written(5, 3, QImage::Format_RGB32);
    written.fill(Qt::blue);
    ASSERT_TRUE(written.save(folder.filePath(QString::fromLatin1(GetParam().file)),
                             GetParam().format));
    activeMainWindow();
    NamedResource images(folder.path() + u'/');
    // An unchanged count at the end shows that the image was read without a problem being reported
    // on the way.
    const auto before = visibleWindows<ProblemDialog>().size();
    const QPixmap read = images.image(QString::fromLatin1(GetParam().file));
    EXPECT_EQ(read.size(), QSize(5, 3));
    EXPECT_EQ(qBlue(pixel(read, 2, 1)), 255);
    EXPECT_EQ(visibleWindows<ProblemDialog>().size(), before);
}

// The last argument builds the test names, for example
// ResourcesTest/AnImageFile.IsReadWhateverItsNameSays/PngNamedGif. The names must differ from row
// to row.
INSTANTIATE_TEST_SUITE_P(
    ResourcesTest, AnImageFile,
    ::testing::Values(NamedImageFile {"Png", "plain.png", "PNG"},
                      NamedImageFile {"UpperCaseSuffix", "shouted.PNG", "PNG"},
                      NamedImageFile {"PngNamedGif", "png-named.gif", "PNG"},
                      NamedImageFile {"BmpNamedPng", "bmp-named.png", "BMP"},
                      NamedImageFile {"NoSuffix", "drawing", "PNG"}),
    [](const ::testing::TestParamInfo<NamedImageFile>& row) {
        return std::string(row.param.name);
    });

TEST_F(ResourcesTest, ADescriptorsImageIsItsIconPathInTheSharedRegistry)
{
    activeMainWindow();
    // Descriptor images are looked up in the shared registry, so it has to be switched before the
    // first of them is asked for.
    NamedResource::useCoreNamespace(s_testImages);
    const Core::FileSystemDescriptor shipped(QStringLiteral("Test"), QStringLiteral("test"),
                                             QStringLiteral("kelvane.test/icons/red.svg"), {});
    EXPECT_EQ(DescriptorImages::image(shipped).size(), QSize(6, 4));
    EXPECT_EQ(qRed(pixel(DescriptorImages::image(shipped), 0, 0)), 255);
    EXPECT_FALSE(DescriptorImages::icon(shipped).isNull());

    // The test images do not hold the archive handler's icon: the default stands in, and
    // the user hears of it once however often it is asked for.
    const QPixmap fallback = NamedResource::coreImage(NamedResource::DEFAULT_KEY);
    const int before = static_cast<int>(visibleWindows<ProblemDialog>().size());
    // The dialogs are counted over the whole loop, not per handler. A further handler naming a
    // different icon that is absent from the test images would add a second dialog and break the
    // check below.
    for (const auto& handler : Core::FileHandlerDescriptor::all()) {
        EXPECT_EQ(DescriptorImages::image(*handler).cacheKey(), fallback.cacheKey());
        EXPECT_EQ(DescriptorImages::image(*handler).cacheKey(), fallback.cacheKey());
    }
    EXPECT_EQ(visibleWindows<ProblemDialog>().size(), before + 1);

    // A contribution without an icon attribute names no image: the default, quietly.
    const Core::FileSystemDescriptor plain(QStringLiteral("Plain"), QStringLiteral("plain"),
                                           QStringLiteral("kelvane.plain/"), {});
    // The path ends at the slash after "kelvane.plain", so nothing is left to look up. The dialog
    // count stays at the one that the handlers' loop caused.
    EXPECT_EQ(DescriptorImages::image(plain).cacheKey(), fallback.cacheKey());
    EXPECT_EQ(visibleWindows<ProblemDialog>().size(), before + 1);
}

TEST_F(ResourcesTest, ANamespaceWithoutADefaultImageIsRefused)
{
    // The refusal comes while the registry is being made, before any image is asked for, so a
    // missing default cannot surface later in the middle of a failed lookup.
    EXPECT_THROW(NamedResource(QStringLiteral(":/test/nodefault/")), Core::CoreFailure);
    EXPECT_THROW(NamedResource::useCoreNamespace(QStringLiteral(":/test/nodefault/")),
                 Core::CoreFailure);
    // The shared registry is left as it was.
    EXPECT_EQ(NamedResource::coreImages().nameSpace(), NamedResource::CORE_NAMESPACE);
}

TEST_F(ResourcesTest, TheSharedRegistryCanBeReplacedAndReset)
{
    EXPECT_EQ(NamedResource::useCoreNamespace(s_testImages).nameSpace(), s_testImages);
    EXPECT_EQ(NamedResource::coreImage(QStringLiteral("red.svg")).size(), QSize(6, 4));
    // After forgetting, the next access gives a registry on the core namespace again. The test
    // images are then put back in place, as otherwise the reset that follows would have nothing to
    // undo.
    NamedResource::forgetCoreImages();
    EXPECT_EQ(NamedResource::coreImages().nameSpace(), NamedResource::CORE_NAMESPACE);
    NamedResource::useCoreNamespace(s_testImages);
    NamedResource::resetCoreImages();
    EXPECT_EQ(NamedResource::coreImages().nameSpace(), NamedResource::CORE_NAMESPACE);
}

TEST_F(ResourcesTest, FontsAreKeptByNameHeightAndStyle)
{
    NamedResource fonts(s_testImages);
    const QFont normal = fonts.font(QStringLiteral("Sans"), 11, NamedResource::NORMAL);
    const QFont bold = fonts.font(QStringLiteral("Sans"), 11, NamedResource::BOLD);
    EXPECT_FALSE(normal.bold());
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(fonts.font(QStringLiteral("Sans"), 11, NamedResource::NORMAL), normal);
    // Styles are flags and can be joined; the result must carry both and not just one of them.
    const QFont both
        = fonts.font(QStringLiteral("Sans"), 11, NamedResource::BOLD | NamedResource::ITALIC);
    EXPECT_TRUE(both.bold() && both.italic());
    EXPECT_EQ(fonts.font(QStringLiteral("Sans"), 12, NamedResource::NORMAL).pointSize(), 12);
    // A null font name is refused by the registry and by the static shortcut alike.
    EXPECT_THROW(fonts.font(QString(), 11, NamedResource::NORMAL), Core::IllegalArgument);
    EXPECT_THROW(NamedResource::coreFont(QString(), 11, NamedResource::NORMAL),
                 Core::IllegalArgument);
}

TEST_F(ResourcesTest, FontsComeOnAnyThreadWhileTheUiThreadIsBusy)
{
    NamedResource fonts(s_testImages);
    NamedResource::forgetCoreImages(); // the core fonts need no shared registry
    std::promise<std::vector<QFont>> made;
    std::future<std::vector<QFont>> result = made.get_future();
    std::thread worker([&] {
        std::vector<QFont> found;
        // Each round adds three fonts, so indexes 0 to 2 hold the first round and 3 to 5 the
        // second. The second round must give fonts equal to those of the first.
        for (int round = 0; round < 2; ++round) {
            found.push_back(fonts.font(QStringLiteral("Serif"), 9, NamedResource::ITALIC));
            found.push_back(
                NamedResource::coreFont(QStringLiteral("Sans"), 10, NamedResource::BOLD));
            found.push_back(NamedResource::boldSystemFont());
        }
        made.set_value(found);
    });
    // The UI thread waits here, as it does while it blocks on any other latch.
    const bool answered = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // If the wait above ran out, the worker may be stuck on something that only the UI thread can
    // run. Handling events here lets it finish, so the test fails with a message instead of
    // hanging in join.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joined before the assertion, which returns from the test on failure: destroying a thread
    // that is still joinable ends the process.
    worker.join();
    ASSERT_TRUE(answered) << "a font waited for the UI thread";
    const std::vector<QFont> found = result.get();
    EXPECT_TRUE(found[0].italic());
    EXPECT_FALSE(found[0].bold());
    EXPECT_TRUE(found[1].bold());
    EXPECT_TRUE(found[2].bold());
    EXPECT_EQ(found[0], found[3]);
    EXPECT_EQ(found[1], found[4]);
    EXPECT_EQ(found[0], fonts.font(QStringLiteral("Serif"), 9, NamedResource::ITALIC));
    // Asking for the shared registry sets it up again on this thread, and its font must equal the
    // one the worker got without it.
    EXPECT_EQ(found[1],
              NamedResource::coreImages().font(QStringLiteral("Sans"), 10, NamedResource::BOLD));
}

TEST_F(ResourcesTest, PaddedImagesAreMadeOnceAndDroppedWithTheirOwner)
{
    auto owner = std::make_unique<QWidget>();
    ImageTools left(owner.get(), 3, ImageToolsMode::LEFT);
    ImageTools right(owner.get(), 3, ImageToolsMode::RIGHT);
    NamedResource images(s_testImages);
    const QPixmap red = images.image(QStringLiteral("red.svg"));

    const QPixmap leftPadded = left.padded(red);
    // The red image is 6 by 4, and 3 columns of padding make it 9 by 4. Padded on the left,
    // columns 0 to 2 are transparent and the image starts at x = 3; padded on the right, it fills
    // columns 0 to 5 and the padding is 6 to 8.
    EXPECT_EQ(leftPadded.size(), QSize(9, 4));
    EXPECT_EQ(left.padded(red).cacheKey(), leftPadded.cacheKey());
    EXPECT_EQ(qAlpha(pixel(leftPadded, 0, 0)), 0);
    EXPECT_EQ(qRed(pixel(leftPadded, 3, 0)), 255);
    const QPixmap rightPadded = right.padded(red);
    EXPECT_EQ(qRed(pixel(rightPadded, 0, 0)), 255);
    EXPECT_EQ(qAlpha(pixel(rightPadded, 8, 3)), 0);
    // A null image stays null and does not become a strip of bare padding.
    EXPECT_TRUE(left.padded(QPixmap()).isNull());

    // The tools outlive their owner here, so the empty maps show that they react to its
    // destruction and not to their own.
    owner.reset();
    EXPECT_TRUE(left.images().empty());
    EXPECT_TRUE(right.images().empty());
}

TEST_F(ResourcesTest, AColourCacheMakesEachColourOnceAndForgetsThemWithItsOwner)
{
    auto owner = std::make_unique<QWidget>();
    ColorCache cache(owner.get());
    EXPECT_EQ(cache.color(QColor(10, 20, 30)), QColor(10, 20, 30));
    cache.color(QColor(10, 20, 30, 128));
    cache.color(QColor(1, 2, 3));
    // Three colours were asked for but two are kept: the half-transparent one shares its entry
    // with the opaque colour of the same red, green and blue.
    EXPECT_EQ(cache.colors().size(), 2U);
    // A default-constructed QColor is invalid, and the cache refuses it instead of storing it.
    EXPECT_THROW(cache.color(QColor()), Core::IllegalArgument);
    owner.reset();
    EXPECT_TRUE(cache.colors().empty());
}

TEST_F(ResourcesTest, WindowIconsComeInThreeSizesFromTheCoreImages)
{
    QWidget window;
    UiKit::setWindowIcons(&window);
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    // Lists are compared in order, so the sizes must also be reported from the smallest to the
    // largest.
    EXPECT_EQ(sizes, QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
}

} // namespace
} // namespace Kelvane::Ui
