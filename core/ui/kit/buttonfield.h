#pragma once

#include "gridlayout.h"

#include <core/ui/ui_export.h>

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QPaintEvent;
class QPushButton;
class QWidget;

namespace Kelvane::Ui {

class Listener;

/// A push button whose face shows a colour swatch: where the user picks a colour. The
/// field belongs to its button and goes with it. The swatch is painted over the button,
/// `inset` pixels inside its edges, with the colour's alpha; without a colour the plain
/// button shows. setColor does not repaint: the caller repaints the button when the change
/// should show at once. UI thread only.
class KELVANE_CORE_UI_EXPORT ButtonField : public QObject
{
    Q_OBJECT

public:
    /// The selection event type of addListener.
    static constexpr int SELECTION = 13;

    /// Makes the button in `parent`, which owns it. Makes sure the shared difference colours
    /// exist (see setColorPreparation).
    explicit ButtonField(QWidget* parent);
    ~ButtonField() override;

    /// The work that makes the shared difference colours, which the colours a field shows
    /// are taken from; every new field runs it, and it makes them the first time only. Set
    /// by the layer that owns the colours; none by default.
    static void setColorPreparation(std::function<void()> prepare);

    /// Calls the listener with a selection event each time the button is pressed. Only
    /// SELECTION is offered; other types fail with Checks::unsupported. The field does not
    /// own the listener, which must outlive the button.
    void addListener(int type, Listener* listener);
    /// Moves the keyboard focus to the button; true when it has it afterwards.
    bool forceFocus();
    bool isEnabled() const;
    /// Paints the swatch over the button's face; nothing without a colour.
    void paintControl(QPaintEvent& event);
    /// The colour and alpha (0 to 255) of the swatch from the next paint on.
    void setColor(const QColor& color, int alpha);
    void setEnabled(bool enabled);
    /// Places the button in its parent's GridFlowLayout with the data, or appends it to
    /// the parent's other layout; without a layout nothing happens.
    void setLayoutData(const GridData& data);
    /// The swatch's distance from the button's edges in pixels (2 at first).
    void setInset(int inset);
    void setText(const QString& text);

    QPushButton* button() const { return m_button; }
    /// The swatch colour; invalid until setColor.
    QColor color() const { return m_color; }
    int alpha() const { return m_alpha; }
    int inset() const { return m_inset; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_button;
    QColor m_color;
    int m_alpha = 0;
    int m_inset = 2;
};

} // namespace Kelvane::Ui
