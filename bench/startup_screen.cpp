// startup_screen [--runs N] [--settle MS] [--programs a,b,...] LEFT RIGHT
//
// Times how long a comparison program takes from exec until its comparison of LEFT and RIGHT
// is on the screen and stays there, for Kelvane-desktop and for the peer tools kdiff3 and
// meld, measured the same way for all of them from outside: the X display (DISPLAY, an Xvfb
// that shows nothing else) is read about every 5 ms; the comparison is settled at the last
// frame that differs from the one before it in more than a few pixels (a blinking text
// cursor is below that) once nothing has changed for --settle ms (2500). A long load that
// only moves a progress bar now and then changes too few pixels to tell from a settled
// screen, so for Kelvane the comparison is settled only once its panes have painted what
// they compare (the probe says when) and the screen has been still for --settle ms after
// that. The time reported
// is from just before exec until that frame; also the time until the screen first changed
// (the first window mapped and painted). The programs run in turn, one run of each per
// round, each with a fresh home folder.
//
// Kelvane runs with the test probe preloaded (core/app/tests/probe), which reports the
// lateness of a 10 ms timer on its UI thread from its window's first showing on (the
// longest one until the settled frame is Kelvane's longest UI stall) and the moment its two
// panes (of a folder comparison, its two trees) first painted their contents.
//
// Prints one line per run and program, then the median and the worst per program, and the
// ratio of the medians to kdiff3's. Exit status 1 on a failure.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

namespace {

/// Frames differing from the one before in more pixels than this are a change; a text
/// cursor's blink (a bar one or two pixels wide) is far below it.
constexpr qint64 CHANGED_PIXELS = 150;
constexpr int POLL_MS = 5;
constexpr qint64 GIVE_UP_MS = 60000;

qint64 nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QString built(const QString& relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                           + relative);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// The whole root window of the display, read through shared memory.
class ScreenGrabber
{
public:
    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            return false;
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        m_image = XShmCreateImage(
            m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen), ZPixmap,
            nullptr, &m_shm, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
        if (!m_image || m_image->bits_per_pixel != 32)
            return false;
        m_shm.shmid
            = shmget(IPC_PRIVATE, m_image->bytes_per_line * m_image->height, IPC_CREAT | 0600);
        if (m_shm.shmid < 0)
            return false;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        const bool attached = XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        m_pixels = std::size_t(m_image->bytes_per_line / 4) * std::size_t(m_image->height);
        return attached;
    }

    ~ScreenGrabber()
    {
        if (m_display && m_shm.shmaddr) {
            XShmDetach(m_display, &m_shm);
            shmdt(m_shm.shmaddr);
        }
        if (m_image) {
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    /// Reads the screen into the frame.
    void grab(std::vector<quint32>& frame)
    {
        XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes);
        frame.resize(m_pixels);
        std::memcpy(frame.data(), m_image->data, m_pixels * 4);
    }

private:
    Display* m_display = nullptr;
    Window m_root = 0;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm {};
    std::size_t m_pixels = 0;
};

qint64 changedPixels(const std::vector<quint32>& a, const std::vector<quint32>& b)
{
    qint64 count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += ((a[i] ^ b[i]) & 0xffffffu) != 0;
    return count;
}

struct Program
{
    QString name;
    QString executable;
    QStringList arguments;
    bool kelvane = false;
};

struct Timing
{
    double firstChangeMs = -1;
    double settledMs = -1;
    double stallMs = -1;
};

bool run(ScreenGrabber& screen, const Program& program, int settleMs, Timing& timing)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "QT_QPA_PLATFORM", "LD_PRELOAD", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    if (program.kelvane) {
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           built(QStringLiteral("lib/libKelvaneTestAppProbe.so")));
        environment.insert(QStringLiteral("KELVANE_PROBE_STALLS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("KELVANE_PROBE_PAINTED"), QStringLiteral("1"));
    }
    std::vector<quint32> before;
    std::vector<quint32> frame;
    screen.grab(before);

    QProcess process;
    process.setProcessEnvironment(environment);
    // A group of its own, so that what the program starts ends with it (meld leaves a
    // process of its own behind).
    process.setChildProcessModifier([] { ::setsid(); });
    process.setStandardOutputFile(QProcess::nullDevice());
    const qint64 started = nowNs();
    process.start(program.executable, program.arguments);
    qint64 firstChange = -1;
    qint64 lastChange = -1;
    // When the probe said the panes painted their contents; Kelvane only.
    qint64 painted = -1;
    QString errors;
    bool ok = true;
    bool gaveUp = false;
    while (true) {
        QThread::msleep(POLL_MS);
        screen.grab(frame);
        const qint64 at = nowNs();
        if (changedPixels(frame, before) > CHANGED_PIXELS) {
            lastChange = at;
            if (firstChange < 0)
                firstChange = at;
        }
        std::swap(frame, before);
        if (program.kelvane && painted < 0) {
            // No event loop runs here: the wait of no time reads what the pipe holds.
            process.waitForReadyRead(0);
            errors += QString::fromLocal8Bit(process.readAllStandardError());
            const qsizetype mark = errors.indexOf(QLatin1String("probe: painted "));
            const qsizetype end = mark < 0 ? -1 : errors.indexOf(u'\n', mark);
            if (end >= 0)
                painted = errors.mid(mark + 15, end - mark - 15).toLongLong();
        }
        const bool loaded = !program.kelvane || painted >= 0;
        const qint64 still = std::max(lastChange, painted);
        if (loaded && lastChange >= 0 && (at - still) / 1000000 >= settleMs)
            break;
        if ((at - started) / 1000000 > GIVE_UP_MS || process.state() == QProcess::NotRunning) {
            ok = false;
            gaveUp = process.state() != QProcess::NotRunning;
            break;
        }
    }
    const pid_t group = pid_t(process.processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (!process.waitForFinished(5000) && group > 0) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(5000);
    }
    // What the program left behind in its group.
    if (group > 0)
        ::kill(-group, SIGKILL);
    errors += QString::fromLocal8Bit(process.readAllStandardError());
    if (!ok) {
        QString why;
        if (gaveUp)
            why = QStringLiteral("gave up waiting");
        else if (process.error() == QProcess::FailedToStart)
            why = QStringLiteral("could not be started: ") + process.errorString();
        else if (process.exitStatus() == QProcess::CrashExit)
            why = QStringLiteral("ended by a signal: ") + process.errorString();
        else
            why = QStringLiteral("exited with status %1").arg(process.exitCode());
        std::fprintf(stderr, "startup_screen: %s never settled (%s):\n%s\n",
                     qPrintable(program.name), qPrintable(why), qPrintable(errors.right(2000)));
        return false;
    }
    timing.firstChangeMs = double(firstChange - started) / 1e6;
    // The panes cannot show their contents before they paint them: a still screen after
    // the last change but before that moment was still loading.
    const qint64 settled = std::max(lastChange, painted);
    timing.settledMs = double(settled - started) / 1e6;
    if (program.kelvane) {
        // "probe: stall <ms> <realtime ns>", each a new longest one.
        timing.stallMs = 0;
        for (const QString& line : errors.split(u'\n')) {
            if (!line.startsWith(QLatin1String("probe: stall ")))
                continue;
            const QStringList parts = line.mid(13).split(u' ');
            if (parts.size() == 2 && parts[1].toLongLong() <= settled)
                timing.stallMs = std::max(timing.stallMs, parts[0].toDouble());
        }
    }
    // Let the display settle back to its empty state before the next program.
    QThread::msleep(300);
    return true;
}

int usage()
{
    std::fputs("usage: startup_screen [--runs N] [--settle MS] [--programs kelvane,kdiff3,meld] "
               "LEFT RIGHT\n",
               stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 5;
    int settleMs = 2500;
    QStringList names {QStringLiteral("kelvane"), QStringLiteral("kdiff3"), QStringLiteral("meld")};
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--settle") && i + 1 < arguments.size())
            settleMs = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--programs") && i + 1 < arguments.size())
            names = arguments[++i].split(u',');
        else if (arguments[i].startsWith(QLatin1String("--")))
            return usage();
        else
            files.append(QFileInfo(arguments[i]).absoluteFilePath());
    }
    if (files.size() != 2 || runs < 1 || settleMs < 100)
        return usage();

    std::vector<Program> programs;
    for (const QString& name : names) {
        if (name == QLatin1String("kelvane")) {
            programs.push_back({name,
                                built(QStringLiteral("bin/Kelvane-desktop")),
                                {files[0], files[1], QStringLiteral("--Open")},
                                true});
        } else {
            const QString found = QStandardPaths::findExecutable(name);
            if (found.isEmpty()) {
                std::fprintf(stderr, "startup_screen: %s is not installed\n", qPrintable(name));
                return 1;
            }
            programs.push_back({name, found, {files[0], files[1]}, false});
        }
    }
    ScreenGrabber screen;
    if (!screen.open()) {
        std::fputs("startup_screen: no X display with shared memory images (DISPLAY)\n", stderr);
        return 1;
    }

    std::map<QString, std::vector<Timing>> timings;
    for (int round = 0; round < runs; ++round) {
        for (const Program& program : programs) {
            Timing timing;
            if (!run(screen, program, settleMs, timing))
                return 1;
            timings[program.name].push_back(timing);
            std::printf("run %d %-8s first change %6.0f ms, settled %6.0f ms", round + 1,
                        qPrintable(program.name), timing.firstChangeMs, timing.settledMs);
            if (timing.stallMs >= 0)
                std::printf(", longest UI stall %.0f ms", timing.stallMs);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    const auto settledMedian = [&](const QString& name) {
        std::vector<double> values;
        for (const Timing& timing : timings[name])
            values.push_back(timing.settledMs);
        return median(values);
    };
    const double kdiff3
        = timings.count(QStringLiteral("kdiff3")) ? settledMedian(QStringLiteral("kdiff3")) : 0;
    for (const Program& program : programs) {
        std::vector<double> first;
        std::vector<double> settled;
        std::vector<double> stalls;
        for (const Timing& timing : timings[program.name]) {
            first.push_back(timing.firstChangeMs);
            settled.push_back(timing.settledMs);
            stalls.push_back(timing.stallMs);
        }
        std::printf("%-8s median: first change %6.0f ms, settled %6.0f ms (worst %6.0f ms)",
                    qPrintable(program.name), median(first), median(settled),
                    *std::max_element(settled.begin(), settled.end()));
        if (program.kelvane)
            std::printf(", longest UI stall %.0f ms (worst %.0f ms)", median(stalls),
                        *std::max_element(stalls.begin(), stalls.end()));
        if (kdiff3 > 0)
            std::printf(", %.2f x kdiff3", median(settled) / kdiff3);
        std::printf("\n");
    }
    return 0;
}
