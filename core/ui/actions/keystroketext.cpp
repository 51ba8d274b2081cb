/*
 * Writes an accelerator value as text by taking off the modifier bits one at a time, each adding
 * its prefix, and then naming the key that is left.
 */
#include "keystroketext.h"

#include "keystroke.h"

#include <core/ui/kit/uikit.h>

#include <QLocale>

namespace Kelvane::Ui {

const QString KeyStrokeText::CTRL_TEXT = QStringLiteral("Ctrl+");
const QString KeyStrokeText::ALT_TEXT = QStringLiteral("Alt+");
const QString KeyStrokeText::SHIFT_TEXT = QStringLiteral("Shift+");
const QString KeyStrokeText::ARROW_UP_TEXT = QStringLiteral("Up");
const QString KeyStrokeText::ARROW_DOWN_TEXT = QStringLiteral("Down");
const QString KeyStrokeText::ARROW_LEFT_TEXT = QStringLiteral("Left");
const QString KeyStrokeText::ARROW_RIGHT_TEXT = QStringLiteral("Right");

QString KeyStrokeText::formatKeyStroke(int accelerator)
{
    QString text;
    int key = accelerator;
    if (UiKit::hasAllBits(KeyStroke::CTRL, key)) {
        text += CTRL_TEXT;
        // The bit has to go once it is written: the range test and the switch below compare the
        // whole remaining value, so Ctrl+F1 would miss both with CTRL still set.
        key &= ~KeyStroke::CTRL;
    }
    if (UiKit::hasAllBits(KeyStroke::ALT, key)) {
        text += ALT_TEXT;
        key &= ~KeyStroke::ALT;
    }
    if (UiKit::hasAllBits(KeyStroke::SHIFT, key)) {
        text += SHIFT_TEXT;
        key &= ~KeyStroke::SHIFT;
    }
    // The function keys are consecutive, so F5, which is KEYCODE_BIT + 14, gives 14 - 10 + 1 = 5.
    if (key >= KeyStroke::F1 && key <= KeyStroke::F20)
        return text + QLatin1Char('F') + QString::number(key - KeyStroke::F1 + 1);
    switch (key) {
    case KeyStroke::ARROW_UP:
        return text + ARROW_UP_TEXT;
    case KeyStroke::ARROW_DOWN:
        return text + ARROW_DOWN_TEXT;
    case KeyStroke::ARROW_LEFT:
        return text + ARROW_LEFT_TEXT;
    case KeyStroke::ARROW_RIGHT:
        return text + ARROW_RIGHT_TEXT;
    default:
        // For 0x4007A the key left here is 0x7A, which gives "Ctrl+Z".
        return text + QLocale().toUpper(QString(QChar(static_cast<char16_t>(key & 0xFFFF))));
    }
}

} // namespace Kelvane::Ui
