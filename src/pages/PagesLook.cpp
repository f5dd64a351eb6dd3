/*
 * Changes palette roles through a callback registered with the theme centre, which resolves the
 * colour for the view's own appearance and writes back an altered copy of its palette.
 */
#include "pages/PagesLook.h"

#include "design/Theme.h"

#include <QWidget>

namespace davu::PagesLook {

void textColor(QWidget* widget, const DSColor& color)
{
    ThemeCenter::shared().registerView(widget, QStringLiteral("fg"), [color](QWidget* view) {
        QPalette p = view->palette();
        p.setColor(QPalette::WindowText, color.resolve(viewAppearance(view)));
        p.setColor(QPalette::Text, color.resolve(viewAppearance(view)));
        view->setPalette(p);
    });
}

void background(QWidget* widget, const DSColor& color)
{
    // Qt leaves a plain child widget's Window role unpainted unless this is on.
    widget->setAutoFillBackground(true);
    ThemeCenter::shared().registerView(widget, QStringLiteral("bg"), [color](QWidget* view) {
        QPalette p = view->palette();
        p.setColor(QPalette::Window, color.resolve(viewAppearance(view)));
        view->setPalette(p);
    });
}

} // namespace davu::PagesLook
