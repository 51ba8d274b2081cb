/*
 * Paints a colour swatch on a push button from outside, through an event filter, so that no button
 * subclass is needed. The field is a QObject child of the button it creates and is deleted with
 * it. setColor and setInset only store values; the button's next paint event passes through
 * eventFilter, which lets the button draw itself and then calls paintControl.
 */
#include "buttonfield.h"

#include "gridflowlayout.h"

#include "listenerlist.h"
#include <core/services/failures/checks.h>

#include <QEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

namespace Kelvane::Ui {

namespace {

std::function<void()>& colorPreparation()
{
    static std::function<void()> s_prepare; // UI thread only
    return s_prepare;
}

} // namespace

// The button is created inside the base initialiser so that it can be this object's parent;
// m_button is then read back from there.
ButtonField::ButtonField(QWidget* parent)
    : QObject(new QPushButton(parent))
    , m_button(static_cast<QPushButton*>(QObject::parent()))
{
    m_button->installEventFilter(this);
    if (const auto& prepare = colorPreparation())
        prepare();
}

ButtonField::~ButtonField() = default;

void ButtonField::setColorPreparation(std::function<void()> prepare)
{
    colorPreparation() = std::move(prepare);
}

void ButtonField::addListener(int type, Listener* listener)
{
    if (type != SELECTION)
        throw Core::Checks::unsupported();
    if (!listener)
        throw Core::Checks::badNullArgument();
    // Each call makes a new connection, so a listener added twice is told twice. With the field as
    // context object, the connections end with it.
    connect(m_button, &QPushButton::clicked, this, [this, listener] {
        Event event;
        event.type = SELECTION;
        event.widget = m_button;
        listener->handleEvent(event);
    });
}

bool ButtonField::forceFocus()
{
    m_button->setFocus(Qt::OtherFocusReason);
    return m_button->hasFocus();
}

bool ButtonField::isEnabled() const
{
    return m_button->isEnabled();
}

void ButtonField::paintControl(QPaintEvent& event)
{
    Q_UNUSED(event)
    if (!m_color.isValid())
        return;
    QColor swatch = m_color;
    swatch.setAlpha(m_alpha);
    QPainter painter(m_button);
    // With an inset of 2, a 40 by 20 button gets a 36 by 16 swatch at (2, 2).
    painter.fillRect(m_inset, m_inset, m_button->width() - 2 * m_inset,
                     m_button->height() - 2 * m_inset, swatch);
}

void ButtonField::setColor(const QColor& color, int alpha)
{
    m_color = color;
    m_alpha = alpha;
}

void ButtonField::setEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}

void ButtonField::setLayoutData(const GridData& data)
{
    QWidget* parent = m_button->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (auto* grid = qobject_cast<GridFlowLayout*>(layout))
        grid->add(m_button, data);
    else if (layout)
        layout->addWidget(m_button);
}

void ButtonField::setInset(int inset)
{
    m_inset = inset;
}

void ButtonField::setText(const QString& text)
{
    m_button->setText(text);
}

bool ButtonField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button || event->type() != QEvent::Paint)
        return false;
    // The button paints its face first and the swatch goes on top; the filter runs
    // before the button's own handler, so it runs that handler itself (QObject's event is
    // the public entry to it).
    static_cast<QObject*>(m_button)->event(event);
    paintControl(*static_cast<QPaintEvent*>(event));
    // True ends the delivery here; otherwise the button would handle the paint event a second time
    // and cover the swatch.
    return true;
}

} // namespace Kelvane::Ui
