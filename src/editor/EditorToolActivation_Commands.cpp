// The commands tool activation answers: Undo and Redo, choosing a tool from
// the Tools menu, and Protect.
#include "editor/EditorToolActivation.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "editor/FocusedTextUndo.h"
#include "model/AnnotationStore.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

namespace davu {

namespace {
// An empty action name leaves the verb alone with no trailing space; a verb "Undo" and a name
// "Move" give "Undo Move".
QString undoTitle(const QString& verb, const QString& actionName)
{
    return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}
} // namespace

// The handlers added here capture this, host and session by reference, so all three must stay
// alive for as long as commands can call them.
void EditorToolActivation::registerCommands(EditorCommands& commands, const EditorDocumentSession& session,
                                            const QWidget& host)
{
    using Check = EditorCommands::Check;
    using Run = EditorCommands::Run;
    commands.add(
        CommandId::undo,
        Check([this, &host](MenuCommand& c) {
            // The focused field is looked up in the check and again in the run, because focus may
            // have moved between the two.
            if (auto text = FocusedTextUndo::in(host)) {
                c.title = Strings::toolbarUndo();
                return text->canUndo();
            }
            const UndoManager& manager = m_context.store().undoManager();
            c.title = undoTitle(Strings::toolbarUndo(), manager.undoActionName());
            // The same two conditions that undo() tests itself, so the command is not offered
            // while a gesture would make undo() return early.
            return manager.canUndo() && !undoBlockedByGesture();
        }),
        Run([this, &host](const MenuCommand&) {
            if (auto text = FocusedTextUndo::in(host))
                text->undo();
            else
                undo();
        }));
    commands.add(
        CommandId::redo,
        Check([this, &host](MenuCommand& c) {
            if (auto text = FocusedTextUndo::in(host)) {
                // Without the action name, because the store's next redo is not what would run
                // while a text field has the focus.
                c.title = Strings::toolbarRedo();
                return text->canRedo();
            }
            const UndoManager& manager = m_context.store().undoManager();
            c.title = undoTitle(Strings::toolbarRedo(), manager.redoActionName());
            return manager.canRedo() && !undoBlockedByGesture();
        }),
        Run([this, &host](const MenuCommand&) {
            if (auto text = FocusedTextUndo::in(host))
                text->redo();
            else
                redo();
        }));

    // A tool item shows its check while its tool is current; a tool that only
    // runs a command is never current in that sense.
    commands.add(
        CommandId::selectTool,
        Check([this, &session](MenuCommand& c) {
            if (!c.toolBox)
                return false;
            c.checked = !isOneShotTool(c.toolBox->tool) && c.toolBox->tool == currentTool();
            // The check mark is set before this test, so it follows the current tool even when
            // there is no document and the item is unavailable.
            return !session.pdfDocument.isNull();
        }),
        Run([this](const MenuCommand& c) {
            if (!c.toolBox)
                return;
            // The tab has to change first: chooseTab() activates the select tool, and called after
            // selectTool() it would replace the tool just chosen. An entry without a tab, or one
            // whose tab is already current, skips this and so avoids the detour through the select
            // tool.
            if (c.toolBox->tab && *c.toolBox->tab != currentTab())
                chooseTab(*c.toolBox->tab);
            selectTool(c.toolBox->tool);
        }));
    // As the tool row would: the password tool runs its command.
    commands.add(
        CommandId::protectDocument, [&session] { return !session.pdfDocument.isNull(); },
        [this] { selectTool(EditorTool(EditorTool::Kind::password)); });
}

} // namespace davu
