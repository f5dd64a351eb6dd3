/*
 * Keeps the settings page in one window that is built on the first call of shared() and reused by
 * showAndActivate() afterwards.
 */
#include "home/settings/SettingsWindowController.h"

#include "design/DSCardView.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"
#include "home/settings/SettingsViewController.h"
#include "strings/Strings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace davu {

SettingsWindowController& SettingsWindowController::shared()
{
    // Created on the heap and not deleted, so no widget destructor runs after QApplication is
    // gone.
    static auto* controller = new SettingsWindowController;
    return *controller;
}

SettingsWindowController::SettingsWindowController() : m_page(new SettingsViewController(false))
{
    setWindowTitle(Strings::stTitle());
    auto* root = new DSLayerView;
    ThemeCenter::shared().registerView(root, QStringLiteral("bg"), &applyCanvasBackground);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    setCentralWidget(root);
    setMinimumSize(600, 420);
    resize(680, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Needs the size set by resize() above. With a 1920 by 1080 area at the origin, the 680 by
        // 720 window lands at (620, 180).
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void SettingsWindowController::showAndActivate()
{
    show();
    raise();
    activateWindow();
}

} // namespace davu
