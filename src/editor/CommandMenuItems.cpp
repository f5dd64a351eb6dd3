/*
 * Builds menu actions that carry their command as dynamic properties, and reads those properties
 * back into commands. The item makers go through addItem, which stores the id; tool items also
 * store their tool. Nothing made here reacts to a click until setMissingMenuTargets walks the
 * finished menu and connects each command item that is not yet marked as wired. The mark is what
 * keeps an item from being connected twice, so code that connects an item itself has to set it
 * before that walk.
 */
#include "editor/CommandMenuItems.h"

#include "design/DesignIcons.h"
#include "design/WidgetText.h"
#include "strings/Strings.h"
#include "tools/state/ToolIconID.h"

#include <QApplication>
#include <QMenu>

namespace davu::CommandMenuItems {
namespace {

// The CommandId an item sends, as an int.
const char* const commandProperty = "davuCommand";
const char* const toolProperty = "davuTool";
const char* const wiredProperty = "davuWired";

// An item for the command with the table's title, or title when given, and
// the table's shortcut.
QAction* addItem(QMenu* menu, CommandId id, const QString& title = {})
{
    // A row without a title, as selectTool has, leaves the text empty unless the caller gives one.
    // The application's name is filled in for table titles only; a caller's title is used as it
    // comes.
    const CommandTraits& row = CommandTable::traits(id);
    QString text = title;
    if (text.isEmpty() && row.title) {
        text = row.title();
        if (text.contains(QLatin1String("%@")))
            text = Strings::format(text, applicationName());
    }
    auto* item = menu->addAction(mnemonicSafe(text));
    if (*row.shortcut)
        item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
    item->setProperty(commandProperty, int(id));
    return item;
}

QMenu* subMenu(QMenu* parent, const QString& title) { return parent->addMenu(mnemonicSafe(title)); }

} // namespace

QIcon menuIcon(const QString& iconID)
{
    const IconImage image = toolIconImage(iconID, false);
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image.toImage(QSizeF(16, 16), 2.0)));
}

QString applicationName()
{
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Davu ROR") : name;
}

std::optional<CommandId> commandOfItem(const QAction* action)
{
    bool ok = false;
    // An action without the property gives an invalid variant, for which toInt sets ok to false.
    // The range check matters because CommandTable::traits indexes its rows by the id without a
    // check.
    const int raw = action->property(commandProperty).toInt(&ok);
    if (!ok || raw < 0 || raw >= commandCount)
        return std::nullopt;
    return CommandId(raw);
}

std::optional<MenuCommand> menuCommandOf(const QAction* action)
{
    const std::optional<CommandId> id = commandOfItem(action);
    if (!id)
        return std::nullopt;
    MenuCommand command = MenuCommand::of(*id);
    const QVariant tool = action->property(toolProperty);
    if (tool.isValid())
        command.toolBox = tool.value<ToolMenuBox>();
    return command;
}

void markCommandItem(QAction* action, CommandId id)
{
    // Marking the item as targeted makes setMissingMenuTargets pass it by, so its enabled state,
    // text and check mark stay as its builder set them.
    action->setProperty(commandProperty, int(id));
    markTargeted(action);
}

bool hasTarget(const QAction* action) { return action->property(wiredProperty).toBool(); }

void markTargeted(QAction* action) { action->setProperty(wiredProperty, true); }

void makeArrangeMenu(QMenu* menu, bool withDistribute)
{
    for (CommandId id : {CommandId::alignLeft, CommandId::alignCenterH, CommandId::alignRight, CommandId::alignTop,
                         CommandId::alignCenterV, CommandId::alignBottom})
        addItem(menu, id);
    if (!withDistribute)
        return;
    menu->addSeparator();
    addItem(menu, CommandId::distributeHorizontally);
    addItem(menu, CommandId::distributeVertically);
}

void addDisplayOptionsMenuItems(QMenu* menu)
{
    QMenu* direction = subMenu(menu, Strings::editorScrollDirectionCaption());
    for (CommandId id : {CommandId::scrollVertical, CommandId::scrollHorizontal, CommandId::scrollBook})
        addItem(direction, id);
    QMenu* theme = subMenu(menu, Strings::editorBackgroundCaption());
    for (CommandId id : {CommandId::themeWhite, CommandId::themeSepia, CommandId::themeBlack})
        addItem(theme, id);
}

QAction* makeToolMenuItem(const EditorTool& tool, std::optional<EditorTab> tab, QMenu* menu)
{
    QString title = tool.displayName();
    if (toolTraits(tool).opensFirst)
        title += QStringLiteral("…");
    QAction* item = addItem(menu, CommandId::selectTool, title);
    // Every tool item sends the same selectTool command; this property is what tells them apart
    // when menuCommandOf reads the item back.
    item->setProperty(toolProperty, QVariant::fromValue(ToolMenuBox{tool, tab}));
    item->setIcon(menuIcon(iconID(tool)));
    return item;
}

QAction* addCommandItem(QMenu* menu, CommandId id, const QKeySequence& key, const QString& title)
{
    QAction* item = addItem(menu, id, title);
    // Replaces the shortcut that addItem took from the table; an empty key therefore leaves the
    // item without one.
    item->setShortcut(key);
    return item;
}

QAction* addCommandItem(QMenu* menu, CommandId id) { return addItem(menu, id); }

void setMissingMenuTargets(QMenu* menu, MenuResponder* responder)
{
    for (QAction* action : menu->actions()) {
        // An action that opens a submenu is only descended into and is never treated as a command
        // itself.
        if (QMenu* sub = action->menu()) {
            setMissingMenuTargets(sub, responder);
            continue;
        }
        std::optional<MenuCommand> item = menuCommandOf(action);
        if (!item || hasTarget(action))
            continue;
        // Marked before anything else is done, so a second walk over the same menu touches only
        // items added since. This also holds for a null responder, which leaves the item disabled.
        markTargeted(action);
        // The title and the check mark below are read after validation, from the same object the
        // responder was handed. An empty title keeps the text the item was made with.
        MenuCommand& command = *item;
        action->setEnabled(responder && responder->validateMenuCommand(command));
        if (!command.title.isEmpty())
            action->setText(mnemonicSafe(command.title));
        // Only a checked item is made checkable, so an unchecked one shows no empty check box.
        action->setCheckable(command.checked);
        action->setChecked(command.checked);
        // The responder is the editor, which outlives the context menus it
        // builds: they live only while they are shown.
        QObject::connect(action, &QAction::triggered, action, [responder, action] {
            // The command is read from the action's properties again at the click, so the
            // responder gets a fresh one and not the copy used for validation. The action is also
            // the connection's context, so the captured pointer cannot outlive it.
            const std::optional<MenuCommand> command = menuCommandOf(action);
            if (responder && command)
                responder->performMenuCommand(*command);
        });
    }
}

} // namespace davu::CommandMenuItems
