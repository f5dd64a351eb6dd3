// Opening a file of 2,000 pages holding 20,000 other programs' annotations
// (500 rounds of page 1 of four files of notes, stamps, text boxes, shapes
// and markup, on upright, turned and cropped pages, with and without
// drawings of their own, each round copied from files of its own so that
// nothing is shared: about 9.4 MB) as a person does: ours against the
// readers people use on Linux, whole processes on an X server of our own,
// every program on the same two processors, interleaved rounds, medians.
//
// Three times for each program, from its start:
// - page 1: the first screen grab showing 98 % of the dark pixels of the
//   first picture it holds still for 1.5 s with a page on it (the process
//   may still be busy: ours draws the file's own annotations as the file
//   has them while it reads them, and redraws them itself once read);
// - all read: the start of the first 1.5 s in which the screen stays the
//   same and the process uses under a tenth of a processor: ours has read
//   and taken in every annotation by then;
// and, in a run of its own, a settled fast scroll: 40 Page Downs typed
// 15 ms apart once page 1 shows, timed from the last key to the first
// picture other than the one before the keys that holds still for half a
// second. A window that does not answer while it reads shows its keys'
// effect only once it does.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

#include "support/ScreenWatch.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"
#include "support/Xvfb.h"

using namespace davu;
using namespace davu::bench;

namespace {

const QSize kWindow(1000, 800);
constexpr int kLimitMs = 90000;

const char* const kFixtures[] = {"foreign-notes-turned-90", "foreign-hidden-and-noview",
                                 "foreign-notes-turned-270-cropped", "foreign-without-appearances"};

// The file, made in `folder` once: each round takes page 1 of its own copy
// of each fixture.
QString foreignNotesDocument(const QString& folder, const QString& fixtures, int rounds)
{
    const QString out = QDir(folder).filePath(QStringLiteral("foreign-notes-%1.pdf").arg(rounds * 4));
    if (QFileInfo(out).size() > 0)
        return out;
    const QString copies = QDir(folder).filePath(QStringLiteral("copies"));
    QDir().mkpath(copies);
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int i = 0; i < rounds; ++i)
        for (const char* name : kFixtures) {
            const QString source = QDir(fixtures).filePath(QLatin1String(name) + QStringLiteral(".pdf"));
            const QString copy = QDir(copies).filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(name)).arg(i));
            if (!QFile::exists(copy) && !QFile::copy(source, copy))
                return {};
            args << copy << QStringLiteral("1");
        }
    args << QStringLiteral("--") << out;
    QProcess qpdf;
    qpdf.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qpdf.start(QStringLiteral("qpdf"), args);
    if (!qpdf.waitForFinished(600000) || qpdf.exitCode() != 0)
        return {};
    QDir(copies).removeRecursively();
    return out;
}

// The first picture that holds still for 1.5 s with at least `minDark` dark
// pixels, at most `limitMs`.
QImage firstStillPicture(size_t minDark, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage last = grabScreen();
    int alike = 0;
    while (timer.elapsed() < limitMs && alike < 6) {
        QThread::msleep(250);
        const QImage now = grabScreen();
        alike = sameFrame(now, last) && darkPixels(now).size() >= minDark ? alike + 1 : 0;
        last = now;
    }
    return last;
}

// Milliseconds since `timer` started at the first grab showing page 1; -1
// when it never did within the limit.
double waitForPageOne(const QElapsedTimer& timer, const Reference& ref)
{
    while (timer.elapsed() < kLimitMs) {
        const double before = timer.nsecsElapsed() / 1e6;
        if (shownFraction(grabScreen(), ref) >= 0.98)
            return (before + timer.nsecsElapsed() / 1e6) / 2;
        QThread::msleep(4);
    }
    return -1;
}

// Watches the screen and the process until both have kept still for 1.5 s:
// when that stillness began (ms of `timer`), -1 when it never did.
double watchUntilStill(const QProcess& process, const QElapsedTimer& timer)
{
    QImage last = grabScreen();
    double quietFrom = timer.nsecsElapsed() / 1e6;
    long long ticksAtQuiet = cpuTicks(process.processId());
    while (timer.elapsed() < kLimitMs) {
        QThread::msleep(20);
        const double now = timer.nsecsElapsed() / 1e6;
        const QImage frame = grabScreen();
        const long long t = cpuTicks(process.processId());
        const bool changed = !sameFrame(frame, last);
        // Under a tenth of a processor since the quiet began (clock ticks
        // are hundredths of a second).
        const bool busy = double(t - ticksAtQuiet) * 10.0 > (now - quietFrom) / 10.0 + 2;
        if (changed || busy) {
            quietFrom = now;
            ticksAtQuiet = t;
        } else if (now - quietFrom >= 1500) {
            return quietFrom;
        }
        last = frame;
    }
    return -1;
}

struct OpenRun {
    double pageOne = -1;
    double allRead = -1;
};

OpenRun openRun(const Reader& reader, const QString& file, const Reference& ref, const QImage& empty)
{
    OpenRun run;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    startReader(process, reader, file);
    run.pageOne = waitForPageOne(timer, ref);
    if (run.pageOne >= 0)
        run.allRead = watchUntilStill(process, timer);
    stopReader(process, empty);
    return run;
}

// Milliseconds from the last Page Down to the screen's last change; -1 when
// the keys moved nothing or it never settled.
double scrollRun(const Reader& reader, const QString& file, const Reference& ref, const QImage& empty)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    startReader(process, reader, file);
    double result = -1;
    if (waitForPageOne(timer, ref) >= 0) {
        sizeWindow(process, reader.env, kWindow);
        const QImage before = grabScreen();
        clickAndPress(QPoint(kWindow.width() / 2, kWindow.height() / 2), QStringLiteral("Next"), 40, reader.env);
        const double keysDone = timer.nsecsElapsed() / 1e6;
        // The first picture away from the one before the keys that holds
        // still for half a second: a window that does not answer holds the
        // old one still.
        QImage last = grabScreen();
        double lastChange = keysDone;
        while (timer.elapsed() < kLimitMs) {
            QThread::msleep(20);
            const QImage frame = grabScreen();
            const double now = timer.nsecsElapsed() / 1e6;
            if (!sameFrame(frame, last))
                lastChange = now;
            else if (now - lastChange >= 500 && !sameFrame(frame, before)) {
                result = std::max(0.0, lastChange - keysDone);
                break;
            }
            last = frame;
        }
    }
    stopReader(process, empty);
    return result;
}

QString figures(const std::vector<double>& values)
{
    QStringList all;
    for (double v : values)
        all << QString::number(v, 'f', 0);
    return all.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    QString kept; // --dir DIR: the document is made there once and kept
    QString fixtures = QStringLiteral(DAVU_FIXTURES_DIR); // --fixtures DIR
    QString app = QStringLiteral(DAVU_APP_PATH);          // --app PATH: another build of ours
    QStringList only;                                     // --readers a,b (ours is davuror)
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (arg == "--runs")
            runs = std::max(1, value.toInt());
        else if (arg == "--dir")
            kept = value;
        else if (arg == "--fixtures")
            fixtures = value;
        else if (arg == "--app")
            app = value;
        else if (arg == "--readers")
            only = value.split(QLatin1Char(','));
    }

    pinToTwoCores();
    OwnDisplay x;
    if (x.display().isEmpty()) {
        std::fprintf(stderr, "bench_foreign_notes: Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);

    QTemporaryDir work;
    std::printf("making the 2,000-page document of other programs' annotations...\n");
    std::fflush(stdout);
    const QString file = foreignNotesDocument(kept.isEmpty() ? work.path() : kept, fixtures, 500);
    if (file.isEmpty()) {
        std::fprintf(stderr, "bench_foreign_notes: needs qpdf and the fixtures in %s\n", qPrintable(fixtures));
        return 1;
    }
    std::printf("document: %s, %.1f MB\n", qPrintable(file), QFileInfo(file).size() / 1e6);

    std::vector<Reader> readers;
    auto add = [&](const QString& name, const QString& program, const QStringList& args) {
        if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable())
            return;
        if (!only.isEmpty() && !only.contains(name))
            return;
        readers.push_back({name, program, args, privateEnvironment(work.filePath(name), x.display(), x.busAddress())});
    };
    add(QStringLiteral("davuror"), app, {});
    add(QStringLiteral("evince"), QStringLiteral("evince"), {});
    add(QStringLiteral("qpdfview"), QStringLiteral("qpdfview"), {QStringLiteral("--unique")});
    add(QStringLiteral("zathura"), QStringLiteral("zathura"), {});
    const QImage empty = grabScreen();

    std::map<QString, Reference> refs;
    for (const Reader& r : readers) {
        QProcess process;
        startReader(process, r, file);
        Reference ref;
        const size_t minDark = darkPixels(empty).size() + 2000;
        ref.settled = firstStillPicture(minDark, 120000);
        stopReader(process, empty);
        ref.dark = darkPixels(ref.settled);
        if (ref.dark.size() < minDark) {
            std::printf("%-9s showed nothing to time; left out\n", qPrintable(r.name));
            continue;
        }
        refs[r.name] = std::move(ref);
    }

    std::map<QString, std::vector<double>> pageOne, allRead, scroll;
    for (int round = 0; round < runs; ++round)
        for (const Reader& r : readers) {
            if (!refs.count(r.name))
                continue;
            const OpenRun open = openRun(r, file, refs[r.name], empty);
            if (open.pageOne >= 0)
                pageOne[r.name].push_back(open.pageOne);
            if (open.allRead >= 0)
                allRead[r.name].push_back(open.allRead);
            if (const double settled = scrollRun(r, file, refs[r.name], empty); settled >= 0)
                scroll[r.name].push_back(settled);
        }

    std::printf("\n%d pages, %d interleaved rounds, medians in ms (all runs):\n", 2000, runs);
    const auto row = [&](const char* what, std::map<QString, std::vector<double>>& times) {
        std::printf("%s\n", what);
        const double ours = times.count(QStringLiteral("davuror")) ? median(times[QStringLiteral("davuror")]) : -1;
        for (const Reader& r : readers) {
            if (!times.count(r.name) || times[r.name].empty()) {
                std::printf("  %-9s      —\n", qPrintable(r.name));
                continue;
            }
            const double m = median(times[r.name]);
            const QString ratio = ours >= 0 && r.name != QLatin1String("davuror") && m > 0
                ? QStringLiteral("  ours / this = %1").arg(ours / m, 0, 'f', 2)
                : QString();
            std::printf("  %-9s %7.0f  (%s)%s\n", qPrintable(r.name), m, qPrintable(figures(times[r.name])),
                        qPrintable(ratio));
        }
    };
    row("page 1 painted, from the start:", pageOne);
    row("40 Page Downs settled, from the last key:", scroll);
    row("all read (screen and process still), from the start:", allRead);
    std::fflush(stdout);
    return 0;
}
