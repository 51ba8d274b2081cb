// How long the window waits for the event loop while a comparison loads from a slow file
// system: an input whose content takes SECONDS to arrive (default 3) is loaded by a content
// panel, while a probe timer asks every 10 ms. Prints the longest wait past the timer's
// due time and whether the load ended; the target is an event loop that answers within
// 50 ms all through the load.
//
//     comparisonlatency [SECONDS] [RUNS]
//
// Runs without a display (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/choice/comparisonsteps.h>
#include <core/compare/choice/contentcomparisonpanel.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tests/fakefilesystem.h>
#include <core/services/vfs/streamentry.h>
#include <core/ui/work/taskstatuspanel.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace Kelvane;

namespace {

// Host supplies bare widgets for a comparison panel, NoDiffer fills the descriptor that the
// panel's choice needs, and Panel builds a loading task that reads each input to its end and
// counts the bytes. For each run, main starts a probe timer, constructs a Panel on a fresh Host
// and processes events until loadEnded arrives or a deadline passes. The probe shares the clock
// and the run's local variables with main through reference captures. One bad run is enough to
// make the exit status 1.
class Host : public Compare::ComparisonHost
{
public:
    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&bar);
        layout->addWidget(&content);
    }
    void close() override { }
    QWidget& keyBindings() override { return window; }
    QString title() const override { return {}; }
    QWidget& contentParent() override { return content; }
    QToolBar& toolBar() override { return bar; }
    bool isDirty() const override { return false; }
    void setDirty(bool) override { }
    void setTitleImage(const QString&) override { }
    void setTitle(const QString&) override { }
    void bringToFront() override { }
    void setToolTip(const QString&) override { }

    // The window must stay the first member: it is the parent of the bar and the content, and
    // reverse destruction removes those two before it. Otherwise the window would delete children
    // that are not on the heap.
    QWidget window;
    QToolBar bar {&window};
    QWidget content {&window};
};

/// Shows the size of what the loader read.
class Panel : public Compare::ContentComparisonPanel
{
public:
    Panel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
          const Compare::DifferChoice& choice)
        : ContentComparisonPanel(host, inputs, choice)
    {
        // Called from this constructor's body, where virtual calls already reach Panel's
        // overrides; from the base constructor they would not.
        createPanelControls();
    }

protected:
    // Needs createLoader() to have run, since m_bytes is null until then.
    void createContents(QWidget& area) override { new QLabel(QString::number(*m_bytes), &area); }
    QString titleImage() const override { return QStringLiteral("comparison.svg"); }
    std::shared_ptr<Core::TaskBase> createLoader() override
    {
        auto bytes = std::make_shared<qint64>(0);
        m_bytes = bytes;
        // The task captures the counter and the loaded contents by value and never the panel, so
        // it does not depend on the panel's lifetime.
        return std::make_shared<Core::LoadingTask>([bytes, loaded = loadedContents()] {
            for (int i = 0; i < loaded->size(); ++i)
                *bytes += loaded->content(i)->openInput()->readAll().size();
        });
    }
    void writeContent(QIODevice&, int) override { }

private:
    std::shared_ptr<qint64> m_bytes;
};

// A placeholder: main constructs the Panel itself, so the empty panel class and null settings are
// not used by its code.
class NoDiffer : public Compare::DifferType
{
public:
    NoDiffer() = default;
    QString settingsFile() const override { return {}; }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }
    Compare::PanelClass panelClassFor(const Compare::FileItems&) const override { return {}; }
    bool canCompare(const Compare::FileEntries&) const override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Text that is not a number gives 0, which means no delay here and no runs for the next
    // argument.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    auto slow = std::make_shared<Core::Testing::FakeFileSystem>(QStringLiteral("slow"));
    slow->putFile(QStringLiteral("a.txt"), QByteArray(100'000, 'a'));
    slow->putFile(QStringLiteral("b.txt"), QByteArray(100'000, 'b'));
    // Only the first input is slow: its content takes the whole time to arrive.
    slow->beforeContent = [seconds](const QString& path) {
        if (path == QStringLiteral("a.txt"))
            QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    };
    Core::Testing::RegisteredFileSystems registered({slow});
    const Compare::DifferChoice choice(
        std::make_shared<const Compare::DifferDescriptor>(
            QStringLiteral("bench"), std::make_shared<NoDiffer>(), QString(), false),
        nullptr);

    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        // Keeps a run from reusing what an earlier one resolved.
        Core::FileResolver::instance().clear();
        Host host;
        host.window.resize(800, 500);
        // A widget counts as visible only when its ancestors are shown, so the progress check in
        // the probe depends on this.
        host.window.show();
        qint64 worst = 0;
        qint64 worstAt = 0;
        qint64 ticks = 0;
        bool statusShown = false;
        QPointer<Panel> watched;
        QElapsedTimer clock;
        clock.start();
        qint64 due = 10;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // With due at 10 and a tick at 85, the wait is 75 ms and due moves to 95. Counting
            // from the current tick charges a stall once instead of making later ticks late too.
            const qint64 late = clock.elapsed() - due;
            if (late > worst) {
                worst = late;
                worstAt = clock.elapsed();
            }
            due = clock.elapsed() + 10;
            ++ticks;
            // Stays true once set, and is sampled only on ticks. The guarded pointer is null until
            // the panel's constructor has returned.
            statusShown = statusShown
                || (watched && watched->statusPanel() && watched->statusPanel()->isVisible());
        });
        // Started before the panel exists, so time its constructor spends on this thread shows up
        // as lateness.
        probe.start();
        auto* panel = new Panel(host,
                                {Core::FileItem(QStringLiteral("slow|a.txt")),
                                 Core::FileItem(QStringLiteral("slow|b.txt"))},
                                choice);
        watched = panel;
        bool ended = false;
        bool ok = false;
        QObject::connect(panel, &Compare::InputComparisonPanel::loadEnded, [&](bool success) {
            ended = true;
            ok = success;
        });
        // The default 3 seconds give a deadline of 13,000 ms. If it passes first, ok is still
        // false and the run counts as failed.
        while (!ended && clock.elapsed() < qint64(seconds * 1000) + 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        probe.stop();
        std::printf("run %d: load %s after %lld ms, %lld probe ticks, longest wait %lld ms at "
                    "%lld ms (target 50 ms), progress shown during the load: %s\n",
                    run + 1, ok ? "ended" : "FAILED", static_cast<long long>(clock.elapsed()),
                    static_cast<long long>(ticks), static_cast<long long>(worst),
                    static_cast<long long>(worstAt), statusShown ? "yes" : "no");
        // A longest wait of exactly 50 ms still passes.
        if (!ok || worst > 50)
            ++failures;
        // The panel was built on this run's host, so it goes before the host leaves scope.
        delete panel;
    }
    return failures == 0 ? 0 : 1;
}
