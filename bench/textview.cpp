// textview LEFT RIGHT [--screenshot FILE] [--measure] [--stalls] [--next N]
//
// Reads two files as the text comparison does (items of the local file system), builds the
// comparison model and the panes' documents on a worker thread and shows the comparison view
// in a window. With --screenshot it writes a PNG of the window once both panes are painted,
// and exits. With --measure it prints to standard error the UI thread's time from the hand-over
// of the built model until both panes are painted (the longest single stretch and the sum),
// then the average time of a page scroll that repaints both panes, and exits. --next N runs
// the next-difference command N times once both panes are painted (before the screenshot).
// With --stalls it prints the wall time from the start until both panes are painted, then
// resizes the window, pages to the middle and to the end, runs the next-difference command
// and drags the horizontal scroll bar, and prints the longest stall of the UI thread over the
// whole run (the longest late tick of a 10 ms timer, which a busy UI thread delays) and the
// peak memory (resident set) of the process, and exits.
// Exit status 0 on success, 1 on a failure.

#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languageregistry.h>
#include <differs/text/view/textcompareview.h>

#include <core/compare/ui/comparisonactionset.h>
#include <differs/text/paddeddocument.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Kelvane::Compare::DiffSide;
using Kelvane::CompareUi::DiffCommand;
using Kelvane::Text::TextCompareModel;
using Kelvane::Text::TextInput;
using Kelvane::TextView::DiffSourceViewer;
using Kelvane::TextView::Language;
using Kelvane::TextView::LanguageRegistry;
using Kelvane::TextView::LanguageStore;
using Kelvane::TextView::TextCompareView;

double millisecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The process's peak resident set so far, in MB.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The processor time of the calling thread: on a busy machine it shows what the UI thread
// itself spent, apart from the time it waited for a processor.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Ticks every 10 ms on the UI thread: a tick that comes late shows how long the thread was
// kept from its events; the thread's processor time between two ticks shows how much of that
// it spent itself, apart from waiting for a processor on a busy machine.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_last = Clock::now();
        m_lastCpu = threadCpuMilliseconds();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Clock::time_point now = Clock::now();
            const double cpu = threadCpuMilliseconds();
            m_longest = std::max(m_longest, millisecondsBetween(m_last, now) - 10.0);
            m_cpuLongest = std::max(m_cpuLongest, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
        m_timer.start(10);
    }
    double longest() const { return std::max(0.0, m_longest); }
    double cpuLongest() const { return m_cpuLongest; }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_cpuLongest = 0;
};

// Times every event the UI thread handles at the top level, while asked to.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0 || !m_timing) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            afterEvent(receiver, event);
            return handled;
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        const bool handled = QApplication::notify(receiver, event);
        const double spent = millisecondsBetween(start, Clock::now());
        const double cpu = threadCpuMilliseconds() - cpuStart;
        --m_depth;
        m_total += spent;
        m_longest = std::max(m_longest, spent);
        m_cpuTotal += cpu;
        m_cpuLongest = std::max(m_cpuLongest, cpu);
        afterEvent(receiver, event);
        return handled;
    }

    void startTiming()
    {
        m_timing = true;
        m_total = m_longest = m_cpuTotal = m_cpuLongest = 0;
    }
    void addUiTime(double milliseconds, double cpuMilliseconds)
    {
        m_total += milliseconds;
        m_longest = std::max(m_longest, milliseconds);
        m_cpuTotal += cpuMilliseconds;
        m_cpuLongest = std::max(m_cpuLongest, cpuMilliseconds);
    }
    void stopTiming() { m_timing = false; }
    double total() const { return m_total; }
    double longest() const { return m_longest; }
    double cpuTotal() const { return m_cpuTotal; }
    double cpuLongest() const { return m_cpuLongest; }

    /// The viewports whose first paint ends the timing.
    QPointer<QWidget> watched[2];
    bool painted[2] = {false, false};
    std::function<void()> onBothPainted;

private:
    void afterEvent(QObject* receiver, QEvent* event)
    {
        if (event->type() != QEvent::Paint)
            return;
        for (int i = 0; i < 2; ++i) {
            if (watched[i] && receiver == watched[i])
                painted[i] = true;
        }
        if (painted[0] && painted[1] && onBothPainted) {
            auto done = std::move(onBothPainted);
            onBothPainted = nullptr;
            // After the event that painted: the paint's own top-level event is still counted.
            QTimer::singleShot(0, this, done);
        }
    }

    int m_depth = 0;
    bool m_timing = false;
    double m_total = 0;
    double m_longest = 0;
    double m_cpuTotal = 0;
    double m_cpuLongest = 0;
};

void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

// The text comparison compares files of up to a million bytes; the tool reads a little more
// so that the files of its benchmark pair always fit.
constexpr qint64 s_byteLimit = 4'000'000;

std::shared_ptr<TextInput> readInput(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return std::make_shared<TextInput>(
        Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(absolute)),
        s_byteLimit);
}

// What the worker hands to the UI thread.
struct Loaded
{
    std::shared_ptr<TextCompareModel> model;
    bool writable[2] = {false, false};
    QString failure;
};

int usage()
{
    std::fputs("usage: textview LEFT RIGHT [--screenshot FILE] [--measure] [--stalls] [--next N]\n",
               stderr);
    return 1;
}

// The average wall and processor time of a page scroll that repaints both panes.
std::pair<double, double> measureScrolling(TextCompareView& view, int pages)
{
    DiffSourceViewer& left = *view.leftViewer();
    DiffSourceViewer& right = *view.rightViewer();
    QScrollBar* bar = left.verticalScrollBar();
    const int page = std::max(1, bar->pageStep());
    double total = 0;
    double cpuTotal = 0;
    int done = 0;
    for (int i = 0; i < pages && bar->value() + page <= bar->maximum(); ++i, ++done) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        bar->setValue(bar->value() + page);
        right.verticalScrollBar()->setValue(bar->value());
        left.viewport()->repaint();
        right.viewport()->repaint();
        total += millisecondsBetween(start, Clock::now());
        cpuTotal += threadCpuMilliseconds() - cpuStart;
    }
    return done == 0 ? std::pair(0.0, 0.0) : std::pair(total / done, cpuTotal / done);
}

// Uses the shown view as a user would, one step per event so that the watch sees each:
// a narrower window, a page in the middle and at the end, the next difference, a column far
// to the right; then `done`.
void exerciseView(QWidget& window, TextCompareView& view, std::function<void()> done)
{
    const auto steps = std::make_shared<std::vector<std::function<void()>>>();
    QScrollBar* vertical = view.leftViewer()->verticalScrollBar();
    QScrollBar* horizontal = view.leftViewer()->horizontalScrollBar();
    steps->push_back([&window] { window.resize(1200, 900); });
    steps->push_back([vertical] { vertical->setValue(vertical->maximum() / 2); });
    steps->push_back([vertical] { vertical->setValue(vertical->maximum()); });
    steps->push_back([&view] { view.actionSet()->action(DiffCommand::NEXT_DIFF)->trigger(); });
    steps->push_back([horizontal] { horizontal->setValue(horizontal->maximum() / 2); });
    steps->push_back([&window] { window.resize(1600, 1000); });
    steps->push_back(std::move(done));
    const auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [steps, next](std::size_t index) {
        (*steps)[index]();
        if (index + 1 < steps->size())
            QTimer::singleShot(100, [next, index] { (*next)(index + 1); });
    };
    QTimer::singleShot(100, [next] { (*next)(0); });
}

} // namespace

int main(int argc, char** argv)
{
    TimingApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QString screenshot;
    bool measure = false;
    bool stalls = false;
    int nextCount = 0;
    QStringList paths;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--screenshot") && i + 1 < arguments.size())
            screenshot = arguments[++i];
        else if (arguments[i] == QLatin1String("--next") && i + 1 < arguments.size())
            nextCount = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--measure"))
            measure = true;
        else if (arguments[i] == QLatin1String("--stalls"))
            stalls = true;
        else if (arguments[i].startsWith(QLatin1String("--")))
            return usage();
        else
            paths.append(arguments[i]);
    }
    if (paths.size() != 2)
        return usage();
    registerLocalFileSystem();

    QWidget window;
    window.setWindowTitle(QStringLiteral("%1 - %2").arg(paths[0], paths[1]));
    window.resize(1600, 1000);
    window.show();
    std::unique_ptr<TextCompareView> view;
    int status = 0;

    // The language of the first file's extension, as the text comparison chooses it; the
    // user's own languages are left out.
    const QTemporaryDir userLanguages;
    LanguageRegistry registry(userLanguages.path());
    const std::optional<QString> languageName
        = registry.languageForExtension(QFileInfo(paths[0]).suffix());
    const std::shared_ptr<const Language> language
        = registry.getLanguage(languageName.value_or(LanguageStore::DEFAULT_LANGUAGE_NAME));
    std::fprintf(stderr, "language: %s\n",
                 qPrintable(languageName.value_or(LanguageStore::DEFAULT_LANGUAGE_NAME)));

    QThread* const uiThread = QThread::currentThread();
    const Clock::time_point loadStart = Clock::now();
    const StallWatch watch;
    QThread* worker = QThread::create([&] {
        auto loaded = std::make_shared<Loaded>();
        try {
            auto left = readInput(paths[0]);
            auto right = readInput(paths[1]);
            loaded->model = std::make_shared<TextCompareModel>(false, left, right);
            for (const DiffSide side : {DiffSide::LEFT, DiffSide::RIGHT}) {
                DiffSourceViewer::prepareMirror(loaded->model->document(side), language, uiThread);
                loaded->writable[Kelvane::Core::enumOrdinal(side)]
                    = TextCompareView::probeWritable(loaded->model->input(side));
            }
        } catch (const std::exception& failure) {
            loaded->failure = QString::fromUtf8(failure.what());
        }
        std::fprintf(stderr, "loading thread: %.1f ms\n",
                     millisecondsBetween(loadStart, Clock::now()));
        QMetaObject::invokeMethod(
            &application,
            [&, loaded] {
                if (!loaded->failure.isEmpty()) {
                    std::fprintf(stderr, "textview: %s\n", qPrintable(loaded->failure));
                    status = 1;
                    QApplication::exit(1);
                    return;
                }
                application.startTiming();
                const Clock::time_point start = Clock::now();
                const double cpuStart = threadCpuMilliseconds();
                view = std::make_unique<TextCompareView>(false, language, loaded->model, window);
                view->setInputWritable(DiffSide::LEFT, loaded->writable[0]);
                view->setInputWritable(DiffSide::RIGHT, loaded->writable[1]);
                view->leftViewer()->setFocus();
                application.watched[0] = view->leftViewer()->viewport();
                application.watched[1] = view->rightViewer()->viewport();
                // This event began before the timing did: its share is added by hand.
                const double built = millisecondsBetween(start, Clock::now());
                application.addUiTime(built, threadCpuMilliseconds() - cpuStart);
                std::fprintf(stderr, "view built: %.1f ms\n", built);
                application.onBothPainted = [&] {
                    application.stopTiming();
                    std::fprintf(stderr,
                                 "to both panes painted: UI thread %.1f ms in all, longest "
                                 "stretch %.1f ms (processor time %.1f ms, longest %.1f ms); "
                                 "%d blocks, %d aligned lines\n",
                                 application.total(), application.longest(), application.cpuTotal(),
                                 application.cpuLongest(), int(view->model().blocks().size()),
                                 view->model().alignedLineCount());
                    if (measure) {
                        const auto [wall, cpu] = measureScrolling(*view, 40);
                        std::fprintf(stderr,
                                     "page scroll of both panes: %.2f ms (processor time "
                                     "%.2f ms)\n",
                                     wall, cpu);
                    }
                    if (stalls) {
                        std::fprintf(stderr, "both panes painted %.1f ms after the start\n",
                                     millisecondsBetween(loadStart, Clock::now()));
                        exerciseView(window, *view, [&] {
                            std::fprintf(stderr,
                                         "longest UI-thread stall %.1f ms (processor time "
                                         "between two ticks at most %.1f ms); peak memory "
                                         "%.1f MB\n",
                                         watch.longest(), watch.cpuLongest(), peakMegabytes());
                            QApplication::exit(status);
                        });
                        return;
                    }
                    for (int i = 0; i < nextCount; ++i)
                        view->actionSet()->action(DiffCommand::NEXT_DIFF)->trigger();
                    QApplication::processEvents();
                    if (!screenshot.isEmpty()) {
                        if (!window.grab().save(screenshot)) {
                            std::fprintf(stderr, "textview: cannot write %s\n",
                                         qPrintable(screenshot));
                            status = 1;
                        }
                    }
                    if (measure || !screenshot.isEmpty())
                        QApplication::exit(status);
                };
            },
            Qt::QueuedConnection);
    });
    worker->start();
    const int result = QApplication::exec();
    worker->wait();
    delete worker;
    view.reset();
    return result != 0 ? result : status;
}
