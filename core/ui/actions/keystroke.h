#pragma once

#include <core/ui/ui_export.h>

#include <QKeySequence>

#include <vector>

class QAction;
class QKeyEvent;

namespace Kelvane::Ui {

/// The 32-bit accelerator values in which the program stores and compares keyboard
/// shortcuts, and their conversion to and from Qt's key sequences at the edges. A value is
/// the key (a lower-case character code, or a key constant with KEYCODE_BIT set) plus the
/// modifier bits CTRL, ALT and SHIFT.
class KELVANE_CORE_UI_EXPORT KeyStroke
{
public:
    static constexpr int ALT = 0x10000;
    static constexpr int SHIFT = 0x20000;
    static constexpr int CTRL = 0x40000;
    static constexpr int MODIFIER_MASK = ALT | SHIFT | CTRL;
    static constexpr int KEYCODE_BIT = 0x1000000;
    static constexpr int ARROW_UP = KEYCODE_BIT + 1;
    static constexpr int ARROW_DOWN = KEYCODE_BIT + 2;
    static constexpr int ARROW_LEFT = KEYCODE_BIT + 3;
    static constexpr int ARROW_RIGHT = KEYCODE_BIT + 4;
    static constexpr int PAGE_UP = KEYCODE_BIT + 5;
    static constexpr int PAGE_DOWN = KEYCODE_BIT + 6;
    static constexpr int HOME = KEYCODE_BIT + 7;
    static constexpr int END = KEYCODE_BIT + 8;
    static constexpr int INSERT = KEYCODE_BIT + 9;
    static constexpr int F1 = KEYCODE_BIT + 10;
    static constexpr int F20 = KEYCODE_BIT + 29;

    KeyStroke() = delete;

    /// Qt's key sequence of an accelerator value; empty for 0 or a key Qt has no name for.
    static QKeySequence toKeySequence(int accelerator);
    /// The accelerator value of a key with its modifiers; 0 for a key without one, and for
    /// any key held with Meta, which no accelerator value has.
    static int fromKeyCombination(QKeyCombination combination);
    /// The value of the sequence's first key; 0 for an empty sequence.
    static int fromKeySequence(const QKeySequence& sequence);
    static int fromKeyEvent(const QKeyEvent& event);
    /// The values a key press may stand for, best first, without repeats: its own value,
    /// then, for a shifted punctuation character, that character without Shift (Ctrl++) and
    /// the unshifted key of a US layout with Shift (Ctrl+Shift+=), since the event names
    /// the character that Shift made. Empty for a key without a value.
    static std::vector<int> candidatesOf(const QKeyEvent& event);
    /// The accelerator of an action: an AcceleratedAction's own, else its shortcut's.
    static int acceleratorOf(const QAction& action);
};

} // namespace Kelvane::Ui
