#pragma once
// Watching whole programs on an X server of our own (support/Xvfb.h): the
// screen grabbed as grey pixels, when a program's picture is painted and
// settled, its processor time, its window moved by xdotool, and each
// program given private folders of its own so that none reads another's
// settings or history.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPoint>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <vector>

namespace davu::bench {

struct Reader {
    QString name;
    QString program;
    QStringList args; // before the file
    QProcessEnvironment env;
};

// A program's settled picture and its dark pixels (text, labels).
struct Reference {
    QImage settled; // grayscale
    std::vector<int> dark;
};

inline QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_Grayscale8);
}

inline std::vector<int> darkPixels(const QImage& image, int threshold = 110)
{
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] < threshold)
                out.push_back(y * image.width() + x);
    }
    return out;
}

// The share of the reference's dark pixels that `frame` shows alike.
inline double shownFraction(const QImage& frame, const Reference& ref)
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

// Alike but for under 0.01 % of the pixels.
inline bool sameFrame(const QImage& a, const QImage& b)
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
    return differing * 10000 < qint64(a.width()) * a.height();
}

// Processor time the process has used so far, in clock ticks.
inline long long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

inline QString xdotool(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's visible window, or empty.
inline QString windowOf(const QProcess& process, const QProcessEnvironment& env)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(process.processId())},
                   env)
        .split(QLatin1Char('\n'))
        .value(0);
}

// The program's window brought to `size`, so that every program draws its
// pages as large; nothing where it shows none.
inline void sizeWindow(const QProcess& process, const QProcessEnvironment& env, QSize size)
{
    const QString window = windowOf(process, env);
    if (!window.isEmpty())
        xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(size.width()),
                 QString::number(size.height())},
                env);
}

// A click at `at` (some programs take keys only then), then `count` presses
// of `key`, 15 ms apart.
inline void clickAndPress(QPoint at, const QString& key, int count, const QProcessEnvironment& env)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")},
            env);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--repeat"),
             QString::number(count), key},
            env);
}

inline void startReader(QProcess& process, const Reader& reader, const QString& file)
{
    process.setProcessEnvironment(reader.env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(reader.program, reader.args + QStringList{file});
}

// Ends the program and waits (up to 3 s) for the screen to be `empty` again.
inline void stopReader(QProcess& process, const QImage& empty)
{
    process.kill();
    process.waitForFinished(5000);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !sameFrame(grabScreen(), empty))
        QThread::msleep(20);
}

// Folders of its own under `root` for one program, on `display` and `bus`.
inline QProcessEnvironment privateEnvironment(const QString& root, const QString& display, const QString& bus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"home", "home/Documents", "config", "data", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

} // namespace davu::bench
