/*
 * Keeps one check and one run function per command id in an array indexed by that id, and sends
 * menu validation, menu choices and direct runs to them.
 */
#include "editor/EditorCommands.h"

namespace davu {

EditorCommands::EditorCommands(QObject* parent)
    : QObject(parent)
{
}

void EditorCommands::add(CommandId id, Check check, Run run)
{
    // Assignment replaces an earlier answer, so the last registration of an id wins.
    m_handlers[size_t(id)] = Handler{std::move(check), std::move(run)};
}

void EditorCommands::add(CommandId id, std::function<bool()> check, std::function<void()> run)
{
    add(id, [check = std::move(check)](MenuCommand&) { return check(); },
        [run = std::move(run)](const MenuCommand&) { run(); });
}

bool EditorCommands::answersCommand(CommandId id) const { return bool(m_handlers[size_t(id)].run); }

bool EditorCommands::validateMenuCommand(MenuCommand& command)
{
    const Handler& handler = m_handlers[size_t(command.id)];
    // run is tested first: an unregistered id is unavailable, and calling its empty check would
    // throw.
    return handler.run && handler.check(command);
}

bool EditorCommands::performMenuCommand(const MenuCommand& command)
{
    const Handler& handler = m_handlers[size_t(command.id)];
    if (!handler.run)
        return false;
    // Emitted before the handler runs, so the handler finds the text box already stored.
    if (CommandTable::traits(command.id).textBox == TextBoxFirst::store)
        emit openTextBoxToStore();
    handler.run(command);
    return true;
}

// A command no menu names (Protect) runs too.
bool EditorCommands::runCommand(CommandId id) { return performMenuCommand(MenuCommand::of(id)); }

} // namespace davu
