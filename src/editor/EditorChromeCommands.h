#pragma once
// The commands of the editor window's chrome: the title bar's buttons, the
// labels and overflow-menu forms of its items and the fit of the chrome to
// the window's width; the More menu under the More button; the all-tools
// popover; and the side panels' toggles.
#include "editor/CommandTable.h"
#include "editor/EditorTab.h"
#include "editor/sheets/AllToolsPopover.h"
#include "model/EditorTool.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace davu {

class EditorChrome;
class EditorCommands;
class EditorDocumentSession;
class EditorSidePanels;
class EditorToolState;
class EditorZoomControls;

class EditorChromeCommands : public QObject {
    Q_OBJECT
public:
    // host: the editor's view, whose width the chrome fits and over which
    // the menus and popovers open. The controller goes with it.
    EditorChromeCommands(EditorChrome& chrome, EditorSidePanels& panels, EditorZoomControls& zoomControls,
                         QWidget* host);

    // The editor's command answers, which the title bar's buttons and the
    // More menu run, and the tool state that holds the current tool. Until
    // then the buttons run nothing.
    void connectTo(EditorCommands& commands, std::shared_ptr<const EditorToolState> toolState);
    // Registers the panel toggles and All Tools, which it answers; the
    // annotation list needs session's document.
    void registerCommands(EditorCommands& commands, const EditorDocumentSession& session);
    // Runs a command of the table; false when the editor has no answer.
    bool runCommand(CommandId id);

    // Connects the title bar's buttons and the chrome's requests to these
    // commands.
    void wire();

    // Adapts tab labels, name cap, tool labels and zoom controls to the width.
    void fitChromeToWidth();
    QString toolbarItemLabel(const QString& identifier) const;
    // The entry standing for a title-bar item in its overflow menu; none for
    // the document chip.
    QAction* toolbarMenuFormItem(const QString& identifier, QObject* parent);
    void selectCategoryTab(EditorTab tab);
    void toggleNavigator();
    // Shows or hides the right-hand panel and remembers the choice.
    void toggleInspector();
    // The navigator on its search tab, the field focused.
    void showSearch();

    std::unique_ptr<QMenu> makeMoreMenu();
    // Pops a new More menu up under anchor; it deletes itself when closed.
    QMenu* showMoreMenu(QWidget* anchor);
    QMenu* moreMenu() const;
    void toggleAnnotationList();

    std::vector<AllToolsPopover::Section> allToolSections();
    AllToolsPopover* showAllToolsPopover(QWidget* anchor);
    AllToolsPopover* allToolsPopover() const { return m_allToolsPopover; }

signals:
    // The history buttons' forms in the overflow menu.
    void undoWanted();
    void redoWanted();
    void tabChosen(EditorTab tab);
    // An entry of the all-tools popover.
    void toolChosen(const EditorTool& tool);
    void pageManagerWanted();

private:
    EditorChrome& m_chrome;
    EditorSidePanels& m_panels;
    EditorZoomControls& m_zoomControls;
    QWidget* m_host = nullptr;
    EditorCommands* m_commands = nullptr;
    std::shared_ptr<const EditorToolState> m_toolState;
    QPointer<QMenu> m_moreMenu;
    QPointer<AllToolsPopover> m_allToolsPopover;
};

} // namespace davu
