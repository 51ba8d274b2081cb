// Loaded into Kelvane-desktop ahead of its own libraries (LD_PRELOAD) by the tests that run
// the real program, it plays the user: once the program's event loop runs, it writes on
// standard output what the main window shows and closes that window. Without a main window
// it says so and ends the event loop, so that no test waits for ever.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

/// Turns of the event loop to wait for the window before giving up.
constexpr int ATTEMPTS = 1000;

QMainWindow* shownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
            return main;
    }
    return nullptr;
}

void closeMainWindow(int attemptsLeft)
{
    QMainWindow* window = shownMainWindow();
    if (!window && attemptsLeft > 0) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [attemptsLeft] { closeMainWindow(attemptsLeft - 1); });
        return;
    }
    if (!window) {
        std::printf("no main window\n");
        std::fflush(stdout);
        QCoreApplication::exit(1);
        return;
    }
    std::printf("main window: class=%s title=%s icon=%s\n", window->metaObject()->className(),
                window->windowTitle().toUtf8().constData(),
                window->windowIcon().isNull() ? "none" : "set");
    std::fflush(stdout);
    window->close();
}

void whenTheApplicationExists()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { closeMainWindow(ATTEMPTS); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(whenTheApplicationExists)
