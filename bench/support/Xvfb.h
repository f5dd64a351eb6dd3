#pragma once
// An X server of our own for benchmarks that time real windows: Xvfb on a
// free display, stopped with the object; and a D-Bus session bus every
// program under test shares, as on a desktop.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace davu::bench {

class OwnDisplay {
public:
    // Starts Xvfb with one screen of `size`; display() is empty on failure.
    explicit OwnDisplay(QSize size = QSize(1280, 1024))
    {
        for (int n = 90; n < 140; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-wr")});
            if (!m_xvfb.waitForStarted(5000))
                return;
            for (int i = 0; i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
                QThread::msleep(50);
            if (m_xvfb.state() == QProcess::Running) {
                m_display = QStringLiteral(":%1").arg(n);
                break;
            }
        }
        if (m_display.isEmpty())
            return;
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        if (m_bus.waitForStarted(5000) && m_bus.waitForReadyRead(5000))
            m_busAddress = QString::fromUtf8(m_bus.readLine().trimmed());
    }
    ~OwnDisplay()
    {
        for (QProcess* p : {&m_bus, &m_xvfb}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    QString display() const { return m_display; }
    QString busAddress() const { return m_busAddress; }

private:
    QProcess m_xvfb;
    QProcess m_bus;
    QString m_display;
    QString m_busAddress;
};

} // namespace davu::bench
