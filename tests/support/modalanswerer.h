#pragma once

// Lets a test answer a modal window (a message box or a dialog run with its own event loop)
// that the code under test is about to open: the action runs inside that window's event
// loop, as soon as the window is the active modal one. Nothing waits on a clock: the check
// is re-posted until the modal window exists, a bounded number of times.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Kelvane::Testing {

inline void whenModalShown(std::function<void(QWidget*)> action, int attempts = 10000)
{
    QTimer::singleShot(0, qApp, [action = std::move(action), attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
            return;
        }
        if (attempts > 0)
            whenModalShown(std::move(action), attempts - 1);
    });
}

/// Presses the given button of the next message box.
inline void answerMessageBox(QMessageBox::StandardButton button)
{
    whenModalShown([button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* pressed = box->button(button)) {
                pressed->click();
                return;
            }
        }
        modal->close();
    });
}

} // namespace Kelvane::Testing
