#pragma once

#include <core/ui/ui_export.h>

#include <QAction>

namespace Kelvane::Ui {

/// An action with one keyboard shortcut, fixed when it is made: the shortcut is the
/// action's Qt shortcut (in the window its widgets belong to, so one key press runs it
/// once), and the tool tip always ends with the shortcut written in brackets
/// ("Undo [Ctrl+Z]"). A subclass passes its text and accelerator and implements run(),
/// which runs whenever the action is triggered. UI thread only.
class KELVANE_CORE_UI_EXPORT AcceleratedAction : public QAction
{
    Q_OBJECT

public:
    enum class Style { Push, CheckBox };

    /// The text used in the tool tip when the action has none.
    static const QString MISSING_TEXT;

    /// A push action.
    AcceleratedAction(const QString& text, int accelerator, QObject* parent = nullptr);
    AcceleratedAction(const QString& text, Style style, int accelerator, QObject* parent = nullptr);
    ~AcceleratedAction() override;

    /// The accelerator value (see KeyStroke).
    int accelerator() const { return m_accelerator; }
    /// Sets the text and rebuilds the tool tip from it.
    void setText(const QString& text);
    /// Sets the tool tip to `tip` followed by the bracketed shortcut; the text stays.
    void setToolTipText(const QString& tip);
    /// Always fails with Checks::unsupported: the shortcut is fixed.
    [[noreturn]] void setAccelerator(int accelerator);
    /// Gives Qt the shortcut again and rebuilds the tool tip from the text.
    void refreshToolTip();

protected:
    virtual void run() = 0;

private:
    int m_accelerator;
    QString m_tipText;
};

} // namespace Kelvane::Ui
