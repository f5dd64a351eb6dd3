/*
 * Sets up the home window around one HomeViewController and restores its size from Settings. The
 * constructor resizes and centres the window; later move and resize events reach saveFrame, which
 * writes the current size back under the same key. m_restoring stays true until the constructor
 * ends, so nothing is saved while the size is being restored.
 */
#include "home/FileBrowserWindowController.h"

#include "platform/core/Settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace davu {

FileBrowserWindowController::FileBrowserWindowController(HomeServices services, QWidget* parent)
    : QMainWindow(parent), m_home(new HomeViewController(std::move(services)))
{
    setWindowTitle(QStringLiteral("Davu ROR"));
    setCentralWidget(m_home);
    setMinimumSize(820, 520);
    QSize size(1180, 760);
    // A size saved earlier wins; the window still opens centred.
    if (auto saved = Settings::shared().data(QString::fromLatin1(frameKey))) {
        // Expects the form saveFrame writes, such as "1180 760". toInt gives 0 for text that is no
        // number, so a damaged value fails the minimum test, and "900 500" is dropped whole
        // because 500 is below 520.
        const QStringList parts = QString::fromLatin1(*saved).split(QLatin1Char(' '));
        if (parts.size() == 2) {
            const QSize stored(parts[0].toInt(), parts[1].toInt());
            if (stored.width() >= 820 && stored.height() >= 520)
                size = stored;
        }
    }
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_restoring = false;
}

void FileBrowserWindowController::refreshRecents() { m_home->editorDidClose(); }

void FileBrowserWindowController::saveFrame()
{
    if (m_restoring || !isVisible())
        return;
    Settings::shared().setData(QString::fromLatin1(frameKey),
                               QStringLiteral("%1 %2").arg(width()).arg(height()).toLatin1());
}

void FileBrowserWindowController::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    saveFrame();
}

void FileBrowserWindowController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    saveFrame();
}

} // namespace davu
