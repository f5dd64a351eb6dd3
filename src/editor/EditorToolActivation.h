#pragma once
// Making a tool current: finishing what the previous tool left open, keeping
// one controller per tool family for the editor's life, installing the right
// one in the interaction view and handling the tools that only run a command.
#include "editor/EditorToolFactory.h"

#include <QObject>

class QWidget;

#include <functional>
#include <map>
#include <memory>

namespace davu {

class EditorChrome;
class EditorCommands;
class EditorDocumentSession;
class EditorInsertsController;
class ToolContext;

class EditorToolActivation : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<ToolController>(const EditorTool&, ToolContext&)>;

    // What the tool commands below reach of the editor
    // (EditorToolActivation_Editor.cpp): the tab row, the inserts that
    // one-shot tools place and the commands a one-shot tool runs. Without
    // them tabs and one-shot tools do nothing; each must outlive this
    // activation.
    struct Editor {
        EditorChrome* chrome = nullptr;
        EditorInsertsController* inserts = nullptr;
        EditorCommands* commands = nullptr;
    };

    explicit EditorToolActivation(ToolContext& context, Factory factory = [](const EditorTool& tool, ToolContext& context) {
                                      return EditorToolFactory::make(tool, context);
                                  });
    EditorToolActivation(ToolContext& context, Factory factory, Editor editor);

    // Registers the commands it answers: Undo and Redo (a focused text
    // field's own in host's window first), the Tools menu's tools and
    // Protect; tools need session's document.
    void registerCommands(EditorCommands& commands, const EditorDocumentSession& session, const QWidget& host);

    std::function<void(ToolSlot, ToolController&)> leaveFamily = EditorToolFactory::leaveFamily;
    std::function<void(const EditorTool&, ToolController&)> prepare = EditorToolFactory::prepare;

    void activate(const EditorTool& tool);

    const EditorTool& currentTool() const { return m_currentTool; }

    // A tile, a popover entry or a command chose a tool: one-shot tools run
    // their command, others become current.
    void selectTool(const EditorTool& tool);
    // Runs the tool's one-shot command; false when it has none.
    bool runOneShot(const EditorTool& tool);
    // Choosing a tab always starts from the select tool.
    void chooseTab(EditorTab tab);
    EditorTab currentTab() const;
    // Undo and Redo wait while a gesture holds a change open.
    bool undoBlockedByGesture() const;
    // An open text box becomes a store change before the store undoes or redoes.
    void undo();
    void redo();
    // The family's controller when it was made; null otherwise.
    ToolController* controller(ToolSlot slot) const;
    // The controller the last activation installed (null: none exists yet).
    ToolController* installed() const { return m_installed; }

signals:
    // Undo or Redo is about to change the store: an open text box becomes a
    // store change first.
    void aboutToUndoOrRedo();
    // Undo or Redo changed the store.
    void storeUndoneOrRedone();
    // Before anything else changes: an open text box is finished, and a
    // paste-style mode ends unless the next tool is the select tool.
    void aboutToActivate(const EditorTool& next);
    // Tools that never become current.
    void measureScaleWanted();
    void chartEditorWanted();
    // The date tool became current and its box is to be placed.
    void dateInsertWanted();
    // Leaving the measurement family ends calibration.
    void measureFamilyLeft();
    // A controller (or none) goes into the interaction view.
    void controllerInstalled(ToolController* controller);
    void eraseTextHintWanted();
    // The tool is current: tab sync, tile states, inspector, measurement
    // view and focus follow.
    void activated(const EditorTool& tool);

private:
    ToolController* ensure(ToolSlot slot, const EditorTool& tool);
    void leaveFamilies(const EditorTool& next);
    void install(ToolController* controller);

    ToolContext& m_context;
    Factory m_factory;
    std::map<ToolSlot, std::unique_ptr<ToolController>> m_controllers;
    EditorTool m_currentTool;
    ToolController* m_installed = nullptr;
    Editor m_editor;
};

} // namespace davu
