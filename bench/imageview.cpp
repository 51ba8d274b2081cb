// imageview A [B] [options]
//
// Opens one or two images in the image comparison panel as the program does (the differ
// type's panel, its load on worker threads, the panel's first zoom), in a window of its own.
//   --first-paint    print "first-paint-ms N" once every pane has painted its image: the time
//                    since IMAGEVIEW_EXEC_NS (CLOCK_MONOTONIC nanoseconds, set by the caller
//                    just before exec) or since main; then exit.
//   --mode M         side, blend, split, hsplit or flip: the mode shown (flip: overlay in
//                    flip mode, then the key F pressed once in the image view).
//   --fade F         with --mode blend: the fade percentage (default 50).
//   --hold MS        stay open MS milliseconds after the first paint, then exit (screenshots
//                    of the screen are taken meanwhile); --screenshot FILE writes the window.
//   --flip-demo DIR  overlay in flip mode; writes DIR/flip-0.png, then presses F in the view
//                    (flip-1.png), then types F into a text field of the window (flip-2.png,
//                    which must still show B); prints what each step showed.
//   --repaint        prints the time of one repaint of a 1920 × 1080 image view in side by
//                    side, blend and split at zoom 1, 0.1 and 8 (average of 30 frames).
//   --decode FILE    decodes FILE as a comparison input is decoded, prints "decode-ms N",
//                    and exits (no window).
//   --generate DIR   writes the benchmark's inputs into DIR and exits: pair-a.png and
//                    pair-b.png (4096 × 4096 RGB, a gradient with mild noise, differing in
//                    one rectangle) and size-{1,16,64}mp.{png,jpg}.
// Exit status 0 on success, 1 on a failure.

#include <differs/image/view/imagedifferstype.h>
#include <differs/image/view/imagepanels.h>

#include <differs/image/loadedimage.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace Kelvane;
using namespace Qt::StringLiterals;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class WindowHost : public Compare::ComparisonHost
{
public:
    WindowHost()
    {
        window.setWindowTitle(u"Kelvane image comparison"_s);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&bar);
        layout->addWidget(&content, 1);
    }
    void close() override { window.close(); }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return window.windowTitle(); }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return false; }
    void setDirty(bool) override { }
    void setTitleImage(const QString&) override { }
    void setTitle(const QString& text) override { window.setWindowTitle(text); }
    void bringToFront() override { window.raise(); }
    void setToolTip(const QString&) override { }

    QWidget window;
    QToolBar bar {&window};
    QWidget content {&window};
};

/// Records when each pane has painted with an image in it.
class PaintWatch : public QObject
{
public:
    std::function<void()> allPainted;
    QList<QPointer<ImageView::ImagePane>> panes;
    QList<bool> painted;

    void watch(ImageView::ImagePane* pane)
    {
        panes.append(pane);
        painted.append(false);
        pane->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const int index = panes.indexOf(static_cast<ImageView::ImagePane*>(watched));
        if (index < 0 || painted[index])
            return false;
        auto* pane = panes[index].data();
        bool hasImage = false;
        for (auto* state : pane->states())
            hasImage = hasImage || (state->pane() == pane && !state->image().isNull());
        if (!hasImage)
            return false;
        // Paint now, so that the time taken is the time after the paint.
        pane->removeEventFilter(this);
        QApplication::sendEvent(pane, event);
        painted[index] = true;
        if (!painted.contains(false) && allPainted)
            allPainted();
        return true;
    }
};

/// One frame: every pane of the mode repainted at once.
double repaintMs(const QList<QWidget*>& panes)
{
    constexpr int frames = 30;
    for (QWidget* pane : panes)
        pane->repaint();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        for (QWidget* pane : panes)
            pane->repaint();
    }
    return timer.nsecsElapsed() / 1e6 / frames;
}

int decodeOnly(const QString& path)
{
    const qint64 start = monotonicNs();
    const Image::LoadedImage image(Core::FileItem(Tree::LocalFileSystemType::localItemPath(path)));
    const double ms = (monotonicNs() - start) / 1e6;
    std::printf("decode-ms %.1f %dx%d %s\n", ms, image.image().width(), image.image().height(),
                image.isSubstitute() ? "substitute" : "decoded");
    return image.isSubstitute() ? 1 : 0;
}

/// A gradient with mild noise (the same for the same seed); `changed` is drawn inverted.
QImage generated(int side, QRect changed)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Four bits of noise per channel, -8 to 7.
            const int r = std::clamp(x * 255 / side + int((noise >> 28) & 15u) - 8, 0, 255);
            const int g = std::clamp(y * 255 / side + int((noise >> 24) & 15u) - 8, 0, 255);
            const int b
                = std::clamp((x + y) * 255 / (2 * side) + int((noise >> 20) & 15u) - 8, 0, 255);
            line[x] = changed.contains(x, y) ? qRgb(255 - r, 255 - g, 255 - b) : qRgb(r, g, b);
        }
    }
    return image;
}

int generate(const QString& dir)
{
    const auto save = [&](const QImage& image, const char* name) {
        const QString path = dir + u'/' + QString::fromUtf8(name);
        const bool ok = image.save(path, nullptr, path.endsWith(u".jpg"_s) ? 90 : 80);
        std::printf("%s %s (%lld bytes)\n", ok ? "wrote" : "FAILED", qPrintable(path),
                    qint64(QFileInfo(path).size()));
        return ok;
    };
    bool ok = save(generated(4096, QRect()), "pair-a.png");
    ok = save(generated(4096, QRect(1500, 2200, 600, 400)), "pair-b.png") && ok;
    for (const auto& [side, name] : {std::pair {1024, "1mp"}, {4096, "16mp"}, {8192, "64mp"}}) {
        const QImage image = generated(side, QRect());
        ok = save(image, (u"size-"_s + QString::fromUtf8(name) + u".png"_s).toUtf8().constData())
            && ok;
        ok = save(image, (u"size-"_s + QString::fromUtf8(name) + u".jpg"_s).toUtf8().constData())
            && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 mainNs = monotonicNs();
    QApplication application(argc, argv);
    const bool trace = qEnvironmentVariableIsSet("IMAGEVIEW_TRACE");
    const auto stage = [&](const char* name) {
        if (trace)
            std::fprintf(stderr, "%8.1f ms %s\n", (monotonicNs() - mainNs) / 1e6, name);
    };
    stage("application");
    const QStringList arguments = QApplication::arguments().mid(1);
    QStringList files;
    QString mode = u"side"_s;
    QString screenshot;
    QString flipDemo;
    double fade = 50;
    int hold = -1;
    bool firstPaint = false;
    bool repaint = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString next = arguments.value(i + 1);
        if (argument == u"--first-paint"_s) {
            firstPaint = true;
        } else if (argument == u"--repaint"_s) {
            repaint = true;
        } else if (argument == u"--mode"_s) {
            mode = next;
            ++i;
        } else if (argument == u"--fade"_s) {
            fade = next.toDouble();
            ++i;
        } else if (argument == u"--hold"_s) {
            hold = next.toInt();
            ++i;
        } else if (argument == u"--screenshot"_s) {
            screenshot = next;
            ++i;
        } else if (argument == u"--flip-demo"_s) {
            flipDemo = next;
            ++i;
        } else if (argument == u"--generate"_s) {
            return generate(next);
        } else if (argument == u"--decode"_s) {
            auto local = std::make_shared<Tree::LocalFileSystemType>();
            Core::FileSystemDescriptor::replaceAll(
                {std::make_shared<const Core::FileSystemDescriptor>(local->name(), local->id(),
                                                                    u"local.png"_s, local)});
            return decodeOnly(QFileInfo(next).absoluteFilePath());
        } else {
            files.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (files.isEmpty() || files.size() > 2) {
        std::fprintf(stderr,
                     "usage: imageview A [B] [--first-paint] [--mode M] [--hold MS] "
                     "[--screenshot FILE] [--flip-demo DIR] [--repaint] | --decode FILE\n");
        return 1;
    }
    const QByteArray execText = qgetenv("IMAGEVIEW_EXEC_NS");
    const qint64 startNs = execText.isEmpty() ? mainNs : execText.toLongLong();

    auto local = std::make_shared<Tree::LocalFileSystemType>();
    Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
        local->name(), local->id(), u"local.png"_s, local)});
    Compare::FileItems items;
    for (const QString& file : files)
        items.append(Core::FileItem(Tree::LocalFileSystemType::localItemPath(file)));
    auto type = std::make_shared<ImageView::ImageDifferType>();
    const Compare::DifferChoice choice(std::make_shared<const Compare::DifferDescriptor>(
                                           u"kelvane.image"_s, type, std::nullopt, true),
                                       nullptr);

    WindowHost host;
    auto* field = new QLineEdit(&host.bar);
    field->setPlaceholderText(u"a text field"_s);
    host.bar.addWidget(field);
    if (repaint)
        host.window.resize(1920 + ImageView::ImageComparisonPanel::SIDE_WIDTH + 40, 1080 + 160);
    else
        host.window.resize(1280, 800);
    host.window.show();
    // Keys reach the window's shortcuts only while it is active; without a window manager
    // nothing else makes it so.
    host.window.activateWindow();
    QApplication::setActiveWindow(&host.window);
    QWidget* panel = type->panelClassFor(items).create(host, items, choice);
    auto* base = qobject_cast<ImageView::ImagePanelBase*>(panel);
    auto* pair = qobject_cast<ImageView::ImageComparisonPanel*>(panel);
    auto* single = qobject_cast<ImageView::SingleImagePanel*>(panel);
    int status = 0;

    PaintWatch watch;
    const auto finish = [&](int code) {
        status = code;
        QTimer::singleShot(0, &application, [] { QApplication::exit(); });
    };
    const auto afterFirstZoom = [&] {
        if (pair) {
            auto* toolbar = pair->toolbar();
            if (mode != u"side"_s)
                toolbar->overlayToggle()->click();
            const auto& modes = toolbar->chooser()->modes();
            if (mode == u"blend"_s) {
                toolbar->chooser()->buttonOf(modes[2].get())->click();
                static_cast<ImageView::FadeMode*>(modes[2].get())->setPercent(fade);
            } else if (mode == u"split"_s || mode == u"hsplit"_s) {
                auto* split = static_cast<ImageView::SplitMode*>(modes[3].get());
                toolbar->chooser()->buttonOf(split)->click();
                if (mode == u"hsplit"_s)
                    split->secondRadio()->click();
            } else if (mode == u"flip"_s) {
                pair->view()->setFocus();
                QTest::keyClick(pair->view(), Qt::Key_F);
            }
        }
        if (repaint && pair) {
            auto* view = pair->view();
            view->setFixedSize(1920, 1080);
            QTimer::singleShot(300, &application, [&, view] {
                std::printf("view %dx%d\n", view->width(), view->height());
                auto* toolbar = pair->toolbar();
                const auto& overlays = toolbar->chooser()->modes();
                const struct
                {
                    const char* name;
                    std::function<QList<QWidget*>()> set;
                } modes[] = {
                    {"side by side",
                     [&] {
                         toolbar->setOverlay(false);
                         return QList<QWidget*> {view->sideBySideView()->paneA(),
                                                 view->sideBySideView()->paneB()};
                     }},
                    {"blend 50 %",
                     [&] {
                         toolbar->setOverlay(true);
                         toolbar->chooser()->buttonOf(overlays[2].get())->click();
                         static_cast<ImageView::FadeMode*>(overlays[2].get())->setPercent(50);
                         return QList<QWidget*> {view->blendPane()};
                     }},
                    {"vertical split",
                     [&] {
                         toolbar->chooser()->buttonOf(overlays[3].get())->click();
                         return QList<QWidget*> {view->splitView()};
                     }},
                };
                for (const auto& m : modes) {
                    const QList<QWidget*> shown = m.set();
                    QApplication::processEvents();
                    for (double zoom : {1.0, 0.1, 8.0}) {
                        view->stateA()->setZoom(zoom);
                        view->stateB()->setZoom(zoom);
                        QApplication::processEvents();
                        std::printf("repaint-ms %-15s zoom %-4g %.2f\n", m.name, zoom,
                                    repaintMs(shown));
                    }
                }
                finish(0);
            });
            return;
        }
        if (!flipDemo.isEmpty() && pair) {
            pair->toolbar()->overlayToggle()->click();
            const auto shot = [&](const char* name) {
                QApplication::processEvents();
                host.window.grab().save(flipDemo + u'/' + QString::fromUtf8(name));
                std::printf("%s: %s shown\n", name, pair->view()->fade() == 0 ? "A" : "B");
            };
            shot("flip-0.png");
            pair->view()->setFocus();
            QTest::keyClick(pair->view(), Qt::Key_F);
            shot("flip-1.png");
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F);
            std::printf("text field holds \"%s\"\n", qPrintable(field->text()));
            shot("flip-2.png");
            finish(pair->view()->fade() == 1 && field->text() == u"f"_s ? 0 : 1);
            return;
        }
        if (!screenshot.isEmpty() || hold >= 0) {
            QTimer::singleShot(std::max(hold, 300), &application, [&] {
                if (!screenshot.isEmpty())
                    host.window.grab().save(screenshot);
                finish(0);
            });
        }
    };
    watch.allPainted = [&] {
        stage("all painted");
        if (firstPaint) {
            std::printf("first-paint-ms %.1f\n", (monotonicNs() - startNs) / 1e6);
            std::fflush(stdout);
            if (hold < 0 && screenshot.isEmpty() && !repaint && flipDemo.isEmpty())
                finish(0);
        }
    };
    stage("panel made");
    QObject::connect(base, &Compare::InputComparisonPanel::loadEnded, &application, [&](bool ok) {
        stage("load ended");
        if (!ok) {
            std::fprintf(stderr, "the load failed\n");
            finish(1);
            return;
        }
        if (pair) {
            watch.watch(pair->view()->sideBySideView()->paneA());
            watch.watch(pair->view()->sideBySideView()->paneB());
        } else if (single) {
            watch.watch(single->pane());
        }
        auto* poll = new QTimer(&application);
        QObject::connect(poll, &QTimer::timeout, &application, [&, poll] {
            if (base->firstZoomDone()) {
                stage("first zoom");
                poll->stop();
                afterFirstZoom();
            }
        });
        poll->start(5);
    });
    QApplication::exec();
    delete panel;
    return status;
}
