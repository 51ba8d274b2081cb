#pragma once

#include <core/ui/ui_export.h>

#include <QString>

namespace Kelvane::Ui {

/// The written form of an accelerator value, as tool tips and texts show it.
class KELVANE_CORE_UI_EXPORT KeyStrokeText
{
public:
    static const QString CTRL_TEXT;
    static const QString ALT_TEXT;
    static const QString SHIFT_TEXT;
    static const QString ARROW_UP_TEXT;
    static const QString ARROW_DOWN_TEXT;
    static const QString ARROW_LEFT_TEXT;
    static const QString ARROW_RIGHT_TEXT;

    KeyStrokeText() = delete;

    /// The modifiers (always Ctrl, Alt, Shift in that order), then the key: "F1" to "F20",
    /// an arrow's name, or the key's character upper-cased. Other bits are not written.
    static QString formatKeyStroke(int accelerator);
};

} // namespace Kelvane::Ui
