/*
 * Turns a fixed table of rows into a fresh QMenu: make() walks the rows in order, takes title and
 * icon from the row but the shortcut from the command table, and routes every choice to the one
 * run callback.
 */
#include "editor/EditorMoreMenu.h"

#include "editor/CommandMenuItems.h"
#include "design/ClosureMenuItem.h"
#include "design/DesignIcons.h"
#include "design/DSPalette.h"
#include "strings/Strings.h"

#include <QMenu>

namespace davu {

const std::vector<EditorMoreMenu::Entry>& EditorMoreMenu::entries()
{
    using C = CommandId;
    // Titles are stored as accessors, so each is fetched when a menu is made. The two true flags
    // split the rows into groups of one, five and two.
    static const std::vector<Entry> rows{
        {&Strings::moreGoToPage, "ui-last-page", C::goToPage},
        {&Strings::moreSaveAsCopy, "ui-duplicate", C::saveAsCopy, true},
        {&Strings::moreShare, "ui-share", C::share},
        {&Strings::moreExportFlattened, "ui-export", C::exportFlattened},
        {&Strings::moreReduceSize, "tool-compress", C::reduceSize},
        {&Strings::menuPrint, "ui-print", C::printDocument},
        {&Strings::moreProtect, "ui-lock", C::protectDocument, true},
        {&Strings::moreAnnotationList, "ui-list", C::annotationList},
    };
    return rows;
}

QIcon EditorMoreMenu::itemIcon(const QString& iconID)
{
    const IconImage image = iconImageForID(iconID);
    if (image.isNull())
        return {};
    // The text colour is read now and fixed in the pixmap; a later palette change needs a new
    // icon.
    const std::optional<QColor> tint =
        image.isTemplate() ? std::optional<QColor>(DSPalette::textPrimary().current()) : std::nullopt;
    return QIcon(QPixmap::fromImage(image.toImage(QSizeF(20, 20), 2.0, tint)));
}

std::unique_ptr<QMenu> EditorMoreMenu::make(std::function<void(CommandId)> run)
{
    auto menu = std::make_unique<QMenu>();
    for (const Entry& entry : entries()) {
        if (entry.separatorBefore)
            menu->addSeparator();
        const CommandId command = entry.command;
        // The menu owns the item; the closure copies run and command, so it outlives this loop.
        auto* item = new ClosureMenuItem(entry.title(), [run, command] { run(command); }, menu.get());
        CommandMenuItems::markCommandItem(item, command);
        item->setIcon(itemIcon(QString::fromLatin1(entry.iconID)));
        // An empty string means no shortcut; the pointer itself must not be null.
        if (const char* shortcut = CommandTable::traits(command).shortcut; *shortcut) {
            item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            // Shown only: the main menu owns the keys.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
        menu->addAction(item);
    }
    return menu;
}

} // namespace davu
