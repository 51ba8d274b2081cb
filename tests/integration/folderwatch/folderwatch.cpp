// Loaded into Kelvane-desktop ahead of its own libraries (LD_PRELOAD) by the folder comparison
// test of the real program, it plays a user who opened two folders: once the comparison's
// trees show ("trees shown"), it switches to another window and back twice within the first
// five seconds, reporting and closing every dialog that shows ("dialog: <class> title=...",
// then "dialog text: <text>" per label). Then it changes the left folder on disk (the file
// named by KELVANE_FOLDER_TOUCH), comes back to the window, answers the change dialog with
// "Keep" ("kept"), reports the tabs ("tab: <text>") and closes the main window. Anything that
// shows after that is reported and closed as well; the run ends at the latest after 40 s.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int QUIET_MS = 5000;
constexpr int GIVE_UP_MS = 40000;

void report(const char* prefix, QString text)
{
    text.replace(u'\n', QStringLiteral(" | "));
    std::fprintf(stderr, "%s%s\n", prefix, text.toUtf8().constData());
    std::fflush(stderr);
}

QMainWindow* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(top); main && main->isVisible())
            return main;
    }
    return nullptr;
}

/// The visible dialogs; with `keep`, the one offering Keep is answered with it.
bool handleDialogs(QWidget* helper, bool keep)
{
    bool kept = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top == helper || qobject_cast<QMainWindow*>(top))
            continue;
        QAbstractButton* keepButton = nullptr;
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("Keep"))
                keepButton = button;
        }
        if (keep && keepButton) {
            report("change dialog: ", top->windowTitle());
            keepButton->click();
            kept = true;
            continue;
        }
        report("dialog: ",
               QString::fromLatin1(top->metaObject()->className()) + QStringLiteral(" title=")
                   + top->windowTitle());
        for (const QLabel* label : top->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                report("dialog text: ", label->text());
        }
        top->close();
    }
    return kept;
}

bool treesShown(QMainWindow* main)
{
    for (const QTreeWidget* tree : main->findChildren<QTreeWidget*>()) {
        if (tree->isVisible() && tree->topLevelItemCount() > 0)
            return true;
    }
    return false;
}

struct User
{
    enum class Step { WAIT_FOR_TREES, QUIET, KEEP, CLOSING };
    Step step = Step::WAIT_FOR_TREES;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceStep;
    QPointer<QWidget> helper;
    int switches = 0;
};

/// Another window takes the focus for a moment, and the main window gets it back: what a
/// user does who looks at something else.
void switchAway(User& user, QMainWindow* main)
{
    if (!user.helper) {
        user.helper = new QWidget;
        user.helper->setWindowTitle(QStringLiteral("elsewhere"));
        user.helper->resize(100, 100);
    }
    user.helper->show();
    user.helper->activateWindow();
    QTimer::singleShot(200, main, [main, helper = user.helper] {
        if (helper)
            helper->hide();
        main->activateWindow();
    });
}

void tick(User& user)
{
    if (user.sinceStart.elapsed() > GIVE_UP_MS) {
        report("", QStringLiteral("gave up"));
        QCoreApplication::exit(3);
        return;
    }
    const bool keeping = user.step == User::Step::KEEP;
    const bool kept = handleDialogs(user.helper, keeping);
    QMainWindow* main = mainWindow();
    switch (user.step) {
    case User::Step::WAIT_FOR_TREES:
        if (main && treesShown(main)) {
            report("", QStringLiteral("trees shown"));
            user.step = User::Step::QUIET;
            user.sinceStep.start();
        }
        return;
    case User::Step::QUIET:
        if (!main)
            return;
        if (user.switches < 2 && user.sinceStep.elapsed() > 1000 + 1500 * user.switches) {
            ++user.switches;
            switchAway(user, main);
        }
        if (user.sinceStep.elapsed() > QUIET_MS) {
            report("", QStringLiteral("quiet"));
            QFile touched(qEnvironmentVariable("KELVANE_FOLDER_TOUCH"));
            if (touched.open(QIODevice::WriteOnly))
                touched.write("changed on disk\n");
            touched.close();
            user.step = User::Step::KEEP;
            user.sinceStep.start();
            // The folder's time moves on in whole seconds on some file systems.
            QTimer::singleShot(1100, main, [&user, main] { switchAway(user, main); });
        }
        return;
    case User::Step::KEEP:
        if (kept) {
            report("", QStringLiteral("kept"));
            user.step = User::Step::CLOSING;
            user.sinceStep.start();
        } else if (user.sinceStep.elapsed() > 8000) {
            report("", QStringLiteral("no change dialog"));
            user.step = User::Step::CLOSING;
            user.sinceStep.start();
        }
        return;
    case User::Step::CLOSING:
        if (user.sinceStep.elapsed() < 1000 || !main)
            return;
        for (const QTabBar* bar : main->findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i)
                report("tab: ", bar->tabText(i));
        }
        report("title: ", main->windowTitle());
        main->close();
        user.sinceStep.start();
        return;
    }
}

void whenTheApplicationExists()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* user = new User;
    user->sinceStart.start();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [user] { tick(*user); });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(whenTheApplicationExists)
