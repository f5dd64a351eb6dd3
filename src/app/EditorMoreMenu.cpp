/*
 * Builds the editor's More menu from one fixed table and carries out the chosen command on the
 * editor. Each row supplies a title, icon, shortcut text and command; make() turns rows into
 * items, and their closures call run(), which either calls the editor directly or passes on a main
 * menu command by name. Nothing is kept between menus except the table.
 */
#include "app/EditorMoreMenu.h"

#include "app/EditorViewController.h"
#include "design/ClosureMenuItem.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "strings/Strings.h"

#include <QMenu>
#include <QPointer>

namespace davu {

const std::vector<EditorMoreMenu::Entry>& EditorMoreMenu::entries()
{
    using C = Command;
    // Titles are stored as functions and called when a menu is built, not when this table is. The
    // trailing true puts a separator before its row, giving groups of one, five and two items.
    static const std::vector<Entry> rows{
        {&Strings::moreGoToPage, "ui-last-page", "Ctrl+Alt+G", C::goToPage},
        {&Strings::moreSaveAsCopy, "ui-duplicate", "Ctrl+Shift+S", C::saveCopy, true},
        {&Strings::moreShare, "ui-share", "", C::share},
        {&Strings::moreExportFlattened, "ui-export", "", C::exportFlattened},
        {&Strings::moreReduceSize, "tool-compress", "", C::reduceSize},
        {&Strings::menuPrint, "ui-print", "Ctrl+P", C::print},
        {&Strings::moreProtect, "ui-lock", "", C::protect, true},
        {&Strings::moreAnnotationList, "ui-list", "Ctrl+Alt+3", C::annotationList},
    };
    return rows;
}

void EditorMoreMenu::run(EditorViewController& editor, Command command)
{
    switch (command) {
    case Command::goToPage: editor.showGoToPageSheet(); return;
    // Share, copies and exports are the main menu's commands too.
    case Command::saveCopy: editor.dispatchMenuCommand(QStringLiteral("menuSaveAsCopy:")); return;
    case Command::share: editor.dispatchMenuCommand(QStringLiteral("menuShare:")); return;
    case Command::exportFlattened: editor.dispatchMenuCommand(QStringLiteral("menuExportFlattened:")); return;
    case Command::reduceSize: editor.dispatchMenuCommand(QStringLiteral("menuReduceSize:")); return;
    case Command::print: editor.printDocument(); return;
    // As the tool row would: the password tool runs its command.
    case Command::protect: editor.selectTool(EditorTool(EditorTool::Kind::password)); return;
    case Command::annotationList: editor.toggleAnnotationList(); return;
    }
}

QIcon EditorMoreMenu::itemIcon(const QString& iconID)
{
    const IconImage image = iconImageForID(iconID);
    if (image.isNull())
        return {};
    // Only template images are tinted. The colour is read while the menu is being built, so an
    // existing menu keeps its icons if the palette changes.
    const std::optional<QColor> tint =
        image.isTemplate() ? std::optional<QColor>(DSPalette::textPrimary().current()) : std::nullopt;
    return QIcon(QPixmap::fromImage(image.toImage(QSizeF(20, 20), 2.0, tint)));
}

std::unique_ptr<QMenu> EditorMoreMenu::make(EditorViewController& editor)
{
    auto menu = std::make_unique<QMenu>();
    // The menu can outlive the editor; its items then do nothing.
    QPointer<EditorViewController> weak(&editor);
    for (const Entry& entry : entries()) {
        if (entry.separatorBefore)
            menu->addSeparator();
        const Command command = entry.command;
        auto* item = new ClosureMenuItem(entry.title(), [weak, command] {
            if (weak)
                run(*weak, command);
        }, menu.get());
        item->setIcon(itemIcon(QString::fromLatin1(entry.iconID)));
        // Tests the first character, so a row without a shortcut must use an empty string, never
        // null.
        if (*entry.shortcut) {
            item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
            // Shown only: the main menu owns the keys.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
        menu->addAction(item);
    }
    // The caller owns the menu and must keep it alive while it is shown; the items are its
    // children and go with it.
    return menu;
}

} // namespace davu
