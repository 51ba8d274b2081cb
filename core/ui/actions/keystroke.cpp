/*
 * Converts between Qt key codes and integer accelerator values. keyValue() and qtKeyOf() map the
 * bare key in either direction through one shared table, and the KeyStroke conversions strip or
 * add the modifier bits around them. Zero means "no key" on both sides, so it is tested before any
 * modifier is added. candidatesOf() starts from the event's own value and adds further ones for
 * shifted punctuation.
 */
#include "keystroke.h"

#include "acceleratedaction.h"

#include <QAction>
#include <QChar>
#include <QKeyEvent>

#include <array>
#include <utility>

namespace Kelvane::Ui {

namespace {

/// Keys whose value is not simply their character.
constexpr std::array<std::pair<int, Qt::Key>, 15> s_namedKeys = {{
    {KeyStroke::ARROW_UP, Qt::Key_Up},
    {KeyStroke::ARROW_DOWN, Qt::Key_Down},
    {KeyStroke::ARROW_LEFT, Qt::Key_Left},
    {KeyStroke::ARROW_RIGHT, Qt::Key_Right},
    {KeyStroke::PAGE_UP, Qt::Key_PageUp},
    {KeyStroke::PAGE_DOWN, Qt::Key_PageDown},
    {KeyStroke::HOME, Qt::Key_Home},
    {KeyStroke::END, Qt::Key_End},
    {KeyStroke::INSERT, Qt::Key_Insert},
    {0x08, Qt::Key_Backspace},
    {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},
    {0x1B, Qt::Key_Escape},
    {0x7F, Qt::Key_Delete},
    {0x20, Qt::Key_Space},
}};

// Qt's letter codes are upper-case and accelerator values lower-case: Qt::Key_Z (0x5A) gives 0x7A,
// which with CTRL makes 0x4007A.
int keyValue(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return KeyStroke::F1 + (qtKey - Qt::Key_F1);
    // Qt reports Shift+Tab as Backtab and the keypad's Enter apart from Return. Both take the
    // value of the main key, so the way back through qtKeyOf() gives Tab or Return.
    if (qtKey == Qt::Key_Backtab)
        return 0x09;
    if (qtKey == Qt::Key_Enter)
        return 0x0D;
    for (const auto& [value, key] : s_namedKeys) {
        if (key == qtKey)
            return value;
    }
    // Modifier keys pressed alone, and Qt's other special keys, have no value.
    if (qtKey <= 0 || qtKey > 0xFFFF)
        return 0;
    return QChar(static_cast<char16_t>(qtKey)).toLower().unicode();
}

/// The characters that Shift makes on a US keyboard, each with its unshifted key.
constexpr std::array<std::pair<char16_t, char16_t>, 21> s_usShifted = {{
    {u'~', u'`'}, {u'!', u'1'}, {u'@', u'2'}, {u'#', u'3'},  {u'$', u'4'}, {u'%', u'5'},
    {u'^', u'6'}, {u'&', u'7'}, {u'*', u'8'}, {u'(', u'9'},  {u')', u'0'}, {u'_', u'-'},
    {u'+', u'='}, {u'{', u'['}, {u'}', u']'}, {u'|', u'\\'}, {u':', u';'}, {u'"', u'\''},
    {u'<', u','}, {u'>', u'.'}, {u'?', u'/'},
}};

/// A printable character that is neither a letter nor a blank: Shift may have made it.
bool isPunctuation(int key)
{
    // The range leaves out control characters, the space and the KEYCODE_BIT constants, which
    // would not fit the 16-bit cast. Digits do pass, as some layouts make them with Shift.
    if (key < 0x21 || key > 0xFFFF)
        return false;
    const QChar character(static_cast<char16_t>(key));
    return character.isPrint() && !character.isLetter() && !character.isSpace();
}

int qtKeyOf(int value)
{
    if (value >= KeyStroke::F1 && value <= KeyStroke::F20)
        return Qt::Key_F1 + (value - KeyStroke::F1);
    // Searched before the range check, which would refuse Backspace, Tab, Return and Escape as
    // control characters and the arrows as too large.
    for (const auto& [named, key] : s_namedKeys) {
        if (named == value)
            return key;
    }
    // Control characters other than the named keys are not keys of their own.
    if (value < 0x20 || value > 0xFFFF)
        return 0;
    return QChar(static_cast<char16_t>(value)).toUpper().unicode();
}

} // namespace

QKeySequence KeyStroke::toKeySequence(int accelerator)
{
    const int key = qtKeyOf(accelerator & ~MODIFIER_MASK);
    if (key == 0)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (accelerator & CTRL)
        modifiers |= Qt::ControlModifier;
    if (accelerator & ALT)
        modifiers |= Qt::AltModifier;
    if (accelerator & SHIFT)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

int KeyStroke::fromKeyCombination(QKeyCombination combination)
{
    if (combination.keyboardModifiers() & Qt::MetaModifier)
        return 0;
    const int key = keyValue(combination.key());
    if (key == 0)
        return 0;
    int value = key;
    // Other modifiers, such as Qt's keypad flag, are dropped, so a digit has the same value on the
    // keypad as in the main row.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        value |= CTRL;
    if (modifiers & Qt::AltModifier)
        value |= ALT;
    if (modifiers & Qt::ShiftModifier)
        value |= SHIFT;
    return value;
}

int KeyStroke::fromKeySequence(const QKeySequence& sequence)
{
    // Later strokes of a sequence are ignored: Ctrl+K, Ctrl+C gives the value of Ctrl+K.
    return sequence.isEmpty() ? 0 : fromKeyCombination(sequence[0]);
}

int KeyStroke::fromKeyEvent(const QKeyEvent& event)
{
    return fromKeyCombination(event.keyCombination());
}

std::vector<int> KeyStroke::candidatesOf(const QKeyEvent& event)
{
    std::vector<int> candidates;
    const int own = fromKeyEvent(event);
    if (own == 0)
        return candidates;
    candidates.push_back(own);
    const int key = own & ~MODIFIER_MASK;
    if (!(own & SHIFT) || !isPunctuation(key))
        return candidates;
    // Ctrl+Shift with '+' has the own value 0x6002B; this adds 0x4002B (Ctrl++), and the table's
    // '=' then adds 0x6003D (Ctrl+Shift+=).
    candidates.push_back(own & ~SHIFT);
    for (const auto& [shifted, plain] : s_usShifted) {
        if (shifted == key) {
            candidates.push_back((own & MODIFIER_MASK) | plain);
            break;
        }
    }
    return candidates;
}

int KeyStroke::acceleratorOf(const QAction& action)
{
    // The Qt shortcut of an AcceleratedAction is not consulted, even when its accelerator is 0.
    if (const auto* accelerated = qobject_cast<const AcceleratedAction*>(&action))
        return accelerated->accelerator();
    return fromKeySequence(action.shortcut());
}

} // namespace Kelvane::Ui
