/*
 * Adjusts palettes rather than drawing anything itself: one change for the whole menu when it is
 * made, and one for each destructive item as it is about to be painted.
 */
#include "app/EditorContextMenu.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QStyleOptionMenuItem>

namespace davu {

EditorContextMenu::EditorContextMenu(QWidget* parent) : QMenu(parent)
{
    setPalette(unetchedPalette(palette()));
}

QPalette EditorContextMenu::unetchedPalette(const QPalette& base)
{
    QPalette plain = base;
    // The etching is drawn in Light under the text: make it the menu's own ground.
    plain.setColor(QPalette::Disabled, QPalette::Light, base.color(QPalette::Active, QPalette::Base));
    return plain;
}

// Submenus added after this call keep their own palette until it is called again.
void EditorContextMenu::polishSubmenus()
{
    for (QAction* item : actions()) {
        if (QMenu* sub = item->menu())
            sub->setPalette(unetchedPalette(sub->palette()));
    }
}

void EditorContextMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // The base call has to come first, since it fills the palette overridden below. Disabled
    // destructive items leave here and keep the plain disabled look.
    if (!action || !action->isEnabled() || !action->property(destructiveProperty).toBool())
        return;
    const QColor red = resolvedCGColor(this, DSPalette::danger());
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        option->palette.setColor(role, red);
}

} // namespace davu
