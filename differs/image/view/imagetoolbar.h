#pragma once

#include <differs/image/view/imageview_export.h>

#include <QAction>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QStackedLayout;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace Kelvane::SettingsUi {
class NumberSettingEditor;
}

namespace Kelvane::ImageView {

class ImageInfoPanel;
class ImageToolbar;
class ImageView;

/// One way of overlaying the two images, with its own small control. Only an active mode
/// holds resources (a key, a ticker).
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT OverlayMode
{
public:
    explicit OverlayMode(ImageToolbar& toolbar);
    virtual ~OverlayMode();
    OverlayMode(const OverlayMode&) = delete;
    OverlayMode& operator=(const OverlayMode&) = delete;

    /// Throws UncheckedFailure when the mode is active already.
    void activate();
    /// Throws UncheckedFailure when the mode is not active.
    void deactivate();
    bool isActive() const { return m_active; }
    virtual QWidget* createControl(QWidget* parent) = 0;
    /// The resource path of the mode's button image.
    virtual QString imageKey() const = 0;
    /// The text of the mode's button.
    virtual QString label() const = 0;

protected:
    virtual void onActivate() = 0;
    virtual void onDeactivate() { }
    /// Shows A alone or B alone and marks its info panel; nothing once the view is gone.
    void showSide(bool showA);
    ImageToolbar& toolbar() const { return m_toolbar; }

private:
    ImageToolbar& m_toolbar;
    bool m_active = false;
};

/// A or B, one at a time; the key F shows the other.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT FlipMode : public OverlayMode
{
public:
    explicit FlipMode(ImageToolbar& toolbar);
    ~FlipMode() override;
    QWidget* createControl(QWidget* parent) override;
    QString imageKey() const override;
    QString label() const override;
    /// Shows the other image.
    void flip();
    bool showsA() const { return m_showA; }
    QAction* action() const { return m_action; }

protected:
    void onActivate() override;
    void onDeactivate() override;

private:
    bool m_showA = true;
    QAction* m_action;
};

/// A and B in turn, `rate` times a second.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT BlinkMode : public OverlayMode
{
public:
    explicit BlinkMode(ImageToolbar& toolbar);
    ~BlinkMode() override;
    QWidget* createControl(QWidget* parent) override;
    QString imageKey() const override;
    QString label() const override;
    void setRate(double rate);
    double rate() const { return m_rate; }
    bool showsA() const { return m_showA; }
    /// One alternation.
    void step();
    QTimer* ticker() const { return m_ticker; }
    /// The view was shown or hidden: an active blink runs only while it is shown.
    void setViewShown(bool shown);

protected:
    void onActivate() override;
    void onDeactivate() override;

private:
    bool m_showA = true;
    double m_rate = 1.0;
    QTimer* m_ticker;
    std::unique_ptr<SettingsUi::NumberSettingEditor> m_editor;
};

/// A and B drawn over each other, B with the weight of the percentage.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT FadeMode : public OverlayMode
{
public:
    explicit FadeMode(ImageToolbar& toolbar);
    ~FadeMode() override;
    QWidget* createControl(QWidget* parent) override;
    QString imageKey() const override;
    QString label() const override;
    void setPercent(double percent);
    double percent() const { return m_percent; }
    SettingsUi::NumberSettingEditor* editor() const { return m_editor.get(); }

protected:
    void onActivate() override;

private:
    double m_percent = 0;
    std::unique_ptr<SettingsUi::NumberSettingEditor> m_editor;
};

/// A on one side of a movable line, B on the other; the line vertical or horizontal.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT SplitMode : public OverlayMode
{
public:
    explicit SplitMode(ImageToolbar& toolbar);
    QWidget* createControl(QWidget* parent) override;
    QString imageKey() const override;
    QString label() const override;
    QRadioButton* firstRadio() const { return m_first; }
    QRadioButton* secondRadio() const { return m_second; }

protected:
    void onActivate() override;

private:
    QRadioButton* m_first = nullptr;
    QRadioButton* m_second = nullptr;
};

/// The overlay modes: one radio button per mode above the current mode's control.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT OverlayModeChooser : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayModeChooser(ImageToolbar& toolbar, QWidget* parent);
    ~OverlayModeChooser() override;

    /// Takes the mode; the first mode added is the current one.
    OverlayMode* addMode(std::unique_ptr<OverlayMode> mode);
    /// Shows or hides the chooser, activating or deactivating the current mode.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    void select(OverlayMode* mode);
    OverlayMode* current() const { return m_current; }
    const std::vector<std::unique_ptr<OverlayMode>>& modes() const { return m_modes; }
    QAbstractButton* buttonOf(const OverlayMode* mode) const;

private:
    ImageToolbar& m_toolbar;
    QWidget* m_buttonColumn;
    QVBoxLayout* m_buttonLayout;
    QWidget* m_stackArea;
    QStackedLayout* m_stack;
    QButtonGroup* m_group;
    std::vector<std::unique_ptr<OverlayMode>> m_modes;
    OverlayMode* m_current = nullptr;
    bool m_shown = false;
};

/// The control panel of a two-image comparison: link, fit both, side by side or overlay, and
/// the overlay modes.
class KELVANE_DIFFERS_IMAGE_VIEW_EXPORT ImageToolbar : public QFrame
{
    Q_OBJECT
public:
    ImageToolbar(QWidget* parent, ImageInfoPanel* infoA, ImageInfoPanel* infoB);
    ~ImageToolbar() override;

    /// Stores the view and shows the images side by side.
    void setView(ImageView* view);
    ImageView* view() const { return m_view; }
    /// Where the flip key acts: the widget whose focus (or its children's) lets F flip; the
    /// view when none is set.
    void setKeyScope(QWidget* scope);
    QWidget* keyScope() const;
    void setLinked(bool linked);
    /// Fits each image to its own pane, without the link spreading one fit to the other.
    void fitBoth();
    void setChooserShown(bool shown);
    /// Overlay (true) or side by side (false), as the two toggles choose.
    void setOverlay(bool overlay);

    ImageInfoPanel* infoA() const { return m_infoA; }
    ImageInfoPanel* infoB() const { return m_infoB; }
    QToolButton* linkToggle() const { return m_link; }
    QToolButton* fitBothButton() const { return m_fitBoth; }
    QToolButton* sideBySideToggle() const { return m_sideBySide; }
    QToolButton* overlayToggle() const { return m_overlay; }
    OverlayModeChooser* chooser() const { return m_chooser; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ImageInfoPanel> m_infoA;
    QPointer<ImageInfoPanel> m_infoB;
    QPointer<ImageView> m_view;
    // The view whose showing and hiding the filter hears; compared only, never used, since
    // the view may be half destroyed when it hides for the last time.
    QObject* m_watchedView = nullptr;
    QPointer<QWidget> m_keyScope;
    QToolButton* m_link;
    QToolButton* m_fitBoth;
    QToolButton* m_sideBySide;
    QToolButton* m_overlay;
    OverlayModeChooser* m_chooser;
};

} // namespace Kelvane::ImageView
