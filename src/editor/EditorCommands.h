#pragma once
// The editor's answers to the commands of the command table, keyed by
// command id. Each controller registers the commands it answers when the
// window builds it; the window, its context menus, title bar, More menu and
// one-shot tools run commands through here and never reach the controller
// that answers one.
#include "editor/CommandTable.h"
#include "editor/MenuResponder.h"

#include <QObject>

#include <array>
#include <functional>

namespace davu {

class EditorCommands : public QObject, public MenuResponder {
    Q_OBJECT
public:
    // Whether the command is available now; may set the item's title and check.
    using Check = std::function<bool(MenuCommand&)>;
    // Carries the command out; each handler checks its own preconditions.
    using Run = std::function<void(const MenuCommand&)>;

    explicit EditorCommands(QObject* parent = nullptr);

    // The answer to id.
    void add(CommandId id, Check check, Run run);
    // A command that is available while check says so and runs run.
    void add(CommandId id, std::function<bool()> check, std::function<void()> run);

    // Whether a controller registered an answer to id.
    bool answersCommand(CommandId id) const;
    bool validateMenuCommand(MenuCommand& command) override;
    bool performMenuCommand(const MenuCommand& command) override;
    // Runs a command of the table as if its item were chosen (unvalidated:
    // each command checks for itself); false when nothing answers it.
    bool runCommand(CommandId id);

signals:
    // A command on stored annotations is about to run: an open text box
    // becomes an annotation first.
    void openTextBoxToStore();

private:
    struct Handler {
        Check check;
        Run run;
    };
    std::array<Handler, commandCount> m_handlers;
};

} // namespace davu
