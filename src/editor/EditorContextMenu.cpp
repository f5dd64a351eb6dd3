/*
 * Gives enabled items that carry the destructive property red text, by changing the style option
 * that QMenu fills in for each item.
 */
#include "editor/EditorContextMenu.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QStyleOptionMenuItem>

namespace davu {

EditorContextMenu::EditorContextMenu(QWidget* parent) : QMenu(parent) {}

void EditorContextMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    if (!action || !action->isEnabled() || !action->property(destructiveProperty).toBool())
        return;
    // Must follow the base call, which fills the option and would overwrite the colours.
    const QColor red = resolvedCGColor(this, DSPalette::danger());
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        option->palette.setColor(role, red);
}

} // namespace davu
