#pragma once
// Every command that the menu bar, the More menu, the context menus and the
// title bar send, in one table: its id, the selector and tag it is named by,
// its title and shortcut, and who answers it. Menus build their items from
// the ids and items carry the id to the handlers; a selector is looked up
// only here (find), where a caller names a command by it.
#include "model/CommandId.h"

#include <QString>

#include <optional>
#include <span>

namespace davu {

enum class CommandTarget { application, window, editor };

// The platform's find-panel action numbers, which the Find items carry as tags.
enum class FindPanelAction { showFindPanel = 1, next = 2, previous = 3, setFindString = 7 };

// Whether an open text box is stored before the command runs: commands on
// the selected annotations act on it only once it is an annotation.
enum class TextBoxFirst { no, store };

struct CommandTraits {
    using Title = const QString& (*)();
    CommandId id;
    const char* selector; // "" for a command no menu item names
    int tag;              // the item's tag: an option of the selector
    Title title;          // null where each item has its own (the tools)
    const char* shortcut; // portable QKeySequence form, or ""
    CommandTarget target;
    TextBoxFirst textBox = TextBoxFirst::no;
};

class CommandTable {
public:
    // The rows in CommandId order.
    static std::span<const CommandTraits> all();
    static const CommandTraits& traits(CommandId id);
    // The command named by selector and tag, as menus and tests name it;
    // none for a name no row has.
    static std::optional<CommandId> find(const QString& selector, int tag = 0);
};

} // namespace davu
