/*
 * Decodes the inputs in a loading task and builds the widgets that show them, either two images to
 * compare or a single one. The images pass from the task to the widgets through a shared result
 * guarded by a mutex. createContents() replaces the widgets, lets the subclass fill them in
 * buildContents() and schedules firstZoom(), which runs once per panel, after the panes have been
 * laid out. Later rebuilds therefore get no initial zoom.
 */
#include "imagepanels.h"

#include "imageinfopanel.h"
#include "imagepane.h"
#include "imagetoolbar.h"
#include "imageview.h"

#include <differs/image/imagedifferssettings.h>
#include <differs/image/loadedimage.h>

#include <core/compare/differdescriptor.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/vfs/fileitem.h>
#include <core/ui/problems/showproblem.h>

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <future>

namespace Kelvane::ImageView {

using namespace Qt::StringLiterals;

const QString ImagePanelBase::PANEL_ID = u"kelvane.image.panel"_s;

namespace {

/// Tells the user why an input shows the substitute picture. Any thread.
void report(const Image::LoadedImage& image)
{
    switch (image.outcome()) {
    case Image::LoadedImage::Outcome::DECODED:
        return;
    case Image::LoadedImage::Outcome::READ_FAILED:
        Ui::showProblem(image.readFailure());
        return;
    case Image::LoadedImage::Outcome::DECODE_FAILED:
        // Not waited for: the load goes on and the comparison opens behind the box.
        QMetaObject::invokeMethod(
            qApp,
            [text = image.decodeErrorText()] {
                // Widgets belong to the GUI thread, hence the queued call through qApp with its
                // own copy of the text. No pointer to the box is kept, so it deletes itself when
                // closed.
                auto* box
                    = new QMessageBox(QMessageBox::Critical, Image::LoadedImage::DECODE_ERROR_TITLE,
                                      text, QMessageBox::Ok, QApplication::activeWindow());
                box->setObjectName(u"imageDecodeError"_s);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            },
            Qt::QueuedConnection);
        return;
    }
    // Reached only by a value outside the enumerators handled above.
    throw Core::Checks::badIndex(int(image.outcome()));
}

} // namespace

ImagePanelBase::ImagePanelBase(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                               const Compare::DifferChoice& choice)
    : SplitComparisonPanel(host, inputs, choice)
{
    setObjectName(PANEL_ID);
}

ImagePanelBase::~ImagePanelBase() = default;

std::vector<std::shared_ptr<const Image::LoadedImage>>
ImagePanelBase::decodeAll(const Compare::FileItems& items)
{
    // The first input is decoded on the calling thread and every further one on its own, so two
    // inputs need one extra thread. The futures are read in input order, which makes the index in
    // the result the index of the input.
    std::vector<std::future<std::shared_ptr<const Image::LoadedImage>>> others;
    for (qsizetype i = 1; i < items.size(); ++i) {
        others.push_back(std::async(std::launch::async, [item = items[i]] {
            return std::shared_ptr<const Image::LoadedImage>(
                std::make_shared<Image::LoadedImage>(item));
        }));
    }
    std::vector<std::shared_ptr<const Image::LoadedImage>> images;
    std::exception_ptr failure;
    try {
        if (!items.isEmpty())
            images.push_back(std::make_shared<Image::LoadedImage>(items[0]));
    } catch (...) {
        // Held back until the other threads are done. If several inputs fail, the first in input
        // order is the one rethrown.
        failure = std::current_exception();
    }
    // Every thread is joined before a failure leaves.
    for (auto& other : others) {
        try {
            images.push_back(other.get());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Runs only when no decoding threw, so the user sees no message about single images of a load
    // that failed as a whole.
    for (const auto& image : images)
        report(*image);
    return images;
}

std::shared_ptr<Core::TaskBase> ImagePanelBase::createLoadingTask()
{
    // Each input is read once, straight into its decoder: a file that went missing since
    // the differ was chosen shows the substitute picture instead of failing the whole load.
    auto result = std::make_shared<ImageLoadResult>();
    // Each task gets a fresh result. A task still running from an earlier call writes into its own
    // and cannot overwrite the newer images.
    m_result = result;
    return std::make_shared<Core::LoadingTask>(
        [state = loadState(), items = inputs(), refresh = inputListRefresher(), result] {
            for (int i = 0; i < items.size(); ++i)
                state->record(i, items[i]);
            refresh();
            // Decoding happens before the lock is taken, so loadedImages() waits only for the
            // move, not for the decoders. If decoding throws, the result stays empty.
            auto images = decodeAll(items);
            std::lock_guard lock(result->mutex);
            result->images = std::move(images);
        });
}

std::shared_ptr<Core::TaskBase> ImagePanelBase::createContentLoader()
{
    // The images are decoded from the inputs themselves (createLoadingTask); no local copy
    // is needed.
    return std::make_shared<Core::LoadingTask>([] {});
}

QString ImagePanelBase::titleImage() const
{
    // A key of the core's image registry, where the panel hosts look title images up.
    return u"imagecomparison.svg"_s;
}

std::vector<std::shared_ptr<const Image::LoadedImage>> ImagePanelBase::loadedImages() const
{
    if (!m_result)
        return {};
    // The copied vector shares the images, so the caller can use them after the lock is gone. It
    // is empty until the task has stored its images, and callers must check its size.
    std::lock_guard lock(m_result->mutex);
    return m_result->images;
}

QColor ImagePanelBase::backgroundColour() const
{
    Core::SettingsInterface* settings = choice().settings();
    // The settings of the choice come first, then those of the differ; if what is found are not
    // image settings, the default colour is used.
    if (!settings)
        settings = &choice().descriptor().differ().settings();
    if (const auto* image = dynamic_cast<const Image::ImageDifferSettings*>(settings))
        return image->backgroundRgb();
    return Image::ImageDifferSettings::parseRgb(Image::ImageDifferSettings::DEFAULT_BACKGROUND);
}

void ImagePanelBase::createContents(QWidget& contentArea)
{
    // Takes all child widgets of the earlier build along. The layout of the content area stays and
    // is reused.
    delete m_contents;
    if (!contentArea.layout()) {
        auto* layout = new QVBoxLayout(&contentArea);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_contents = new QWidget(&contentArea);
    contentArea.layout()->addWidget(m_contents);
    buildContents(*m_contents);
    setContributions({});
    if (!m_firstZoomDone) {
        // While hidden, the panes have no final size to fit an image to, so the zoom then waits
        // for the Show event. The timers are bound to this panel and do not fire once it is
        // destroyed.
        if (m_contents->isVisible())
            QTimer::singleShot(0, this, [this] { runFirstZoom(); });
        else
            m_contents->installEventFilter(this);
    }
}

bool ImagePanelBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_contents && event->type() == QEvent::Show) {
        // Removed at the first showing, so hiding and showing again schedules nothing.
        m_contents->removeEventFilter(this);
        // After the layout has given the panes their sizes.
        QTimer::singleShot(0, this, [this] { runFirstZoom(); });
    }
    return SplitComparisonPanel::eventFilter(watched, event);
}

void ImagePanelBase::runFirstZoom()
{
    // Two builds in quick succession can queue two calls; the flag lets only the first one zoom.
    if (m_firstZoomDone || !m_contents)
        return;
    m_firstZoomDone = true;
    // Applies a pending layout at once, so that firstZoom() reads current sizes.
    if (QLayout* layout = m_contents->layout())
        layout->activate();
    firstZoom();
}

ImageComparisonPanel::ImageComparisonPanel(Compare::ComparisonHost& host,
                                           const Compare::FileItems& inputs,
                                           const Compare::DifferChoice& choice)
    : ImagePanelBase(host, inputs, choice)
{
    // Called here rather than in the base constructor, where virtual calls would not yet reach the
    // overrides of this class.
    createPanelControls();
}

ImageComparisonPanel::~ImageComparisonPanel() = default;

void ImageComparisonPanel::buildContents(QWidget& parent)
{
    const auto images = loadedImages();
    const QColor background = backgroundColour();
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, &parent);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    auto* column = new QScrollArea(m_splitter);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setWidgetResizable(true);
    column->setMinimumWidth(100);
    auto* content = new QWidget(column);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_infoA = new ImageInfoPanel(content);
    m_infoB = new ImageInfoPanel(content);
    for (ImageInfoPanel* info : {m_infoA.data(), m_infoB.data()}) {
        info->setThumbnailDivisor(3);
        info->setThumbnailBackground(background);
        contentLayout->addWidget(info);
    }
    m_toolbar = new ImageToolbar(content, m_infoA, m_infoB);
    contentLayout->addWidget(m_toolbar, 1);
    column->setWidget(content);

    m_view = new ImageView(m_splitter);
    m_view->setIndicators(m_infoA, m_infoB);
    m_view->setBackground(background);
    // The info panels get their states before setImages() below, so they are already attached when
    // the images arrive.
    m_infoA->setState(m_view->stateA());
    m_infoB->setState(m_view->stateB());
    m_toolbar->setView(m_view);
    m_toolbar->setKeyScope(this);
    m_toolbar->setLinked(true);

    m_splitter->addWidget(column);
    m_splitter->addWidget(m_view);
    // Extra width goes to the view, and the side column keeps its size when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({SIDE_WIDTH, std::max(1, width() - SIDE_WIDTH)});

    // With fewer than two loaded images the missing side gets a null image.
    const QImage a = !images.empty() ? images[0]->image() : QImage();
    const QImage b = images.size() > 1 ? images[1]->image() : QImage();
    // A side without a loaded image counts as readable, so its size line does not claim that a
    // file could not be read.
    const auto readable = [&images](std::size_t side) {
        return side >= images.size() || !images[side]->isSubstitute();
    };
    m_infoA->setImage(a, readable(0));
    m_infoB->setImage(b, readable(1));
    m_view->setImages(a, b);
}

void ImageComparisonPanel::firstZoom()
{
    if (!m_view || !m_toolbar)
        return;
    m_toolbar->fitBoth();
    const QSize area = m_view->size();
    // Each image has half the view's width. In a view of 1000 x 600, images of 400 x 300 are
    // small, but one 500 wide is not. A null image measures 0 x 0 and counts as small.
    const auto small = [area](const QImage& image) {
        return image.width() < area.width() / 2 && image.height() < area.height();
    };
    if (small(m_view->stateA()->image()) && small(m_view->stateB()->image())) {
        // The link is off while each side is set to 100 %, and back on afterwards, as
        // buildContents() left it.
        m_toolbar->setLinked(false);
        m_view->stateA()->setZoom(1.0);
        m_view->stateB()->setZoom(1.0);
        m_toolbar->setLinked(true);
    }
}

SingleImagePanel::SingleImagePanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                                   const Compare::DifferChoice& choice)
    : ImagePanelBase(host, inputs, choice)
{
    createPanelControls();
}

SingleImagePanel::~SingleImagePanel() = default;

Image::ImageViewState* SingleImagePanel::state() const
{
    // Null until buildContents() has run; afterwards the one state it added.
    return m_pane && !m_pane->states().isEmpty() ? m_pane->states().first() : nullptr;
}

void SingleImagePanel::buildContents(QWidget& parent)
{
    const auto images = loadedImages();
    const QColor background = backgroundColour();
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sash = new QSplitter(Qt::Horizontal, &parent);
    sash->setChildrenCollapsible(false);
    layout->addWidget(sash);
    m_info = new ImageInfoPanel(sash);
    m_info->setThumbnailBackground(background);
    m_pane = new ImagePane(sash);
    m_pane->setBackground(background);
    // As a child of the pane the state is deleted with it, but only after the pane's destructor
    // body, which still uses it.
    auto* state = new Image::ImageViewState(m_pane);
    // Both calls are needed: addState() makes the pane draw the state, while resizing and pixel
    // reports skip a state whose pane() is a different one.
    state->setPane(m_pane);
    m_pane->addState(state);
    const QImage image = images.empty() ? QImage() : images[0]->image();
    m_info->setState(state);
    m_info->setImage(image, images.empty() || !images[0]->isSubstitute());
    state->setImage(image);
    sash->addWidget(m_info);
    sash->addWidget(m_pane);
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 7);
    // An eighth of the width, but enough for the info panel's lines in a small window.
    const int total = std::max(8, width());
    // With a hint of 180, a width of 1600 gives 200, a width of 400 gives 180 instead of 50, and a
    // width of 300 is capped at half, 150.
    const int side = std::min(std::max(total / 8, m_info->sizeHint().width()), total / 2);
    sash->setSizes({side, total - side});
}

void SingleImagePanel::firstZoom()
{
    Image::ImageViewState* state = this->state();
    if (!state)
        return;
    state->fitToView();
    const QSize area = m_pane->size();
    const QSize image = state->image().size();
    // Unlike the comparison, the image has the whole pane, so the full width counts. An image as
    // wide or as high as the pane keeps the fitted zoom.
    if (image.width() < area.width() && image.height() < area.height())
        state->setZoom(1.0);
}

} // namespace Kelvane::ImageView
