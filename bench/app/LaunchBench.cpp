// Opening real documents of 2,000 and 10,000 pages (made by Ghostscript,
// joined by qpdf) as a person does: the program started with the file, timed
// until page 1 is painted on the screen, against the readers people use on
// Linux started the same way; then, on the 2,000-page one, the peak memory
// after 300 Page Downs. Whole processes on both sides, on an X server of our
// own (Xvfb), every program on the same two processors, interleaved rounds,
// the median of the per-round ratios (target: at most 0.8 of each reader).
//
// "Painted" is read off the screen, the same way for every program: each is
// first run once until its window stops changing, and that settled picture's
// dark pixels (page text, toolbar labels) are its reference. A timed run ends
// at the first screen grab that shows 98% of them: page 1 and the window
// around it as they stay.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

#include "support/GhostscriptDocument.h"
#include "support/ScreenWatch.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"
#include "support/Xvfb.h"

using namespace davu;
using namespace davu::bench;

namespace {

// The share of the settled picture's dark pixels that counts as painted.
constexpr double kShown = 0.98;
const QSize kWindow(1000, 800);

// Waits until the screen stops changing (1.5 s alike), at most `limitMs`.
QImage settle(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage last = grabScreen();
    int alike = 0;
    while (timer.elapsed() < limitMs && alike < 6) {
        QThread::msleep(250);
        const QImage now = grabScreen();
        alike = sameFrame(now, last) ? alike + 1 : 0;
        last = now;
    }
    return last;
}

// The picture a program settles on: the screen unchanged while the process
// itself stays idle (under a tenth of a processor) for 1.5 s, at most
// `limitMs`. A program that shows an empty window while it reads the whole
// document is still busy, so that window is not taken for its settled one.
QImage settleIdle(const QProcess& process, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage last = grabScreen();
    long long ticks = cpuTicks(process.processId());
    int alike = 0;
    while (timer.elapsed() < limitMs && alike < 6) {
        QThread::msleep(250);
        const QImage now = grabScreen();
        const long long t = cpuTicks(process.processId());
        alike = sameFrame(now, last) && t - ticks <= 2 ? alike + 1 : 0;
        last = now;
        ticks = t;
    }
    return last;
}

// Milliseconds from the start of the process to page 1 painted; -1 when it
// never was within a minute.
double timeToPainted(const Reader& reader, const QString& file, const Reference& ref, const QImage& empty)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    startReader(process, reader, file);
    double result = -1;
    while (timer.elapsed() < 60000) {
        const double before = timer.nsecsElapsed() / 1e6;
        const QImage frame = grabScreen();
        if (shownFraction(frame, ref) >= kShown) {
            result = (before + timer.nsecsElapsed() / 1e6) / 2;
            break;
        }
        QThread::msleep(4);
    }
    stopReader(process, empty);
    return result;
}

long peakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct MemoryRun {
    long peakKb = -1;
    bool scrolled = false;
};

// Page 1 painted, the window brought to one size for all, a click on its
// middle (some programs take keys only then), 300 Page Downs, the screen
// settled: the peak resident set.
MemoryRun memoryAfterPageDowns(const Reader& reader, const QString& file, const Reference& ref, const QImage& empty)
{
    MemoryRun run;
    QProcess process;
    startReader(process, reader, file);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && shownFraction(grabScreen(), ref) < kShown)
        QThread::msleep(20);
    sizeWindow(process, reader.env, kWindow);
    settle(10000);
    const QImage before = grabScreen();
    clickAndPress(QPoint(kWindow.width() / 2, kWindow.height() / 2), QStringLiteral("Next"), 300, reader.env);
    const QImage after = settle(60000);
    run.scrolled = !sameFrame(before, after);
    run.peakKb = peakKb(process.processId());
    stopReader(process, empty);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    bool memoryOnly = false, timeOnly = false;
    QString kept; // --dir DIR: the documents are made there once and kept
    QString app = QStringLiteral(DAVU_APP_PATH); // --app PATH: another build of ours
    QStringList only; // --readers a,b: only these (ours is davuror)
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--memory-only")
            memoryOnly = true;
        if (arg == "--time-only")
            timeOnly = true;
        if (i + 1 < argc && arg == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (i + 1 < argc && arg == "--dir")
            kept = QString::fromLocal8Bit(argv[i + 1]);
        if (i + 1 < argc && arg == "--app")
            app = QString::fromLocal8Bit(argv[i + 1]);
        if (i + 1 < argc && arg == "--readers")
            only = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
    }

    pinToTwoCores();
    OwnDisplay x;
    if (x.display().isEmpty()) {
        std::fprintf(stderr, "bench_launch: Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);

    QTemporaryDir work;
    const QString documents = kept.isEmpty() ? work.path() : kept;

    std::vector<Reader> readers;
    auto add = [&](const QString& name, const QString& program, const QStringList& args) {
        if (program.isEmpty() || (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()))
            return;
        if (!only.isEmpty() && !only.contains(name))
            return;
        readers.push_back({name, program, args, privateEnvironment(work.filePath(name), x.display(), x.busAddress())});
    };
    add(QStringLiteral("davuror"), app, {});
    add(QStringLiteral("evince"), QStringLiteral("evince"), {});
    add(QStringLiteral("zathura"), QStringLiteral("zathura"), {});
    add(QStringLiteral("qpdfview"), QStringLiteral("qpdfview"), {QStringLiteral("--unique")});
    add(QStringLiteral("okular"), QStringLiteral("okular"), {});
    const QImage empty = grabScreen();

    for (const int pages : {2000, 10000}) {
        std::printf("\nmaking the real %d-page document...\n", pages);
        std::fflush(stdout);
        const QString file = ghostscriptDocument(documents, pages);
        if (file.isEmpty()) {
            std::fprintf(stderr, "bench_launch: needs Ghostscript and qpdf to make the documents\n");
            return 1;
        }
        std::printf("document: %s, %.1f MB\n", qPrintable(file), QFileInfo(file).size() / 1e6);

        std::map<QString, Reference> refs;
        for (const Reader& r : readers) {
            QProcess process;
            startReader(process, r, file);
            Reference ref;
            ref.settled = settleIdle(process, 120000);
            stopReader(process, empty);
            ref.dark = darkPixels(ref.settled);
            ref.settled.save(QDir::temp().filePath(QStringLiteral("bench_launch-%1-%2.png").arg(r.name).arg(pages)));
            const size_t background = darkPixels(empty).size();
            if (ref.dark.size() < background + 2000) {
                std::printf("%-9s showed nothing to time; left out\n", qPrintable(r.name));
                continue;
            }
            refs[r.name] = std::move(ref);
        }

        // Each round runs every program once, ours first; a ratio pairs ours
        // with another program in the same round.
        std::map<QString, std::vector<double>> times, ratios;
        for (int round = 0; round < (memoryOnly ? 0 : runs); ++round) {
            double ours = -1;
            for (const Reader& r : readers) {
                if (!refs.count(r.name))
                    continue;
                const double ms = timeToPainted(r, file, refs[r.name], empty);
                if (ms < 0)
                    continue;
                times[r.name].push_back(ms);
                if (r.name == QLatin1String("davuror"))
                    ours = ms;
                else if (ours > 0)
                    ratios[r.name].push_back(ours / ms);
            }
        }
        std::printf("launch to page 1 painted, %d pages, %d interleaved rounds, median (all runs):\n", pages, runs);
        for (const Reader& r : readers) {
            if (!times.count(r.name))
                continue;
            QStringList all;
            for (double t : times[r.name])
                all << QString::number(t, 'f', 0);
            const QString ratio = ratios.count(r.name)
                ? QStringLiteral("  ours / this = %1 (median of per-round ratios; target <= 0.8)")
                      .arg(median(ratios[r.name]), 0, 'f', 2)
                : QString();
            std::printf("  %-9s %7.0f ms  (%s)%s\n", qPrintable(r.name), median(times[r.name]),
                        qPrintable(all.join(QStringLiteral(", "))), qPrintable(ratio));
        }
        std::fflush(stdout);

        if (timeOnly || pages != 2000)
            continue;
        std::printf("\npeak memory after 300 Page Downs, %d pages (3 runs each, median):\n", pages);
        for (const Reader& r : readers) {
            if (!refs.count(r.name))
                continue;
            std::vector<double> peaks;
            bool scrolled = true;
            for (int i = 0; i < 3; ++i) {
                const MemoryRun run = memoryAfterPageDowns(r, file, refs[r.name], empty);
                if (run.peakKb > 0)
                    peaks.push_back(run.peakKb / 1024.0);
                scrolled = scrolled && run.scrolled;
            }
            std::printf("  %-9s %7.1f MB%s\n", qPrintable(r.name), median(peaks),
                        scrolled ? "" : "  (the keys did not move the view)");
        }
        std::fflush(stdout);
    }
    return 0;
}
