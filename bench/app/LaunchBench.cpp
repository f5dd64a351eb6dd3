// Opening a real 2,000-page document as a person does: the program started
// with the file, timed until page 1 is painted on the screen, against the
// readers people use on Linux started the same way; then the peak memory
// after 300 Page Downs. Whole processes on both sides, on an X server of our
// own (Xvfb), interleaved runs, medians.
//
// "Painted" is read off the screen, the same way for every program: each is
// first run once until its window stops changing, and that settled picture's
// dark pixels (page text, toolbar labels) are its reference. A timed run ends
// at the first screen grab that shows 98% of them: page 1 and the window
// around it as they stay.
#include "platform_ui/RealDocument.h"
#include "support/WholeProcess.h"
#include "support/Xvfb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>

using namespace davu;
using namespace davu::bench;

namespace {

struct Reader {
    QString name;
    QString program;
    QStringList args; // before the file
    QProcessEnvironment env;
};

struct Reference {
    QImage settled; // grayscale
    std::vector<int> dark; // pixel indices dark in `settled`
};

constexpr int kDark = 110;
// The share of the settled picture's dark pixels that counts as painted.
constexpr double kShown = 0.98;
const QSize kWindow(1000, 800);

QImage grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_Grayscale8);
}

std::vector<int> darkPixels(const QImage& image)
{
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] < kDark)
                out.push_back(y * image.width() + x);
    }
    return out;
}

double shownFraction(const QImage& frame, const Reference& ref)
{
    if (ref.dark.empty() || frame.size() != ref.settled.size())
        return 0;
    int shown = 0;
    const int w = frame.width();
    for (int i : ref.dark) {
        const int a = frame.constScanLine(i / w)[i % w], b = ref.settled.constScanLine(i / w)[i % w];
        shown += std::abs(a - b) < 48;
    }
    return double(shown) / double(ref.dark.size());
}

bool sameFrame(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(ra[x] - rb[x]) > 8;
    }
    return differing * 10000 < qint64(a.width()) * a.height(); // under 0.01%
}

// Waits until the screen stops changing (1.5 s alike), at most `limitMs`.
QImage settle(int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage last = grab();
    int alike = 0;
    while (timer.elapsed() < limitMs && alike < 6) {
        QThread::msleep(250);
        const QImage now = grab();
        alike = sameFrame(now, last) ? alike + 1 : 0;
        last = now;
    }
    return last;
}

void stop(QProcess& process, const QImage& empty)
{
    process.kill();
    process.waitForFinished(5000);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !sameFrame(grab(), empty))
        QThread::msleep(20);
}

void start(QProcess& process, const Reader& reader, const QString& file)
{
    process.setProcessEnvironment(reader.env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(reader.program, reader.args + QStringList{file});
}

// Milliseconds from the start of the process to page 1 painted; -1 when it
// never was within a minute.
double timeToPainted(const Reader& reader, const QString& file, const Reference& ref, const QImage& empty)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    start(process, reader, file);
    double result = -1;
    while (timer.elapsed() < 60000) {
        const double before = timer.nsecsElapsed() / 1e6;
        const QImage frame = grab();
        if (shownFraction(frame, ref) >= kShown) {
            result = (before + timer.nsecsElapsed() / 1e6) / 2;
            break;
        }
        QThread::msleep(4);
    }
    stop(process, empty);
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

QString xdotool(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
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
    start(process, reader, file);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && shownFraction(grab(), ref) < kShown)
        QThread::msleep(20);
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(process.processId())},
                                   reader.env)
                               .split(QLatin1Char('\n'))
                               .value(0);
    // Every program's window the same size, so each draws pages as large.
    if (!window.isEmpty())
        xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(kWindow.width()),
                 QString::number(kWindow.height())},
                reader.env);
    settle(10000);
    const int x = kWindow.width() / 2, y = kWindow.height() / 2;
    const QImage before = grab();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")},
            reader.env);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--repeat"),
             QStringLiteral("300"), QStringLiteral("Next")},
            reader.env);
    const QImage after = settle(60000);
    run.scrolled = !sameFrame(before, after);
    run.peakKb = peakKb(process.processId());
    stop(process, empty);
    return run;
}

QProcessEnvironment privateEnvironment(const QString& root, const QString& display, const QString& bus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"home", "home/Documents", "config", "data", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (!bus.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    bool memoryOnly = false;
    QString kept; // --document PATH: built there once, used as it is after
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        if (QByteArray(argv[i]) == "--memory-only" || QByteArray(argv[i + 1]) == "--memory-only")
            memoryOnly = true;
        if (QByteArray(argv[i]) == "--document")
            kept = QString::fromLocal8Bit(argv[i + 1]);
    }

    OwnDisplay x;
    if (x.display().isEmpty()) {
        std::fprintf(stderr, "bench_launch: Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    QTemporaryDir work;
    QString file = kept;
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        std::printf("building the real 2,000-page document...\n");
        std::fflush(stdout);
        file = buildRealDocument(work.path(), 2000);
        if (!kept.isEmpty() && !file.isEmpty() && QFile::copy(file, kept))
            file = kept;
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "bench_launch: no qpdf, PDFs or pictures to build the document from\n");
        return 1;
    }
    std::printf("document: %s, %.1f MB\n", qPrintable(file), QFileInfo(file).size() / 1048576.0);

    std::vector<Reader> readers;
    auto add = [&](const QString& name, const QString& program, const QStringList& args) {
        if (program.isEmpty() || (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()))
            return;
        readers.push_back({name, program, args, privateEnvironment(work.filePath(name), x.display(), x.busAddress())});
    };
    add(QStringLiteral("davuror"), QStringLiteral(DAVU_APP_PATH), {});
    add(QStringLiteral("evince"), QStringLiteral("evince"), {});
    add(QStringLiteral("zathura"), QStringLiteral("zathura"), {});
    add(QStringLiteral("qpdfview"), QStringLiteral("qpdfview"), {QStringLiteral("--unique")});
    add(QStringLiteral("okular"), QStringLiteral("okular"), {});

    const QImage empty = grab();
    std::map<QString, Reference> refs;
    for (const Reader& r : readers) {
        QProcess process;
        start(process, r, file);
        Reference ref;
        ref.settled = settle(30000);
        stop(process, empty);
        ref.dark = darkPixels(ref.settled);
        ref.settled.save(QDir::temp().filePath(QStringLiteral("bench_launch-") + r.name + QStringLiteral(".png")));
        const size_t background = darkPixels(empty).size();
        if (ref.dark.size() < background + 2000) {
            std::printf("%-9s showed nothing to time; left out\n", qPrintable(r.name));
            continue;
        }
        refs[r.name] = std::move(ref);
    }

    std::map<QString, std::vector<double>> times;
    for (int round = 0; round < (memoryOnly ? 0 : runs); ++round) {
        for (const Reader& r : readers) {
            if (!refs.count(r.name))
                continue;
            const double ms = timeToPainted(r, file, refs[r.name], empty);
            if (ms >= 0)
                times[r.name].push_back(ms);
        }
    }
    std::printf("\nlaunch to page 1 painted, %d interleaved runs, median (all runs):\n", runs);
    const double ours = times.count(QStringLiteral("davuror")) ? median(times[QStringLiteral("davuror")]) : -1;
    for (const Reader& r : readers) {
        if (!times.count(r.name))
            continue;
        QStringList all;
        for (double t : times[r.name])
            all << QString::number(t, 'f', 0);
        const double m = median(times[r.name]);
        std::printf("  %-9s %7.0f ms  (%s)%s\n", qPrintable(r.name), m, qPrintable(all.join(QStringLiteral(", "))),
                    r.name != QLatin1String("davuror") && ours > 0 ? qPrintable(QStringLiteral("  ours / this = %1").arg(ours / m, 0, 'f', 2)) : "");
    }

    std::printf("\npeak memory after 300 Page Downs (3 runs each, median):\n");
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
        std::printf("  %-9s %7.1f MB%s\n", qPrintable(r.name), median(peaks), scrolled ? "" : "  (the keys did not move the view)");
    }
    std::fflush(stdout);
    return 0;
}
