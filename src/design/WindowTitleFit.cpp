#include "design/WindowTitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace davu {
namespace {
// The title bar's buttons and margins on one side (close, minimise and
// maximise, or an icon); titles are centred, so each side keeps this much.
constexpr int buttonsSide = 96;
constexpr const char* widenedProperty = "davuTitleWidened";
} // namespace

void WindowTitleFit::install()
{
    static WindowTitleFit* filter = [] {
        auto* made = new WindowTitleFit(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(filter);
}

int WindowTitleFit::neededWidth(const QString& title, const QWidget* window)
{
    QString shown = title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (shown.isEmpty())
        shown = application;
    else if (!application.isEmpty() && !shown.endsWith(application))
        shown += QStringLiteral(" \u2014 ") + application;
    QFont font = QApplication::font();
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(shown) + 2 * buttonsSide;
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::min(needed, screen->availableGeometry().width()) : needed;
}

void WindowTitleFit::widen(QWidget* dialog)
{
    const int needed = neededWidth(dialog->windowTitle(), dialog);
    if (dialog->width() >= needed && dialog->minimumWidth() >= needed)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        // A message box sets its own fixed size from its layout when shown:
        // the width goes into the layout, once.
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (!grid || box->property(widenedProperty).toBool())
            return;
        box->setProperty(widenedProperty, true);
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
        return;
    }
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
    dialog->resize(std::max(dialog->width(), needed), dialog->height());
}

bool WindowTitleFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Frameless panels (the sheets) have no title bar.
        if (dialog && dialog->isWindow() && !dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
            widen(dialog);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace davu
