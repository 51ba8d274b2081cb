// Loaded into Kelvane-desktop ahead of its own libraries (LD_PRELOAD) by imagecompare_bench.py
// and for screenshots, it watches the image comparison and plays the user, as its environment
// asks, reporting on standard error:
//   IMAGEPROBE_EXEC_NS=T     reports "imageprobe: painted <ms>" once both side-by-side panes
//                            have painted, the time since T (CLOCK_MONOTONIC nanoseconds,
//                            taken just before exec)
//   IMAGEPROBE_EXIT=1        then ends the program
//   IMAGEPROBE_MODE=M        after the first paint: the window becomes 1280 × 800, the user
//                            presses "Fit both" and chooses M: side, split, hsplit, blend or flip
//                            (overlay, flip mode; then F in the image view, then F typed into a
//                            text field added to the window's tool bar)
//   IMAGEPROBE_SHOTS=DIR     writes DIR/<M>-<step>.png of the main window after each step
//   IMAGEPROBE_CLOSE_MS=N    closes the main window N ms after the steps

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPaintEvent>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QMainWindow* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
            return main;
    }
    return nullptr;
}

template<typename Button>
Button* buttonNamed(QWidget* root, const QString& text)
{
    for (Button* button : root->findChildren<Button*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

class ImageProbe : public QObject
{
public:
    ImageProbe() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_reported || event->type() != QEvent::Paint
            || !watched->inherits("Kelvane::ImageView::SideBySidePane") || m_painting)
            return false;
        // Paint now, so that the time is taken after the paint.
        m_painting = true;
        watched->event(event);
        m_painting = false;
        m_painted.insert(watched);
        if (m_painted.size() >= 2)
            report();
        return true;
    }

private:
    void report()
    {
        m_reported = true;
        const qint64 exec = env("IMAGEPROBE_EXEC_NS").toLongLong();
        std::fprintf(stderr, "imageprobe: painted %.1f\n", (monotonicNs() - exec) / 1e6);
        if (env("IMAGEPROBE_EXIT") == QLatin1String("1")) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
        if (!env("IMAGEPROBE_MODE").isEmpty())
            QTimer::singleShot(500, qApp, [this] { play(); });
    }

    void shot(const QString& step)
    {
        QApplication::processEvents();
        const QString dir = env("IMAGEPROBE_SHOTS");
        if (QMainWindow* main = mainWindow(); main && !dir.isEmpty()) {
            const QString file = dir + u'/' + env("IMAGEPROBE_MODE") + u'-' + step + u".png";
            main->grab().save(file);
            std::fprintf(stderr, "imageprobe: wrote %s\n", qPrintable(file));
        }
    }

    void play()
    {
        QMainWindow* main = mainWindow();
        if (!main)
            return;
        main->resize(1280, 800);
        main->activateWindow();
        QApplication::setActiveWindow(main);
        const QString mode = env("IMAGEPROBE_MODE");
        QList<std::function<void()>> steps;
        // The first zoom fitted the images to the window as it opened.
        steps.append([main] {
            if (auto* fit = buttonNamed<QAbstractButton>(main, QStringLiteral("Fit both")))
                fit->click();
        });
        if (mode != QLatin1String("side")) {
            steps.append([main] {
                if (auto* overlay = buttonNamed<QAbstractButton>(main, QStringLiteral("Overlay")))
                    overlay->click();
            });
        }
        const auto radio = [main](const char* text) {
            return [main, text] {
                if (auto* button = buttonNamed<QAbstractButton>(main, QString::fromUtf8(text)))
                    button->click();
            };
        };
        if (mode == QLatin1String("split") || mode == QLatin1String("hsplit"))
            steps.append(radio("Split"));
        if (mode == QLatin1String("hsplit"))
            steps.append(radio("A above, B below"));
        if (mode == QLatin1String("blend"))
            steps.append(radio("Fade"));
        QTimer::singleShot(300, qApp, [this, main, steps, mode] {
            for (const auto& step : steps)
                step();
            shot(QStringLiteral("0"));
            if (mode == QLatin1String("flip")) {
                QWidget* view = nullptr;
                for (QWidget* widget : main->findChildren<QWidget*>()) {
                    if (widget->inherits("Kelvane::ImageView::ImageView"))
                        view = widget;
                }
                if (view) {
                    view->setFocus();
                    QTest::keyClick(view, Qt::Key_F);
                    std::fprintf(stderr, "imageprobe: pressed F in the image view\n");
                    shot(QStringLiteral("1"));
                    auto* field = new QLineEdit(main);
                    field->setPlaceholderText(QStringLiteral("a text field"));
                    if (auto* bar = main->findChild<QToolBar*>())
                        bar->addWidget(field);
                    field->show();
                    field->setFocus();
                    QTest::keyClick(field, Qt::Key_F);
                    std::fprintf(stderr,
                                 "imageprobe: typed F into a text field, which holds \"%s\"\n",
                                 qPrintable(field->text()));
                    shot(QStringLiteral("2"));
                }
            }
            const int close = env("IMAGEPROBE_CLOSE_MS").toInt();
            if (close > 0)
                QTimer::singleShot(close, main, [main] { main->close(); });
        });
    }

    QSet<QObject*> m_painted;
    bool m_reported = false;
    bool m_painting = false;
};

void whenTheApplicationExists()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        new ImageProbe();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(whenTheApplicationExists)
