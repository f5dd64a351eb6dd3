#pragma once
// A dialog's title as the desktop shows it: in the window manager's title
// bar, followed by " — " and the application's display name, centred
// between the bar's buttons, elided where the window is too narrow. Once
// installed, every framed dialog is made wide enough for the whole of it
// when it is shown (up to its screen's width); message boxes, input boxes
// and the platform's own dialogs alike.
#include <QObject>
#include <QString>

class QWidget;

namespace davu {

class WindowTitleFit : public QObject {
public:
    // Watches every dialog the application shows.
    static void install();

    // The width a window needs for its title to show whole: the shown title
    // in the interface font in bold, and room for the title bar's buttons
    // on each side. Not more than the width of the window's screen (or the
    // primary one).
    static int neededWidth(const QString& title, const QWidget* window = nullptr);
    // Makes a framed dialog about to be shown as wide as its title needs.
    static void widen(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace davu
