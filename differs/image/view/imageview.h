#pragma once

#include "imagepane.h"

#include <differs/image/view/imageview_export.h>

#include <core/services/failures/enums.h>

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace Kelvane::ImageView {

class ImageInfoPanel;

/// How the two images of a comparison are shown.
KELVANE_ENUM(ImageViewMode, SIDE_BY_SIDE, BLEND, VERTICAL_SPLIT, HORIZONTAL_SPLIT)

/// One way of showing the two states: attaches them to its panes while it is active.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ModeView
{
public:
    virtual ~ModeView();
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual QWidget* widget() = 0;
};

class ImageView;

/// A in the left pane, B in the right.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SideBySideView : public QWidget, public ModeView
{
    Q_OBJECT
public:
    SideBySideView(ImageView& view, QWidget* parent);
    void activate() override;
    void deactivate() override;
    QWidget* widget() override { return this; }
    SideBySidePane* paneA() const { return m_paneA; }
    SideBySidePane* paneB() const { return m_paneB; }

private:
    ImageView& m_view;
    SideBySidePane* m_paneA;
    SideBySidePane* m_paneB;
};

/// A and B in one pane, drawn over each other with weights from the view's fade, with
/// nearest-neighbour scaling.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT BlendPane : public ImagePane, public ModeView
{
    Q_OBJECT
public:
    BlendPane(ImageView& view, QWidget* parent);
    void activate() override;
    void deactivate() override;
    QWidget* widget() override { return this; }

protected:
    void paintStates(QPainter& painter) override;

private:
    ImageView& m_view;
};

/// One pane with A on one side of a movable line and B on the other; the line's place is a
/// fraction of the width (vertical line) or height (horizontal line), kept per direction.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SplitImagePane : public ImagePane
{
    Q_OBJECT
public:
    /// How close to the line a press must be to move it, in pixels.
    static constexpr int GRAB_DISTANCE = 10;
    static constexpr double MIN_FRACTION = 0.01;
    static constexpr double MAX_FRACTION = 0.99;

    explicit SplitImagePane(QWidget* parent);

    /// Stores the states and adds both.
    void setStates(ImageViewState* a, ImageViewState* b);
    /// VERTICAL_SPLIT or HORIZONTAL_SPLIT; throws IllegalArgument for another mode.
    void setMode(ImageViewMode mode);
    ImageViewMode mode() const { return m_mode; }
    double fractionX() const { return m_fractionX; }
    double fractionY() const { return m_fractionY; }
    void setFractionX(double fraction);
    void setFractionY(double fraction);
    ImageViewState* stateA() const { return m_stateA; }
    ImageViewState* stateB() const { return m_stateB; }
    bool isDraggingLine() const { return m_draggingLine; }

protected:
    void paintStates(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double fraction() const;
    /// The mouse coordinate across the line, and the extent it divides.
    double across(const QMouseEvent& event) const;
    double extent() const;
    void chooseSide(double position);

    double m_fractionX = 0.5;
    double m_fractionY = 0.5;
    ImageViewMode m_mode = ImageViewMode::VERTICAL_SPLIT;
    ImageViewState* m_stateA = nullptr;
    ImageViewState* m_stateB = nullptr;
    bool m_pressed = false;
    bool m_draggingLine = false;
};

/// The split pane as a mode of the view; the info panels show which side is active.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SplitView : public SplitImagePane, public ModeView
{
    Q_OBJECT
public:
    SplitView(ImageView& view, QWidget* parent);
    void activate() override;
    void deactivate() override;
    QWidget* widget() override { return this; }
    void setActiveState(ImageViewState* state) override;
    void setIndicators(ImageInfoPanel* a, ImageInfoPanel* b);

private:
    ImageView& m_view;
    QPointer<ImageInfoPanel> m_indicatorA;
    QPointer<ImageInfoPanel> m_indicatorB;
};

/// The image area of a two-image comparison: the two states, their links, and the four
/// modes of showing them. UI thread only.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent);
    ~ImageView() override;

    ImageViewState* stateA() const { return m_stateA; }
    ImageViewState* stateB() const { return m_stateB; }
    /// Side 0 is A, side 1 B.
    void setImage(int side, const QImage& image);
    void setImages(const QImage& a, const QImage& b);
    void setLinked(bool linked);
    bool isLinked() const { return m_link.linked; }
    void setMode(ImageViewMode mode);
    ImageViewMode mode() const { return m_mode; }
    /// Only in BLEND (else IllegalArgument): 0 shows A, 1 shows B.
    void setFade(double fade);
    double fade() const { return m_fade; }
    void setIndicators(ImageInfoPanel* a, ImageInfoPanel* b);
    /// Sets the colour behind the images of every mode.
    void setBackground(const QColor& colour);

    SideBySideView* sideBySideView() const { return m_sideBySide; }
    BlendPane* blendPane() const { return m_blend; }
    SplitView* splitView() const { return m_split; }
    Image::LinkContext& linkContext() { return m_link; }

private:
    ImageViewState* m_stateA;
    ImageViewState* m_stateB;
    Image::LinkContext m_link;
    std::unique_ptr<Image::ViewStateLink> m_linkAB;
    std::unique_ptr<Image::ViewStateLink> m_linkBA;
    QStackedLayout* m_stack;
    SideBySideView* m_sideBySide;
    BlendPane* m_blend;
    SplitView* m_split;
    ModeView* m_current = nullptr;
    ImageViewMode m_mode = ImageViewMode::SIDE_BY_SIDE;
    double m_fade = 0;
};

} // namespace Kelvane::ImageView
