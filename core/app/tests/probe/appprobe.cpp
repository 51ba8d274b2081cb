// Loaded into Kelvane-desktop ahead of its own libraries (LD_PRELOAD) by the tests and the
// benchmark that run the real program, it plays the user and the desktop as its environment
// asks, and reports on standard error (standard output belongs to the program):
//   KELVANE_PROBE_TRAY=1           the desktop has a system tray
//   KELVANE_PROBE_KEYS_MS=N        N ms after the main window shows, presses Ctrl+D in it
//   KELVANE_PROBE_EXPAND_MS=N      N ms after the main window shows, opens every collapsed
//                                  section (clicks its toggle)
//   KELVANE_PROBE_CLOSE_MS=N       N ms after the main window shows, closes it as a user
//   KELVANE_PROBE_RESTART_MARK=F   once the window shows, when file F is missing: makes F
//                                  and asks the workbench for a restart
//   KELVANE_PROBE_PAINTED=1        reports "probe: painted <ns>" (CLOCK_REALTIME) once two
//                                  text panes with text (or two diagrams with figures, or
//                                  the two trees of a folder comparison with rows) have
//                                  painted, and the longest
//                                  lateness of a 10 ms timer until then
//   KELVANE_PROBE_EXIT_ON_PAINT=1  with PAINTED: ends the event loop right after
//   KELVANE_PROBE_STALLS=1         from the main window's first showing on, reports each new
//                                  longest lateness of a 10 ms timer on the UI thread
//                                  ("probe: stall <ms> <ns>", CLOCK_REALTIME when it ended)
//   KELVANE_PROBE_BUNDLES=1        once the main window shows, reports each line that the
//                                  problem text gives under its bundle header
//                                  ("probe: bundle <line>")
//   KELVANE_PROBE_PROBLEM_MS=N     N ms after the main window shows, shows a problem as the
//                                  program does, reports whether its Report button is
//                                  enabled ("probe: report enabled|disabled") and closes it
//   KELVANE_PROBE_PROBLEM_KEEP=1   with PROBLEM_MS: leaves the problem dialog open
//   KELVANE_PROBE_LIST_MS=N        N ms after the main window shows, reports the visible
//                                  windows ("probe: window <class>") and the main window's
//                                  tabs ("probe: tab <title>") and the actions of its
//                                  first tool bar ("probe: tool <text> <icon|no-icon>")
//   KELVANE_PROBE_PASSWORD=P       types P into the password field of the store's unlock
//                                  question when it shows, and presses Enter there ("probe:
//                                  typed password"); closes any other password question
//   KELVANE_PROBE_PATH_MS=N        N ms after the main window shows, types
//   KELVANE_PROBE_PATH=TEXT        TEXT into the path field of the file lists (shown with
//                                  KEYS_MS), waits until its file menu is offered, opens the
//                                  menu and picks the entry that starts with
//   KELVANE_PROBE_ENTRY=TEXT       TEXT ("probe: chose <ns>" CLOCK_REALTIME just before)
//   KELVANE_PROBE_TALLY_MS=N       N ms after the main window shows, selects every row of
//                                  the Tallylist, opens its menu and picks ENTRY likewise
//   KELVANE_PROBE_BUTTON=TEXT      presses the button TEXT of the first dialog that shows
//                                  one ("probe: chose <ns>" just before), after choosing the
//   KELVANE_PROBE_DIFFER=TEXT      entry that holds TEXT in the dialog's choice boxes
//   KELVANE_PROBE_PANES=1          with LIST_MS: reports each text pane of the main window
//                                  ("probe: pane <class> read-only|editable <first line>")
//   KELVANE_PROBE_PANES_PAINTED=N  once N text panes of the main window have painted,
//                                  whatever they show (nothing too), reports each ("probe:
//                                  painted pane <class> <characters>"), then "probe: panes
//                                  painted", and closes the main window as a user
//   KELVANE_PROBE_OPEN_ROW=NAME    once a folder comparison's tree shows a row of that
//                                  name, selects it and presses Enter in the tree ("probe:
//                                  opened row NAME")
// It always reports "probe: window shown", then "probe: hidden" and "probe: visible" as the
// main window goes and comes back.

#include <core/ui/problems/problemdialog.h>
#include <core/ui/problems/problemtext.h>
#include <core/ui/problems/showproblem.h>
#include <platform/workbench/workbench.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#define PROBE_EXPORT __attribute__((visibility("default")))

namespace {

int envNumber(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : -1;
}

bool envFlag(const char* name)
{
    return envNumber(name) > 0;
}

QMainWindow* shownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
            return main;
    }
    return nullptr;
}

/// Watches the UI thread: the lateness of a 10 ms timer, and the first paint of two text
/// panes that show text, or of two diagram views that show figures.
class PaintWatch : public QObject
{
public:
    PaintWatch()
    {
        m_sinceTick.start();
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_sinceTick.restart() - 10); });
        m_timer.start();
        qApp->installEventFilter(this);
    }

    /// Counts stalls from now on only (from the user's choice).
    void restartStalls()
    {
        m_longest = 0;
        m_sinceTick.restart();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            auto* viewport = qobject_cast<QWidget*>(watched);
            auto* pane
                = viewport ? qobject_cast<QPlainTextEdit*>(viewport->parentWidget()) : nullptr;
            auto* diagram
                = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
            if (diagram && diagram->viewport() == viewport && diagram->scene()
                && !diagram->scene()->items().isEmpty()
                && QString::fromLatin1(diagram->metaObject()->className()).contains(u"Diagram")) {
                m_panes.insert(diagram);
                if (m_panes.size() == 2) {
                    m_done = true;
                    QTimer::singleShot(0, this, [this] { report(); });
                }
            }
            if (pane && pane->viewport() == viewport && pane->document()->characterCount() > 1
                && QString::fromLatin1(pane->metaObject()->className()).contains(u"DiffSource")) {
                m_panes.insert(pane);
                if (m_panes.size() == 2) {
                    m_done = true;
                    QTimer::singleShot(0, this, [this] { report(); });
                }
            }
            // A folder comparison: its two trees, once they paint rows.
            auto* tree = viewport ? qobject_cast<QTreeWidget*>(viewport->parentWidget()) : nullptr;
            if (tree && tree->viewport() == viewport && tree->topLevelItemCount() > 0
                && QString::fromLatin1(tree->metaObject()->className()).contains(u"PairTree")) {
                m_trees.insert(tree);
                if (m_trees.size() == 2) {
                    m_done = true;
                    QTimer::singleShot(0, this, [this] { report(); });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        if (m_sinceTick.isValid())
            m_longest = std::max(m_longest, m_sinceTick.elapsed() - 10);
        std::fprintf(stderr, "probe: painted %lld\nprobe: longest stall %lld ms\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     static_cast<long long>(m_longest));
        std::fflush(stderr);
        if (envFlag("KELVANE_PROBE_EXIT_ON_PAINT"))
            QCoreApplication::exit(0);
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    QSet<QObject*> m_panes;
    QSet<QObject*> m_trees;
    bool m_done = false;
};

PaintWatch* s_paintWatch = nullptr;

/// Counts the text panes of the main window that paint, whatever they show, and closes the
/// window once as many as asked for have.
class PanePaintCount : public QObject
{
public:
    explicit PanePaintCount(int wanted)
        : QObject(qApp)
        , m_wanted(wanted)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted.size() >= m_wanted)
            return QObject::eventFilter(watched, event);
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* pane = viewport ? qobject_cast<QPlainTextEdit*>(viewport->parentWidget()) : nullptr;
        if (!pane || pane->viewport() != viewport || m_painted.contains(pane)
            || !qobject_cast<QMainWindow*>(pane->window()))
            return QObject::eventFilter(watched, event);
        m_painted.insert(pane);
        std::fprintf(stderr, "probe: painted pane %s %d\n", pane->metaObject()->className(),
                     pane->document()->characterCount() - 1);
        if (m_painted.size() == m_wanted) {
            std::fprintf(stderr, "probe: panes painted\n");
            // After this paint, as a user who has seen the text.
            QTimer::singleShot(0, qApp, [] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (auto* main = qobject_cast<QMainWindow*>(top); main && main->isVisible())
                        main->close();
                }
            });
        }
        std::fflush(stderr);
        return QObject::eventFilter(watched, event);
    }

private:
    int m_wanted;
    QSet<QObject*> m_painted;
};

/// Opens the row of that name of a folder comparison's tree with Enter, once it shows.
void openFolderRow(const QString& name, int attemptsLeft)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->isVisible())
            continue;
        for (QTreeWidget* tree : main->findChildren<QTreeWidget*>()) {
            if (!tree->isVisible())
                continue;
            const QList<QTreeWidgetItem*> rows
                = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            if (rows.isEmpty())
                continue;
            tree->setFocus();
            tree->setCurrentItem(rows.front());
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(tree, &press);
            std::fprintf(stderr, "probe: opened row %s\n", qPrintable(name));
            std::fflush(stderr);
            return;
        }
    }
    if (attemptsLeft > 0)
        QTimer::singleShot(50, qApp,
                           [name, attemptsLeft] { openFolderRow(name, attemptsLeft - 1); });
    else
        std::fprintf(stderr, "probe: no row %s\n", qPrintable(name));
}

/// Reports each new longest lateness of a 10 ms timer as it ends.
class StallWatch : public QObject
{
public:
    StallWatch()
        : QObject(qApp)
    {
        m_sinceTick.start();
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 late = m_sinceTick.restart() - 10;
            if (late <= m_longest)
                return;
            m_longest = late;
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "probe: stall %lld %lld\n", static_cast<long long>(late),
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stderr);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

/// Reports when the main window is hidden and shown again.
class VisibilityWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Show) {
            std::fprintf(stderr, "probe: %s\n",
                         event->type() == QEvent::Hide ? "hidden" : "visible");
            std::fflush(stderr);
        }
        return QObject::eventFilter(watched, event);
    }
};

void report(const QString& line)
{
    std::fprintf(stderr, "probe: %s\n", qPrintable(line));
    std::fflush(stderr);
}

qint64 realtimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

/// Answers every password question with the given password.
void answerPasswords(const QString& password)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [password] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || qobject_cast<QMainWindow*>(top))
                continue;
            const QString name = QString::fromLatin1(top->metaObject()->className());
            for (QLineEdit* field : top->findChildren<QLineEdit*>()) {
                if (field->echoMode() != QLineEdit::Password || !field->isVisible()
                    || !field->isEnabled() || !field->text().isEmpty())
                    continue;
                // The store's password goes into the store's unlock question only; another
                // question (a secret that a background reading asked for while the store
                // was locked) is closed, as a user who unlocks the store first would.
                if (!name.endsWith(QLatin1String("UnlockDialog"))) {
                    report(QStringLiteral("closed the question of ") + name);
                    top->close();
                    break;
                }
                field->setText(password);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(field, &press);
                report(QStringLiteral("typed password into ")
                       + QString::fromLatin1(top->metaObject()->className()));
            }
        }
    });
    timer->start(50);
}

/// Presses the button of that text in the first dialog that shows one.
void pressDialogButton(const QString& text)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || qobject_cast<QMainWindow*>(top))
                continue;
            for (QPushButton* button : top->findChildren<QPushButton*>()) {
                if (button->text() != text || !button->isVisible() || !button->isEnabled())
                    continue;
                timer->stop();
                timer->deleteLater();
                const QString differ = QString::fromLocal8Bit(std::getenv("KELVANE_PROBE_DIFFER"));
                for (QComboBox* box : top->findChildren<QComboBox*>()) {
                    const int index
                        = differ.isEmpty() ? -1 : box->findText(differ, Qt::MatchContains);
                    if (index >= 0)
                        box->setCurrentIndex(index);
                }
                if (s_paintWatch)
                    s_paintWatch->restartStalls();
                report(QStringLiteral("chose %1").arg(realtimeNs()));
                report(QStringLiteral("pressed %1 in %2")
                           .arg(text, QString::fromLatin1(top->metaObject()->className())));
                button->click();
                return;
            }
        }
    });
    timer->start(50);
}

/// Picks the entry of the next menu that shows and starts with the text, trying for a while.
void pickMenuEntry(const QString& prefix, int attemptsLeft)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(prefix) && action->isEnabled()) {
                if (s_paintWatch)
                    s_paintWatch->restartStalls();
                report(QStringLiteral("chose %1").arg(realtimeNs()));
                menu->close();
                action->trigger();
                return;
            }
        }
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        report(QStringLiteral("menu without the entry: ") + texts.join(QStringLiteral(" | ")));
        menu->close();
        return;
    }
    if (attemptsLeft > 0)
        QTimer::singleShot(50, qApp,
                           [prefix, attemptsLeft] { pickMenuEntry(prefix, attemptsLeft - 1); });
    else
        report(QStringLiteral("no menu showed"));
}

QWidget* widgetOfClass(const char* name)
{
    QMainWindow* main = shownMainWindow();
    if (!main)
        return nullptr;
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        if (QString::fromLatin1(widget->metaObject()->className()).endsWith(QLatin1String(name)))
            return widget;
    }
    return nullptr;
}

/// Types the text into the path field and picks the entry of its file menu once offered.
void openFromPathField(const QString& text, const QString& entry)
{
    QWidget* pathField = widgetOfClass("PathInputField");
    auto* field = pathField ? pathField->findChild<QLineEdit*>() : nullptr;
    if (!field) {
        report(QStringLiteral("no path field"));
        return;
    }
    field->setText(text);
    report(QStringLiteral("typed the path"));
    auto* wait = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(wait, &QTimer::timeout, [wait, waited, pathField, entry] {
        QAction* menuAction = nullptr;
        for (QAction* action : pathField->findChildren<QAction*>())
            if (action->text() == QLatin1String("File menu"))
                menuAction = action;
        if (menuAction && menuAction->isEnabled()) {
            wait->stop();
            wait->deleteLater();
            delete waited;
            menuAction->trigger();
            pickMenuEntry(entry, 60);
        } else if (waited->elapsed() > 20000) {
            wait->stop();
            report(QStringLiteral("the path was not found"));
        }
    });
    wait->start(20);
}

/// Selects every row of the Tallylist (the table below the path field) and picks the entry
/// of its menu.
void openFromTallylist(const QString& entry)
{
    QMainWindow* main = shownMainWindow();
    QTableView* tally = nullptr;
    for (QTableView* table : main ? main->findChildren<QTableView*>() : QList<QTableView*>()) {
        if (table->isVisible())
            tally = table; // the last one: the Tallylist
    }
    if (!tally || !tally->model() || tally->model()->rowCount() == 0) {
        report(QStringLiteral("no Tallylist rows"));
        return;
    }
    tally->setFocus();
    tally->selectAll();
    QWidget* target
        = tally->contextMenuPolicy() == Qt::CustomContextMenu ? tally : tally->viewport();
    Q_EMIT target->customContextMenuRequested(QPoint(5, 5));
    pickMenuEntry(entry, 60);
}

void reportPanes()
{
    QMainWindow* main = shownMainWindow();
    if (!main)
        return;
    for (QPlainTextEdit* pane : main->findChildren<QPlainTextEdit*>()) {
        if (!pane->isVisible() || pane->document()->characterCount() <= 1)
            continue;
        report(
            QStringLiteral("pane %1 %2 %3")
                .arg(QString::fromLatin1(pane->metaObject()->className()),
                     pane->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"),
                     pane->document()->firstBlock().text().left(60)));
    }
}

void whenWindowShown(int attemptsLeft)
{
    QMainWindow* window = shownMainWindow();
    if (!window) {
        if (attemptsLeft > 0)
            QTimer::singleShot(5, qApp, [attemptsLeft] { whenWindowShown(attemptsLeft - 1); });
        return;
    }
    std::fprintf(stderr, "probe: window shown\n");
    std::fflush(stderr);
    window->installEventFilter(new VisibilityWatch(window));
    if (envFlag("KELVANE_PROBE_STALLS"))
        new StallWatch;
    if (const int list = envNumber("KELVANE_PROBE_LIST_MS"); list >= 0) {
        QTimer::singleShot(list, qApp, [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible()) {
                    std::fprintf(stderr, "probe: window %s\n", top->metaObject()->className());
                    std::fprintf(stderr, "probe: geometry %d,%d %dx%d\n", top->x(), top->y(),
                                 top->width(), top->height());
                    if (!qobject_cast<QMainWindow*>(top)) {
                        for (const QLabel* label : top->findChildren<QLabel*>()) {
                            if (!label->text().isEmpty())
                                std::fprintf(stderr, "probe: text %s\n", qPrintable(label->text()));
                        }
                        for (const QPlainTextEdit* edit : top->findChildren<QPlainTextEdit*>())
                            std::fprintf(stderr, "probe: text %s\n",
                                         qPrintable(edit->toPlainText().left(300)));
                    }
                }
            }
            if (QMainWindow* main = shownMainWindow()) {
                for (QTabWidget* tabs : main->findChildren<QTabWidget*>()) {
                    for (int i = 0; i < tabs->count(); ++i)
                        std::fprintf(stderr, "probe: tab %s\n", qPrintable(tabs->tabText(i)));
                }
                if (auto* bar = main->findChild<QToolBar*>()) {
                    for (const QAction* action : bar->actions())
                        std::fprintf(stderr, "probe: tool %s %s\n", qPrintable(action->text()),
                                     action->icon().isNull() ? "no-icon" : "icon");
                }
            }
            std::fflush(stderr);
            if (envFlag("KELVANE_PROBE_PANES"))
                reportPanes();
        });
    }
    if (const char* row = std::getenv("KELVANE_PROBE_OPEN_ROW"); row && *row)
        openFolderRow(QString::fromLocal8Bit(row), 1200);
    if (const char* password = std::getenv("KELVANE_PROBE_PASSWORD"); password && *password)
        answerPasswords(QString::fromLocal8Bit(password));
    if (const char* button = std::getenv("KELVANE_PROBE_BUTTON"); button && *button)
        pressDialogButton(QString::fromLocal8Bit(button));
    const QString entry = QString::fromLocal8Bit(std::getenv("KELVANE_PROBE_ENTRY"));
    if (const int path = envNumber("KELVANE_PROBE_PATH_MS"); path >= 0) {
        const QString text = QString::fromLocal8Bit(std::getenv("KELVANE_PROBE_PATH"));
        QTimer::singleShot(path, qApp, [text, entry] { openFromPathField(text, entry); });
    }
    if (const int tally = envNumber("KELVANE_PROBE_TALLY_MS"); tally >= 0)
        QTimer::singleShot(tally, qApp, [entry] { openFromTallylist(entry); });
    if (const char* mark = std::getenv("KELVANE_PROBE_RESTART_MARK"); mark && *mark) {
        QFile file(QString::fromLocal8Bit(mark));
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
            file.close();
            QTimer::singleShot(200, qApp, [] {
                if (Kelvane::Workbench::Workbench* workbench
                    = Kelvane::Workbench::Workbench::instance()) {
                    std::fprintf(stderr, "probe: restart\n");
                    workbench->restart();
                }
            });
        }
    }
    if (const int keys = envNumber("KELVANE_PROBE_KEYS_MS"); keys >= 0) {
        QTimer::singleShot(keys, qApp, [] {
            QMainWindow* main = shownMainWindow();
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : main;
            if (!target)
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier,
                            QStringLiteral("\x04"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier);
            QCoreApplication::sendEvent(target, &press);
            QCoreApplication::sendEvent(target, &release);
            std::fprintf(stderr, "probe: pressed Ctrl+D\n");
        });
    }
    if (const int expand = envNumber("KELVANE_PROBE_EXPAND_MS"); expand >= 0) {
        QTimer::singleShot(expand, qApp, [] {
            QMainWindow* main = shownMainWindow();
            if (!main)
                return;
            for (QWidget* section : main->findChildren<QWidget*>()) {
                if (QString::fromLatin1(section->metaObject()->className())
                        .endsWith(u"CollapsibleSection")) {
                    if (auto* toggle = section->findChild<QToolButton*>())
                        toggle->click();
                }
            }
        });
    }
    if (envFlag("KELVANE_PROBE_BUNDLES")) {
        const QString text
            = Kelvane::Ui::problemText(std::make_exception_ptr(std::runtime_error("probe")));
        const QStringList lines = text.split(u'\n');
        bool listing = false;
        for (const QString& line : lines) {
            if (listing && !line.isEmpty())
                std::fprintf(stderr, "probe: bundle %s\n", qPrintable(line));
            if (line == QLatin1String("Installed bundles:"))
                listing = true;
        }
        std::fflush(stderr);
    }
    if (const int problem = envNumber("KELVANE_PROBE_PROBLEM_MS"); problem >= 0) {
        QTimer::singleShot(problem, qApp, [] {
            // Runs inside the dialog's own loop when the dialog waits for its closing.
            QTimer::singleShot(200, qApp, [] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<Kelvane::Ui::ProblemDialog*>(top);
                    if (!dialog || !dialog->isVisible())
                        continue;
                    std::fprintf(stderr, "probe: report %s\n",
                                 dialog->getButton(2)->isEnabled() ? "enabled" : "disabled");
                    if (!envFlag("KELVANE_PROBE_PROBLEM_KEEP"))
                        dialog->close();
                }
                std::fflush(stderr);
            });
            Kelvane::Ui::showProblem(
                std::make_exception_ptr(std::runtime_error("A problem shown by the probe.")));
        });
    }
    if (const int close = envNumber("KELVANE_PROBE_CLOSE_MS"); close >= 0) {
        QTimer::singleShot(close, qApp, [] {
            if (QMainWindow* main = shownMainWindow()) {
                std::fprintf(stderr, "probe: closing the window\n");
                main->close();
            }
        });
    }
}

void whenTheApplicationExists()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (envFlag("KELVANE_PROBE_PAINTED"))
        s_paintWatch = new PaintWatch;
    if (const int panes = envNumber("KELVANE_PROBE_PANES_PAINTED"); panes > 0)
        new PanePaintCount(panes);
    QTimer::singleShot(0, qApp, [] { whenWindowShown(4000); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(whenTheApplicationExists)

// Stands in for Qt's answer when asked to: a desktop with a system tray.
PROBE_EXPORT bool QSystemTrayIcon::isSystemTrayAvailable()
{
    return envFlag("KELVANE_PROBE_TRAY");
}
