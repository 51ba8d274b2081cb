#pragma once

#include <differs/image/view/imageview_export.h>

#include <differs/image/imageviewstate.h>

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace Kelvane::SettingsUi {
class NumberSettingEditor;
}

namespace Kelvane::ImageView {

using Image::DoubleRect;
using Image::ImageViewState;

class ImageInfoPanel;

/// The thumbnail of an image with a frame around the part that is visible; the wheel zooms
/// the state, and pressing or dragging scrolls the image there.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageCanvas : public QWidget,
                                                      public Image::ViewStateListener
{
    Q_OBJECT
public:
    explicit ImageCanvas(QWidget* parent);
    ~ImageCanvas() override;

    void setImage(const QImage& image);
    void setState(ImageViewState* state);
    /// At least 1: the thumbnail is at most the window's size divided by it.
    void setDivisor(int divisor) { m_divisor = divisor; }
    /// Positive and no divisor: the bound of both dimensions.
    void setMaxSize(int size) { m_maxSize = size; }
    /// The colour behind the thumbnail.
    void setFillColour(const QColor& colour);
    /// The size for the hints (-1: none given).
    QSize preferredSize(int widthHint, int heightHint) const;
    /// The thumbnail's size in the current client area.
    QSize thumbSize();
    /// Scales the thumbnail again.
    void rebuild();
    const QImage& scaledCopy() const { return m_scaled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    void pixelHovered(int x, int y) override;
    void regionChanged(const DoubleRect& region, double zoom) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void scrollTo(const QPointF& position);

    QPointer<ImageViewState> m_state;
    QImage m_image;
    QSize m_bounds {1, 1};
    std::optional<DoubleRect> m_region;
    QImage m_scaled;
    std::optional<QSize> m_thumbSize;
    int m_divisor = -1;
    int m_maxSize = -1;
    QColor m_fillColour {Qt::white};
};

/// The small window with fit, 100 % and an editor for the zoom, shown below the zoom line of
/// an info panel while the mouse is on it.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ZoomPopup : public QFrame
{
    Q_OBJECT
public:
    static constexpr double MIN_ZOOM = 0.1;
    static constexpr double MAX_ZOOM = 10.0;

    explicit ZoomPopup(ImageInfoPanel& panel);
    ~ZoomPopup() override;

    void showBelow(QWidget* caption);
    QPushButton* fitButton() const { return m_fit; }
    QPushButton* actualSizeButton() const { return m_actualSize; }
    SettingsUi::NumberSettingEditor& zoomEditor() const { return *m_editor; }

protected:
    void leaveEvent(QEvent* event) override;

private:
    ImageInfoPanel& m_panel;
    QPushButton* m_fit;
    QPushButton* m_actualSize;
    std::unique_ptr<SettingsUi::NumberSettingEditor> m_editor;
};

/// Beside each image: its thumbnail, its size, the visible region, the zoom and the pixel
/// under the mouse. A frame marks the panel of the side that is shown or active.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageInfoPanel : public QFrame,
                                                         public Image::ViewStateListener
{
    Q_OBJECT
public:
    /// The width of the frame of an active panel.
    static constexpr int FRAME_WIDTH = 3;
    /// What the pixel line shows while the mouse is on no pixel of the image.
    static const QString NO_PIXEL;

    explicit ImageInfoPanel(QWidget* parent);
    ~ImageInfoPanel() override;

    /// An unreadable image is the substitute picture: its size is not the file's, so the
    /// size line says the file could not be read instead.
    void setImage(const QImage& image, bool readable = true);
    void setState(ImageViewState* state);
    ImageViewState* state() const { return m_state; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setThumbnailBackground(const QColor& colour);
    void setThumbnailDivisor(int divisor);
    void showRegion(int x, int y, int width, int height, double zoom);
    void showPixel(int x, int y);
    /// The zoom as the panel shows it: two decimals, a blank and "x".
    QString zoomText(double zoom) const;

    ImageCanvas* canvas() const { return m_canvas; }
    QLabel* sizeText() const { return m_sizeText; }
    QLabel* positionText() const { return m_positionText; }
    QLabel* regionSizeText() const { return m_regionSizeText; }
    QLabel* zoomLabel() const { return m_zoomText; }
    QLabel* pixelText() const { return m_pixelText; }
    QLabel* zoomCaption() const { return m_zoomCaption; }
    ZoomPopup* popup() const { return m_popup; }

    void pixelHovered(int x, int y) override;
    void regionChanged(const DoubleRect& region, double zoom) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ImageViewState> m_state;
    QImage m_image;
    ImageCanvas* m_canvas;
    QLabel* m_sizeText;
    QLabel* m_positionText;
    QLabel* m_regionSizeText;
    QLabel* m_zoomCaption;
    QLabel* m_zoomText;
    QLabel* m_pixelText;
    ZoomPopup* m_popup;
    QLocale m_locale;
    bool m_active = false;
};

} // namespace Kelvane::ImageView
