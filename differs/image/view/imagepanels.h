#pragma once

#include "imageinfopanel.h"
#include "imagepane.h"
#include "imagetoolbar.h"
#include "imageview.h"

#include <differs/image/view/imageview_export.h>

#include <core/compare/choice/splitcomparisonpanel.h>

#include <QColor>
#include <QPointer>
#include <QSplitter>

#include <memory>
#include <mutex>
#include <vector>

namespace Kelvane::Image {
class ImageViewState;
class LoadedImage;
} // namespace Kelvane::Image

namespace Kelvane::ImageView {

/// What one load of an image panel decoded, handed from the loading thread to the UI thread.
struct KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageLoadResult
{
    std::mutex mutex;
    std::vector<std::shared_ptr<const Image::LoadedImage>> images;
};

/// The part both image panels share: the load, which reads every input once and decodes
/// the inputs at the same time, each on a thread of its own, and the first zoom.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImagePanelBase : public Compare::SplitComparisonPanel
{
    Q_OBJECT
public:
    /// The identifying text of both image panels.
    static const QString PANEL_ID;

    ImagePanelBase(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                   const Compare::DifferChoice& choice);
    ~ImagePanelBase() override;

    /// The images of the last load (empty before it ends).
    std::vector<std::shared_ptr<const Image::LoadedImage>> loadedImages() const;
    /// The background colour of the differ's settings. Throws IllegalArgument for a
    /// malformed setting.
    QColor backgroundColour() const;
    /// Whether the first zoom has been chosen.
    bool firstZoomDone() const { return m_firstZoomDone; }

    /// Decodes the items, each on a thread of its own, and tells the user of every input
    /// that can't be shown (the problem dialog for a read failure, one error box for a
    /// decoding failure). Any thread.
    static std::vector<std::shared_ptr<const Image::LoadedImage>>
    decodeAll(const Compare::FileItems& items);

protected:
    std::shared_ptr<Core::TaskBase> createLoadingTask() override;
    std::shared_ptr<Core::TaskBase> createContentLoader() override;
    QString titleImage() const override;
    /// Builds the differ's controls in a new widget of the content area (the previous load's
    /// controls go) and arranges the first zoom.
    void createContents(QWidget& contentArea) override;
    virtual void buildContents(QWidget& parent) = 0;
    virtual void firstZoom() = 0;

private:
    void runFirstZoom();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<ImageLoadResult> m_result;
    QPointer<QWidget> m_contents;
    bool m_firstZoomDone = false;
};

/// Two images: a side column with their info panels and the control panel beside the image
/// view with its four modes.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageComparisonPanel : public ImagePanelBase
{
    Q_OBJECT
public:
    /// The side column's first width.
    static constexpr int SIDE_WIDTH = 230;

    ImageComparisonPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                         const Compare::DifferChoice& choice);
    ~ImageComparisonPanel() override;

    ImageView* view() const { return m_view; }
    ImageInfoPanel* infoA() const { return m_infoA; }
    ImageInfoPanel* infoB() const { return m_infoB; }
    ImageToolbar* toolbar() const { return m_toolbar; }
    QSplitter* splitter() const { return m_splitter; }

protected:
    void buildContents(QWidget& parent) override;
    void firstZoom() override;

private:
    QPointer<ImageView> m_view;
    QPointer<ImageInfoPanel> m_infoA;
    QPointer<ImageInfoPanel> m_infoB;
    QPointer<ImageToolbar> m_toolbar;
    QPointer<QSplitter> m_splitter;
};

/// One image: its info panel beside one pane.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SingleImagePanel : public ImagePanelBase
{
    Q_OBJECT
public:
    SingleImagePanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                     const Compare::DifferChoice& choice);
    ~SingleImagePanel() override;

    ImagePane* pane() const { return m_pane; }
    ImageInfoPanel* info() const { return m_info; }
    Image::ImageViewState* state() const;

protected:
    void buildContents(QWidget& parent) override;
    void firstZoom() override;

private:
    QPointer<ImageInfoPanel> m_info;
    QPointer<ImagePane> m_pane;
};

} // namespace Kelvane::ImageView
