/*
 * Drives an ImageView from a panel of buttons: linking, fitting, and the choice between side by
 * side and overlay. The overlay toggle reaches OverlayModeChooser::setShown, which activates the
 * current OverlayMode. That mode then puts the view into a blend or split mode and, except for the
 * split, sets the fade and marks the info panels. A mode is active only while the chooser is shown
 * and the mode is current, and activate and deactivate must strictly alternate because both throw
 * on a repeat. A mode has to be deactivated before the view leaves the blend mode, since
 * ImageView::setFade throws in other modes.
 */
#include "imagetoolbar.h"

#include "boundvalue.h"
#include "imageinfopanel.h"
#include "imageview.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/settings/editors/numbersettingeditor.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Kelvane::ImageView {

using namespace Qt::StringLiterals;

namespace {

const QString s_alreadyActive = u"The overlay mode is active already"_s;
const QString s_notActive = u"The overlay mode is not active"_s;

/// Whether the keyboard focus is in a widget that takes typed text.
bool textInputHasFocus()
{
    // Null when no widget of this application has the focus.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
        || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return true;
    // A combo box takes typed text only when it is editable; otherwise the flip key may act while
    // it has the focus.
    const auto* combo = qobject_cast<QComboBox*>(focus);
    return combo && combo->isEditable();
}

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& icon,
                        const QString& tip, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

OverlayMode::OverlayMode(ImageToolbar& toolbar)
    : m_toolbar(toolbar)
{ }

OverlayMode::~OverlayMode() = default;

void OverlayMode::activate()
{
    if (m_active)
        throw Core::UncheckedFailure(s_alreadyActive);
    // Set before onActivate, because FadeMode::onActivate goes through setPercent, which touches
    // the view only while the mode is active.
    m_active = true;
    onActivate();
}

void OverlayMode::deactivate()
{
    if (!m_active)
        throw Core::UncheckedFailure(s_notActive);
    m_active = false;
    onDeactivate();
}

// A fade of 0 makes the blend pane draw A alone, and 1 makes it draw B alone. The view must be in
// the blend mode by now, or setFade throws, so the callers set that mode first.
void OverlayMode::showSide(bool showA)
{
    ImageView* view = m_toolbar.view();
    if (!view)
        return;
    view->setFade(showA ? 0 : 1);
    if (m_toolbar.infoA())
        m_toolbar.infoA()->setActive(showA);
    if (m_toolbar.infoB())
        m_toolbar.infoB()->setActive(!showA);
}

// The toolbar owns the action, but the key does nothing until onActivate adds the action to the
// key scope. The shortcut context then limits F to that widget and its children.
FlipMode::FlipMode(ImageToolbar& toolbar)
    : OverlayMode(toolbar)
    , m_action(new QAction(u"Flip Images"_s, &toolbar))
{
    m_action->setShortcut(QKeySequence(Qt::Key_F));
    m_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(m_action, &QAction::triggered, &toolbar, [this] {
        // Keeps an F meant for a text field, such as a number editor inside the scope, from
        // flipping the images.
        if (isActive() && !textInputHasFocus())
            flip();
    });
}

FlipMode::~FlipMode() = default;

QWidget* FlipMode::createControl(QWidget* parent)
{
    auto* label = new QLabel(u"Press F to show the other image."_s, parent);
    label->setWordWrap(true);
    return label;
}

QString FlipMode::imageKey() const
{
    return u":/kelvane/imageview/flip.svg"_s;
}

QString FlipMode::label() const
{
    return u"Flip"_s;
}

void FlipMode::onActivate()
{
    // Comes before showSide, which needs the blend mode to set the fade.
    if (ImageView* view = toolbar().view())
        view->setMode(ImageViewMode::BLEND);
    if (QWidget* scope = toolbar().keyScope())
        scope->addAction(m_action);
    // m_showA outlives a deactivation, so the mode comes back with the side it showed last.
    showSide(m_showA);
}

void FlipMode::onDeactivate()
{
    // Takes the action from whatever keyScope() returns now, so the scope has to be the same
    // widget as at activation.
    if (QWidget* scope = toolbar().keyScope())
        scope->removeAction(m_action);
}

void FlipMode::flip()
{
    m_showA = !m_showA;
    showSide(m_showA);
}

BlinkMode::BlinkMode(ImageToolbar& toolbar)
    : OverlayMode(toolbar)
    , m_ticker(new QTimer(&toolbar))
{
    // Gives the ticker its interval from the default rate: 1 a second makes 1000 ms. The ticker
    // isn't started here.
    setRate(m_rate);
    QObject::connect(m_ticker, &QTimer::timeout, &toolbar, [this] { step(); });
}

BlinkMode::~BlinkMode()
{
    // The ticker belongs to the toolbar, whose destructor deletes the chooser and its modes first,
    // so the pointer is still valid here. Stopping it keeps a timeout from reaching a mode that is
    // gone.
    m_ticker->stop();
}

QWidget* BlinkMode::createControl(QWidget* parent)
{
    // The editor reads and writes m_rate through the two lambdas, so an edited value passes the
    // checks in setRate and changes the ticker at once. Both lambdas hold this mode, which
    // therefore owns the editor.
    m_editor = std::make_unique<SettingsUi::NumberSettingEditor>(
        std::make_unique<Internal::BoundValue>([this] { return m_rate; },
                                               [this](double rate) { setRate(rate); }),
        1, 1, 10, u"Rate"_s, u"per second"_s, SettingsUi::NumberEditorStyle::LINEAR);
    return m_editor->createControl(parent);
}

QString BlinkMode::imageKey() const
{
    return u":/kelvane/imageview/blink.svg"_s;
}

QString BlinkMode::label() const
{
    return u"Blink"_s;
}

void BlinkMode::setRate(double rate)
{
    // A zero, negative, infinite or NaN rate is ignored and the previous one stays. Zero would
    // otherwise divide by zero in the period. A rate of 3 gives floor(333.33 + 0.5) = 333 ms.
    if (!std::isfinite(rate) || rate <= 0)
        return;
    m_rate = rate;
    // The period of the given rate, rounded to milliseconds; the next step uses it.
    m_ticker->setInterval(int(std::floor(1000 / rate + 0.5)));
}

// Runs on each timeout. It reaches setFade through showSide, so the ticker must not run once the
// view has left the blend mode; onDeactivate stops it before that.
void BlinkMode::step()
{
    m_showA = !m_showA;
    showSide(m_showA);
}

void BlinkMode::onActivate()
{
    ImageView* view = toolbar().view();
    if (view)
        view->setMode(ImageViewMode::BLEND);
    setRate(m_rate);
    // A hidden view starts blinking when it is shown.
    if (!view || view->isVisible())
        m_ticker->start();
    showSide(m_showA);
}

void BlinkMode::setViewShown(bool shown)
{
    // Showing the view must not start the ticker of a mode that isn't chosen; onActivate starts it
    // when the mode's turn comes.
    if (!isActive())
        return;
    if (shown)
        m_ticker->start();
    else
        m_ticker->stop();
}

void BlinkMode::onDeactivate()
{
    m_ticker->stop();
}

FadeMode::FadeMode(ImageToolbar& toolbar)
    : OverlayMode(toolbar)
{ }

FadeMode::~FadeMode() = default;

QWidget* FadeMode::createControl(QWidget* parent)
{
    // Edits go through setPercent, so the editor and other callers share the same clamping and the
    // same update of the view.
    m_editor = std::make_unique<SettingsUi::NumberSettingEditor>(
        std::make_unique<Internal::BoundValue>([this] { return m_percent; },
                                               [this](double percent) { setPercent(percent); }),
        0, 0, 100, u"B"_s, u"%"_s, SettingsUi::NumberEditorStyle::LINEAR);
    return m_editor->createControl(parent);
}

QString FadeMode::imageKey() const
{
    return u":/kelvane/imageview/fade.svg"_s;
}

QString FadeMode::label() const
{
    return u"Fade"_s;
}

void FadeMode::onActivate()
{
    if (ImageView* view = toolbar().view())
        view->setMode(ImageViewMode::BLEND);
    // Applies the stored percentage, which may have been changed while the mode was inactive and
    // so never reached the view.
    setPercent(m_percent);
}

// Stores the percentage clamped to 0 to 100 and, only while active, passes it to the view as a
// fraction. For example, 130 becomes 100 and a fade of 1, while 30 gives a fade of 0.3 and marks
// A's panel alone. NaN and infinities leave the old value.
void FadeMode::setPercent(double percent)
{
    if (!std::isfinite(percent))
        return;
    m_percent = std::clamp(percent, 0.0, 100.0);
    // An inactive mode stops here: the view may be in another mode, where setFade throws.
    if (!isActive())
        return;
    if (ImageView* view = toolbar().view())
        view->setFade(m_percent / 100);
    // Both comparisons include 50, so at an even blend both panels are marked.
    if (toolbar().infoA())
        toolbar().infoA()->setActive(m_percent <= 50);
    if (toolbar().infoB())
        toolbar().infoB()->setActive(m_percent >= 50);
}

SplitMode::SplitMode(ImageToolbar& toolbar)
    : OverlayMode(toolbar)
{ }

QWidget* SplitMode::createControl(QWidget* parent)
{
    auto* control = new QWidget(parent);
    auto* column = new QVBoxLayout(control);
    column->setContentsMargins(0, 0, 0, 0);
    m_first = new QRadioButton(u"A left, B right"_s, control);
    m_second = new QRadioButton(u"A above, B below"_s, control);
    // Checked before the signals are connected, so building the control triggers no mode change.
    // One of the two must be checked, or onActivate throws.
    m_first->setChecked(true);
    column->addWidget(m_first);
    column->addWidget(m_second);
    column->addStretch(1);
    for (QRadioButton* radio : {m_first, m_second}) {
        QObject::connect(radio, &QRadioButton::toggled, control, [this](bool checked) {
            // A change of direction toggles both radio buttons, one off and one on; only the one
            // going on acts. While the mode is active it runs onActivate again to hand the new
            // direction to the view. Otherwise the choice waits for the next activation.
            if (checked && isActive())
                onActivate();
        });
    }
    return control;
}

QString SplitMode::imageKey() const
{
    return u":/kelvane/imageview/split.svg"_s;
}

QString SplitMode::label() const
{
    return u"Split"_s;
}

void SplitMode::onActivate()
{
    // Clears marks left by another overlay mode. In the split no side is shown alone, so neither
    // panel is marked from here.
    if (toolbar().infoA())
        toolbar().infoA()->setActive(false);
    if (toolbar().infoB())
        toolbar().infoB()->setActive(false);
    ImageView* view = toolbar().view();
    if (!view)
        return;
    if (m_first && m_first->isChecked())
        view->setMode(ImageViewMode::VERTICAL_SPLIT);
    else if (m_second && m_second->isChecked())
        view->setMode(ImageViewMode::HORIZONTAL_SPLIT);
    else
        throw Core::IllegalArgument(u"No direction of the split line is chosen"_s);
}

// The two layouts are built on the widgets initialised just before them, so the order of these
// members in the class matters.
OverlayModeChooser::OverlayModeChooser(ImageToolbar& toolbar, QWidget* parent)
    : QWidget(parent)
    , m_toolbar(toolbar)
    , m_buttonColumn(new QWidget(this))
    , m_buttonLayout(new QVBoxLayout(m_buttonColumn))
    , m_stackArea(new QWidget(this))
    , m_stack(new QStackedLayout(m_stackArea))
    , m_group(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(0);
    column->addWidget(m_buttonColumn);
    column->addWidget(m_stackArea, 1);
}

OverlayModeChooser::~OverlayModeChooser()
{
    // No key stays registered and no ticker runs once the chooser is gone.
    if (m_shown && m_current && m_current->isActive())
        m_current->deactivate();
}

// Creates the mode's control and radio button and connects them: checking the button shows the
// control and selects the mode. The chooser keeps ownership; the returned pointer is valid as long
// as the chooser lives.
OverlayMode* OverlayModeChooser::addMode(std::unique_ptr<OverlayMode> owned)
{
    OverlayMode* mode = owned.get();
    m_modes.push_back(std::move(owned));
    QWidget* control = mode->createControl(m_stackArea);
    m_stack->addWidget(control);
    const QIcon icon(mode->imageKey());
    if (icon.isNull())
        throw Core::Checks::badNullArgument();
    auto* button = new QRadioButton(mode->label(), m_buttonColumn);
    button->setIcon(icon);
    m_group->addButton(button);
    m_buttonLayout->addWidget(button);
    connect(button, &QRadioButton::toggled, this, [this, mode, control](bool checked) {
        // The button that goes off also signals; select() already deactivates the previous mode
        // when the new button goes on.
        if (!checked)
            return;
        m_stack->setCurrentWidget(control);
        select(mode);
    });
    if (!m_current) {
        // Set before the button is checked, so the select() that the toggle triggers finds the
        // mode current already and returns without activating anything.
        m_current = mode;
        button->setChecked(true);
        m_stack->setCurrentWidget(control);
    }
    return mode;
}

// Relies on addMode adding each mode and its button in the same order, so the index of one is the
// index of the other. Gives null for a mode that isn't in this chooser.
QAbstractButton* OverlayModeChooser::buttonOf(const OverlayMode* mode) const
{
    for (size_t i = 0; i < m_modes.size(); ++i) {
        if (m_modes[i].get() == mode)
            return m_group->buttons().value(int(i));
    }
    return nullptr;
}

void OverlayModeChooser::setShown(bool shown)
{
    // Makes repeated calls harmless; a second activate or deactivate of the same mode would throw.
    if (shown == m_shown)
        return;
    m_shown = shown;
    setVisible(shown);
    if (!m_current)
        return;
    if (shown)
        m_current->activate();
    else
        m_current->deactivate();
}

// Switches modes, with the old one deactivated first so that its key or ticker is released before
// the new mode changes the view. While the chooser is hidden only m_current changes, and
// setShown(true) activates it later. The radio buttons are not touched here.
void OverlayModeChooser::select(OverlayMode* mode)
{
    if (mode == m_current)
        return;
    if (m_shown && m_current)
        m_current->deactivate();
    m_current = mode;
    if (m_shown)
        mode->activate();
}

ImageToolbar::ImageToolbar(QWidget* parent, ImageInfoPanel* infoA, ImageInfoPanel* infoB)
    : QFrame(parent)
    , m_infoA(infoA)
    , m_infoB(infoB)
{
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Zoom and scroll"_s, this), 0, 0);
    auto* firstRow = new QWidget(this);
    auto* first = new QGridLayout(firstRow);
    first->setContentsMargins(0, 0, 0, 0);
    m_link = toolButton(firstRow, u"Link"_s, u":/kelvane/imageview/link.svg"_s,
                        u"Zoom and scroll both images together"_s, true);
    m_fitBoth = toolButton(firstRow, u"Fit both"_s, u":/kelvane/imageview/fit.svg"_s,
                           u"Fit each image to its pane"_s, false);
    first->addWidget(m_link, 0, 0);
    first->addWidget(m_fitBoth, 0, 1);
    grid->addWidget(firstRow, 1, 0);
    grid->addWidget(new QLabel(u"Show"_s, this), 2, 0);
    auto* secondRow = new QWidget(this);
    auto* second = new QGridLayout(secondRow);
    second->setContentsMargins(0, 0, 0, 0);
    m_sideBySide = toolButton(secondRow, u"Side by side"_s, u":/kelvane/imageview/sidebyside.svg"_s,
                              u"Show the images side by side"_s, true);
    m_overlay = toolButton(secondRow, u"Overlay"_s, u":/kelvane/imageview/overlay.svg"_s,
                           u"Show the images in one pane"_s, true);
    // Matches the mode that setView gives the view.
    m_sideBySide->setChecked(true);
    second->addWidget(m_sideBySide, 0, 0);
    second->addWidget(m_overlay, 0, 1);
    grid->addWidget(secondRow, 3, 0);
    m_chooser = new OverlayModeChooser(*this, this);
    grid->addWidget(m_chooser, 4, 0);
    grid->setRowStretch(5, 1);
    m_chooser->addMode(std::make_unique<FlipMode>(*this));
    m_chooser->addMode(std::make_unique<BlinkMode>(*this));
    m_chooser->addMode(std::make_unique<FadeMode>(*this));
    m_chooser->addMode(std::make_unique<SplitMode>(*this));
    // Hidden to agree with the chooser's m_shown, which starts as false.
    m_chooser->setVisible(false);

    connect(m_link, &QToolButton::toggled, this, [this](bool on) { setLinked(on); });
    connect(m_fitBoth, &QToolButton::clicked, this, [this] { fitBoth(); });
    // These two use clicked, not toggled, so the setChecked calls in setOverlay don't come back
    // here. A click on a toggle that is already on switches it off, and setOverlay switches it on
    // again.
    connect(m_sideBySide, &QToolButton::clicked, this, [this] { setOverlay(false); });
    connect(m_overlay, &QToolButton::clicked, this, [this] { setOverlay(true); });
}

ImageToolbar::~ImageToolbar()
{
    // The modes go first, while the view, the key scope and their timers are still here.
    delete m_chooser;
}

void ImageToolbar::setView(ImageView* view)
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    m_watchedView = view;
    if (view) {
        view->installEventFilter(this);
        view->setMode(ImageViewMode::SIDE_BY_SIDE);
    }
}

bool ImageToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedView
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // Only blinking depends on visibility; setViewShown itself ignores the event when the mode
        // is inactive.
        for (const auto& mode : m_chooser->modes()) {
            if (auto* blink = dynamic_cast<BlinkMode*>(mode.get()))
                blink->setViewShown(event->type() == QEvent::Show);
        }
    }
    // The event is only observed and goes on to the view as usual.
    return QFrame::eventFilter(watched, event);
}

void ImageToolbar::setKeyScope(QWidget* scope)
{
    m_keyScope = scope;
}

QWidget* ImageToolbar::keyScope() const
{
    // The result is null once both the scope and the view are gone, so callers test it.
    if (m_keyScope)
        return m_keyScope;
    return m_view;
}

void ImageToolbar::setLinked(bool linked)
{
    if (m_view)
        m_view->setLinked(linked);
    // The toggle's toggled signal calls this method, so it is blocked while the button is brought
    // in line with a state set from code.
    const QSignalBlocker blocker(m_link);
    m_link->setChecked(linked);
}

void ImageToolbar::fitBoth()
{
    if (!m_view)
        return;
    const bool linked = m_link->isChecked();
    // With the link on, fitting B would also move A, so the link is off for both fits and restored
    // afterwards.
    if (linked)
        setLinked(false);
    for (ImageViewState* state : {m_view->stateA(), m_view->stateB()}) {
        // Centres on the middle of the image before fitting; an 800 by 600 image gets (400, 300).
        state->setCentre(
            Image::DoublePoint(state->image().width() * 0.5, state->image().height() * 0.5));
        state->fitToView();
    }
    if (linked)
        setLinked(true);
}

// Activates or deactivates the current overlay mode only; unlike setOverlay it leaves the two
// toggles alone and doesn't return the view to side by side.
void ImageToolbar::setChooserShown(bool shown)
{
    m_chooser->setShown(shown);
}

void ImageToolbar::setOverlay(bool overlay)
{
    m_sideBySide->setChecked(!overlay);
    m_overlay->setChecked(overlay);
    // Deactivates the overlay mode before the view leaves its mode below. In the other order a
    // blink tick could call setFade outside the blend mode, which throws.
    m_chooser->setShown(overlay);
    if (!overlay) {
        if (m_view)
            m_view->setMode(ImageViewMode::SIDE_BY_SIDE);
        // No side is singled out when both images are visible, so the marks of the overlay mode
        // are cleared.
        if (m_infoA)
            m_infoA->setActive(false);
        if (m_infoB)
            m_infoB->setActive(false);
    }
}

} // namespace Kelvane::ImageView
