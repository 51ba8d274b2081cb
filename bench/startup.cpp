// startup [--runs N] LEFT RIGHT
//
// Runs the real Kelvane-desktop as a user starts it: "Kelvane-desktop LEFT RIGHT --Open"
// with a fresh home folder and the test probe preloaded (core/app/tests/probe), and reports
// per run
//   - the time from the start of the program (just before exec) until both text panes (for
//     two model files: both diagrams) have painted the comparison, for the whole process;
//   - the longest stall of the UI thread until then (the lateness of a 10 ms timer);
//   - the wall time of a second start with the same command line, which forwards it to the
//     running program and exits.
// Then the median and the worst of each. Make a pair with textview_pair.py. The program runs
// on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. Exit status 1 on a
// failure.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 realtimeNs()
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

int usage()
{
    std::fputs("usage: startup [--runs N] LEFT RIGHT\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 5;
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else if (arguments[i].startsWith(QLatin1String("--")))
            return usage();
        else
            files.append(QFileInfo(arguments[i]).absoluteFilePath());
    }
    if (files.size() != 2 || runs < 1)
        return usage();
    const QString program = built(QStringLiteral("bin/Kelvane-desktop"));
    const QStringList command {files[0], files[1], QStringLiteral("--Open")};

    std::vector<double> painted;
    std::vector<double> stalls;
    std::vector<double> forwards;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcessEnvironment probed = environment;
        probed.insert(QStringLiteral("LD_PRELOAD"),
                      built(QStringLiteral("lib/libKelvaneTestAppProbe.so")));
        probed.insert(QStringLiteral("KELVANE_PROBE_PAINTED"), QStringLiteral("1"));

        QProcess first;
        first.setProcessEnvironment(probed);
        first.setStandardOutputFile(QProcess::nullDevice());
        const qint64 started = realtimeNs();
        first.start(program, command);
        QString err;
        qint64 paintedAt = -1;
        qint64 stall = -1;
        QElapsedTimer waited;
        waited.start();
        while (stall < 0 && waited.elapsed() < 30000 && first.state() != QProcess::NotRunning) {
            first.waitForReadyRead(100);
            err += QString::fromUtf8(first.readAllStandardError());
            for (const QString& line : err.split(u'\n')) {
                if (line.startsWith(QLatin1String("probe: painted ")))
                    paintedAt = line.mid(15).toLongLong();
                else if (line.startsWith(QLatin1String("probe: longest stall ")))
                    stall = line.mid(21).section(u' ', 0, 0).toLongLong();
            }
        }
        if (paintedAt < 0 || stall < 0) {
            std::fprintf(stderr, "startup: the panes never painted:\n%s\n", qPrintable(err));
            first.kill();
            first.waitForFinished();
            return 1;
        }
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer forwarded;
        forwarded.start();
        second.start(program, command);
        second.waitForFinished(30000);
        const double forwardMs = double(forwarded.nsecsElapsed()) / 1e6;
        const int secondStatus = second.exitCode();
        first.terminate();
        first.waitForFinished(10000);

        painted.push_back(double(paintedAt - started) / 1e6);
        stalls.push_back(double(stall));
        forwards.push_back(forwardMs);
        std::printf("run %d: both panes painted %.0f ms after exec, longest UI stall %.0f ms; "
                    "second start forwarded and exited (status %d) in %.0f ms\n",
                    run + 1, painted.back(), stalls.back(), secondStatus, forwards.back());
        std::fflush(stdout);
    }
    std::printf("median: painted %.0f ms, stall %.0f ms, second start %.0f ms\n", median(painted),
                median(stalls), median(forwards));
    std::printf("worst:  painted %.0f ms, stall %.0f ms, second start %.0f ms\n",
                *std::max_element(painted.begin(), painted.end()),
                *std::max_element(stalls.begin(), stalls.end()),
                *std::max_element(forwards.begin(), forwards.end()));
    return 0;
}
