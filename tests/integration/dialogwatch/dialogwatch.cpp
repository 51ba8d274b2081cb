// Loaded into Kelvane-desktop ahead of its own libraries (LD_PRELOAD) by the tests of the
// secure store in the real program, it plays a user who reads every dialog and closes it:
// each window other than the main window that shows is reported on standard error as
// "dialog: <class>", followed by "dialog text: <text>" for each of its labels and text
// boxes (line breaks shown as " | "), and closed. Once the main window has been up for half a
// second it reports "main window" and closes it, so that the run ends.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int MAIN_WINDOW_MS = 500;
constexpr int KEY_MS = 100;

void pressCtrlK(QWidget* main)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : main;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void report(const char* prefix, QString text)
{
    // One line per text, so that a test can tell the dialog's texts from other output.
    text.replace(u'\n', QStringLiteral(" | "));
    std::fprintf(stderr, "%s%s\n", prefix, text.toUtf8().constData());
    std::fflush(stderr);
}

void closeDialogs()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<QMainWindow*>(top))
            continue;
        report("dialog: ",
               QString::fromLatin1(top->metaObject()->className()) + u' ' + top->objectName()
                   + QStringLiteral(" title=") + top->windowTitle());
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                report("dialog text: ", label->text());
        for (const QPlainTextEdit* edit : top->findChildren<QPlainTextEdit*>())
            report("dialog text: ", edit->toPlainText());
        for (const QTextEdit* edit : top->findChildren<QTextEdit*>())
            report("dialog text: ", edit->toPlainText());
        top->close();
    }
}

void whenTheApplicationExists()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto* mainShown = new QElapsedTimer;
    auto* keyDue = new bool(qEnvironmentVariableIntValue("KELVANE_WATCH_CTRL_K") == 1);
    QObject::connect(timer, &QTimer::timeout, [mainShown, keyDue] {
        closeDialogs();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<QMainWindow*>(top);
            if (!main || !main->isVisible())
                continue;
            if (!mainShown->isValid()) {
                mainShown->start();
            } else if (*keyDue && mainShown->elapsed() > KEY_MS) {
                *keyDue = false;
                pressCtrlK(main);
                report("", QStringLiteral("pressed Ctrl+K"));
            } else if (mainShown->elapsed() > MAIN_WINDOW_MS) {
                report("", QStringLiteral("main window"));
                main->close();
            }
        }
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(whenTheApplicationExists)
