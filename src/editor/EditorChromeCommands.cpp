/*
 * Turns clicks in the title bar, its overflow entries, the More menu and the all-tools popover
 * into commands or signals. Most requests go through runCommand into the table given to connectTo,
 * and the handlers registered there call back into the toggles and the popover here; tool, tab,
 * undo, redo and page-manager choices leave as signals instead. The same object measures the
 * chrome and applies the width fit. Menu closures hold a QPointer to it and test it when
 * triggered, so an entry that outlives the editor does nothing.
 */
#include "editor/EditorChromeCommands.h"

#include "editor/ChromeWidthFit.h"
#include "editor/CommandMenuItems.h"
#include "editor/EditorChrome.h"
#include "editor/EditorMoreMenu.h"
#include "tools/state/EditorToolState.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorZoomControls.h"
#include "design/CategoryTabsView.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/ClosureMenuItem.h"
#include "design/DocumentStatusView.h"
#include "design/EditorToolStripView.h"
#include "design/SolidPopoverController.h"
#include "design/WidgetText.h"
#include "strings/Strings.h"
#include "tools/state/ToolIconID.h"

#include <QMenu>
#include <QPointer>

namespace davu {

namespace {
// A leaf entry of a menu form that runs a command of the table while the
// editor lives; the title is the title bar's own.
QAction* commandEntry(QPointer<EditorChromeCommands> commands, const QString& title, CommandId id, QObject* parent)
{
    auto* item = new ClosureMenuItem(title, [commands, id] {
        if (commands)
            commands->runCommand(id);
    }, parent);
    CommandMenuItems::markCommandItem(item, id);
    return item;
}

// A leaf entry of a menu form: emits its request while the editor lives.
QAction* formEntry(QPointer<EditorChromeCommands> commands, const QString& title,
                   void (EditorChromeCommands::*wanted)(), QObject* parent)
{
    // The member pointer selects which argument-less signal to emit, so undo and redo share this
    // helper. data() is needed because ->* does not work through a QPointer.
    return new ClosureMenuItem(title, [commands, wanted] {
        if (commands)
            emit (commands.data()->*wanted)();
    }, parent);
}

// QAction::setMenu does not take ownership, so the submenu remains the caller's to delete; each
// caller ties it to the destruction of the returned entry.
QAction* submenuEntry(const QString& title, QMenu* submenu, QObject* parent)
{
    auto* entry = new QAction(mnemonicSafe(title), parent);
    entry->setMenu(submenu);
    return entry;
}
} // namespace

// host is also the QObject parent, so Qt deletes this object with it. The chrome, panels and zoom
// controls are held by reference and must stay valid for as long as this object uses them.
EditorChromeCommands::EditorChromeCommands(EditorChrome& chrome, EditorSidePanels& panels,
                                           EditorZoomControls& zoomControls, QWidget* host)
    : QObject(host)
    , m_chrome(chrome)
    , m_panels(panels)
    , m_zoomControls(zoomControls)
    , m_host(host)
{
}

// Keeps the table as a plain pointer without owning it, and shares ownership of the tool state.
// Before this call runCommand returns false and the all-tools popover takes a default EditorTool
// as the current one.
void EditorChromeCommands::connectTo(EditorCommands& commands, std::shared_ptr<const EditorToolState> toolState)
{
    m_commands = &commands;
    m_toolState = std::move(toolState);
}

// The handlers capture this, and two of the checks capture session by reference, so both must live
// as long as the table can call them. Three checks take the MenuCommand because they write its
// title or tick; All Tools changes neither and uses the plain bool form.
void EditorChromeCommands::registerCommands(EditorCommands& commands, const EditorDocumentSession& session)
{
    using Check = EditorCommands::Check;
    // The title names what the next click will do: while the inspector is visible it offers to
    // hide it. The check returns true in both states, so the item stays available.
    commands.add(
        CommandId::toggleInspector,
        Check([this](MenuCommand& c) {
            c.title = m_panels.inspectorVisible() ? Strings::menuHideInspector() : Strings::menuShowInspector();
            return true;
        }),
        [this](const MenuCommand&) { toggleInspector(); });
    commands.add(
        CommandId::toggleSidebar,
        Check([this](MenuCommand& c) {
            c.title = m_panels.navigatorVisible() ? Strings::menuHideSidebar() : Strings::menuShowSidebar();
            return true;
        }),
        [this](const MenuCommand&) { toggleNavigator(); });
    // The tick needs both conditions: with the inspector closed there is none, whatever
    // annotationListVisible() says. Availability depends on the document alone.
    commands.add(
        CommandId::annotationList,
        Check([this, &session](MenuCommand& c) {
            c.checked = m_panels.inspectorVisible() && m_panels.annotationListVisible();
            return !session.pdfDocument.isNull();
        }),
        [this](const MenuCommand&) { toggleAnnotationList(); });
    commands.add(
        CommandId::allTools, [&session] { return !session.pdfDocument.isNull(); },
        [this] {
            // The tile is looked up on each run, not captured, because rebuilding the tool row
            // replaces it. While there is none, the strip serves as the anchor.
            QWidget* tile = m_chrome.allToolsTile();
            showAllToolsPopover(tile ? tile : m_chrome.toolStrip());
        });
}

// False both before connectTo and when nothing is registered for id. The connections in wire()
// ignore the result, so such a click simply has no effect.
bool EditorChromeCommands::runCommand(CommandId id)
{
    return m_commands && m_commands->runCommand(id);
}

// Call it once: a second call would connect each signal again, and one click on a toggle would
// then open the panel and close it. The command table is only looked up on a click, so connectTo
// may come after this.
void EditorChromeCommands::wire()
{
    QPointer<EditorChromeCommands> self(this);
    EditorToolbar* bar = m_chrome.toolbar();
    connect(bar, &EditorToolbar::navigatorToggleWanted, this, [this] { runCommand(CommandId::toggleSidebar); });
    connect(bar, &EditorToolbar::inspectorToggleWanted, this, [this] { runCommand(CommandId::toggleInspector); });
    connect(bar, &EditorToolbar::searchWanted, this, &EditorChromeCommands::showSearch);
    connect(bar, &EditorToolbar::shareWanted, this, [this] { runCommand(CommandId::share); });
    connect(bar, &EditorToolbar::moreMenuWanted, this, &EditorChromeCommands::showMoreMenu);
    // This is a stored callback, not a connection that Qt cuts when this object dies, hence the
    // guarded pointer. The bar then gets null, the same answer as for an item without a menu form.
    bar->menuFormItem = [self](const QString& identifier, QObject* parent) -> QAction* {
        return self ? self->toolbarMenuFormItem(identifier, parent) : nullptr;
    };
    // Icon-only row: the items' labels name them for assistive tools (the
    // chip's label is the document's name, which changes; its tooltip has it).
    for (const auto& [identifier, view] : bar->titleBarItemViews()) {
        // Only empty names are filled in, so a view that already has a name keeps it.
        if (identifier != EditorToolbar::documentItem && view->accessibleName().isEmpty())
            view->setAccessibleName(toolbarItemLabel(identifier));
    }
    // The save button saves as Ctrl+S and its overflow form do.
    connect(&m_chrome, &EditorChrome::saveWanted, this, [this] { runCommand(CommandId::saveDocument); });
    connect(&m_chrome, &EditorChrome::toolRowRebuilt, this, &EditorChromeCommands::fitChromeToWidth);
    connect(&m_chrome, &EditorChrome::documentNameChanged, this, &EditorChromeCommands::fitChromeToWidth);
    connect(&m_chrome, &EditorChrome::allToolsWanted, this, &EditorChromeCommands::showAllToolsPopover);
}

// The new state is derived from the panel's present one on each call, so it stays right when the
// panel was shown or hidden by another route.
void EditorChromeCommands::toggleNavigator() { m_panels.setNavigatorVisible(!m_panels.navigatorVisible()); }

void EditorChromeCommands::toggleInspector() { m_panels.setInspectorVisible(!m_panels.inspectorVisible(), true); }

void EditorChromeCommands::showSearch()
{
    // The Find command's own path: the navigator on its search tab.
    runCommand(CommandId::findShow);
}

// The document chip's label is read from the chip on each call and so follows the current name;
// the others are fixed strings. The history item covers undo and redo but is named after undo. An
// unknown identifier gives a null QString.
QString EditorChromeCommands::toolbarItemLabel(const QString& identifier) const
{
    if (identifier == EditorToolbar::sidebarItem)
        return Strings::toolbarToggleSidebar();
    if (identifier == EditorToolbar::documentItem)
        return m_chrome.docStatusView()->nameLabel()->text();
    if (identifier == EditorToolbar::tabsItem)
        return Strings::toolbarAllTools();
    if (identifier == EditorToolbar::historyItem)
        return Strings::toolbarUndo();
    if (identifier == EditorToolbar::actionsItem)
        return Strings::toolbarMore();
    if (identifier == EditorToolbar::saveItem)
        return Strings::commonSave();
    if (identifier == EditorToolbar::inspectorItem)
        return Strings::toolbarToggleInspector();
    return QString();
}

// Sidebar, inspector and save become single command entries; history, tabs and actions become
// entries with a submenu; anything else gives null, the document chip included. The entry belongs
// to parent, and a submenu goes when its entry is destroyed.
QAction* EditorChromeCommands::toolbarMenuFormItem(const QString& identifier, QObject* parent)
{
    QPointer<EditorChromeCommands> self(this);
    if (identifier == EditorToolbar::sidebarItem)
        return commandEntry(self, Strings::toolbarToggleSidebar(), CommandId::toggleSidebar, parent);
    if (identifier == EditorToolbar::inspectorItem)
        return commandEntry(self, Strings::toolbarToggleInspector(), CommandId::toggleInspector, parent);
    if (identifier == EditorToolbar::saveItem)
        return commandEntry(self, Strings::commonSave(), CommandId::saveDocument, parent);
    if (identifier == EditorToolbar::historyItem) {
        // The menu has no parent, since a QMenu takes only a widget as one and parent is a plain
        // QObject. The destroyed connection below deletes it instead; without that it would leak.
        auto* menu = new QMenu;
        // Always enabled: undo and redo do nothing when there is nothing to do.
        // They are the history buttons' own, which leave a text field's undo
        // to the field, unlike the Edit menu's items.
        menu->addAction(formEntry(self, Strings::toolbarUndo(), &EditorChromeCommands::undoWanted, menu));
        menu->addAction(formEntry(self, Strings::toolbarRedo(), &EditorChromeCommands::redoWanted, menu));
        QAction* entry = submenuEntry(Strings::toolbarUndo(), menu, parent);
        QObject::connect(entry, &QObject::destroyed, menu, &QObject::deleteLater);
        return entry;
    }
    if (identifier == EditorToolbar::tabsItem) {
        auto* menu = new QMenu;
        // One entry per tab, in the order of allEditorTabs. The closure copies tab, so it does not
        // depend on the loop variable. Choosing an entry emits tabChosen and changes nothing in
        // the tool row here.
        for (EditorTab tab : allEditorTabs) {
            menu->addAction(new ClosureMenuItem(editorTabTitle(tab), [self, tab] {
                if (self)
                    self->selectCategoryTab(tab);
            }, menu));
        }
        QAction* entry = submenuEntry(Strings::toolbarAllTools(), menu, parent);
        QObject::connect(entry, &QObject::destroyed, menu, &QObject::deleteLater);
        return entry;
    }
    if (identifier == EditorToolbar::actionsItem) {
        // release() gives up the unique_ptr's ownership; from here on the destroyed connection
        // below is what deletes the menu.
        QMenu* menu = makeMoreMenu().release();
        QAction* search = commandEntry(self, Strings::navSearchTab(), CommandId::findShow, menu);
        // Puts Search on top of the More entries. value(0) gives null for an empty menu, and
        // insertAction with a null position appends, so Search comes first in that case too.
        menu->insertAction(menu->actions().value(0), search);
        QAction* entry = submenuEntry(Strings::toolbarMore(), menu, parent);
        QObject::connect(entry, &QObject::destroyed, menu, &QObject::deleteLater);
        return entry;
    }
    return nullptr;
}

void EditorChromeCommands::selectCategoryTab(EditorTab tab) { emit tabChosen(tab); }

// All inputs are measured before anything is written, so the fit is computed from one consistent
// state and not from a half-changed chrome. The tabs are measured for both label modes because the
// fit has yet to choose one.
void EditorChromeCommands::fitChromeToWidth()
{
    EditorToolbar* bar = m_chrome.toolbar();
    CategoryTabsView* tabs = bar->tabsView();
    DocumentStatusView* chip = bar->docStatusView();
    ChromeWidthInputs in;
    in.windowWidth = m_host->width();
    in.nameWidth = chip->nameLabel()->naturalWidth();
    in.historyWidth = bar->historyGroup()->sizeHint().width();
    in.actionsWidth = bar->actionsGroup()->sizeHint().width();
    // Counts the larger of the size hint and the minimum size: a hint 40 wide with a minimum of 60
    // counts as 60. The hint alone would reserve too little room.
    in.saveWidth = bar->saveButton()->sizeHint().expandedTo(bar->saveButton()->minimumSize()).width();
    in.tabsWithAllLabels = tabs->widthWithAllLabels();
    in.tabsWithSelectedLabel = tabs->widthWithSelectedLabel();
    in.toolStripWidth = m_chrome.toolStripWidth(m_zoomControls.displayButton());
    in.viewControlsWidth = m_zoomControls.zoomWidth();
    // Without a fit nothing is written, and the chrome keeps the arrangement it had.
    const std::optional<ChromeWidthFit> fit = ChromeWidthFit::compute(in);
    if (!fit)
        return;
    // Each write only on a change: this runs on every layout pass.
    tabs->setLabelMode(fit->labelMode);
    if (chip->nameMaxWidth() != fit->nameCap)
        chip->setNameMaxWidth(fit->nameCap);
    m_zoomControls.setZoomShown(fit->zoomControlsShown);
    m_chrome.setToolLabelsVisible(fit->toolLabelsShown);
    // Comes last, so that the bar lays its items out with the new label mode and name cap already
    // set.
    bar->layoutItems();
}

std::unique_ptr<QMenu> EditorChromeCommands::makeMoreMenu()
{
    // The menu may outlive this editor: its entries then do nothing.
    QPointer<EditorChromeCommands> self(this);
    return EditorMoreMenu::make([self](CommandId command) {
        if (self)
            self->runCommand(command);
    });
}

QMenu* EditorChromeCommands::showMoreMenu(QWidget* anchor)
{
    // Closes the earlier menu before its pointer is replaced, so that two are not open together.
    // The QPointer reads null once a closed menu has been deleted.
    if (m_moreMenu)
        m_moreMenu->close();
    QMenu* menu = makeMoreMenu().release();
    // After release() no smart pointer owns the menu, so closing it has to delete it. Callers must
    // not keep the returned raw pointer beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_moreMenu = menu;
    // Its top left corner 4 points under the button's left edge.
    QWidget* at = anchor ? anchor : m_host;
    // popup() returns at once, so the caller gets the menu while it is open. An anchor 28 high
    // puts the corner at y = 32 in its own coordinates; without an anchor the menu opens at the
    // host's top left.
    menu->popup(at->mapToGlobal(QPoint(0, anchor ? anchor->height() + 4 : 0)));
    return menu;
}

QMenu* EditorChromeCommands::moreMenu() const { return m_moreMenu; }

void EditorChromeCommands::toggleAnnotationList() { m_panels.toggleAnnotationList(); }

// The all-tools popover: every tool in sections, opened from the tile at the
// end of the tool row and from the Tools menu.
std::vector<AllToolsPopover::Section> EditorChromeCommands::allToolSections()
{
    QPointer<EditorChromeCommands> self(this);
    // The tool is copied into the entry and into its closure, so neither refers to the list it
    // came from.
    auto toolEntry = [self](const EditorTool& tool) {
        return AllToolsPopover::Entry{iconID(tool), tool.displayName(), tool, [self, tool] {
                                          if (self)
                                              emit self->toolChosen(tool);
                                      }};
    };
    // The order of insertion is the order of the sections: the two selection tools, one section
    // per tab, then pages.
    std::vector<AllToolsPopover::Section> sections;
    sections.push_back({Strings::toolSelect(),
                        QStringLiteral("select"),
                        {toolEntry(EditorTool(EditorTool::Kind::select)),
                         toolEntry(EditorTool(EditorTool::Kind::multiSelect))}});
    for (EditorTab tab : allEditorTabs) {
        AllToolsPopover::Section section{editorTabTitle(tab), editorTabIconID(tab), {}};
        // A tool listed under two tabs gets an entry in both sections; duplicates are not removed.
        for (const EditorTool& tool : editorTabTools(tab))
            section.entries.push_back(toolEntry(tool));
        sections.push_back(std::move(section));
    }
    // The page manager is not an EditorTool, so the entry's tool is empty and choosing it emits
    // pageManagerWanted instead of toolChosen.
    sections.push_back({Strings::navPagesTab(),
                        QStringLiteral("ui-pages"),
                        {{QStringLiteral("ui-pages"), Strings::toolbarPageManager(), std::nullopt, [self] {
                              if (self)
                                  emit self->pageManagerWanted();
                          }}}});
    return sections;
}

AllToolsPopover* EditorChromeCommands::showAllToolsPopover(QWidget* anchor)
{
    auto* content = new AllToolsPopover(allToolSections(), m_toolState ? m_toolState->currentTool() : EditorTool());
    auto* popover = new SolidPopover(content, m_host);
    // The popover owns the content from here, so deleting it on close deletes the content too, and
    // m_allToolsPopover then reads null.
    content->setParent(popover);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SolidPopover> weakPopover(popover);
    // The content asks for its own container to close. WA_DeleteOnClose deletes through
    // deleteLater, so the content still exists when this call returns to it.
    content->onDismissRequest = [weakPopover] {
        if (weakPopover)
            weakPopover->close();
    };
    popover->showRelativeTo(anchor ? anchor : static_cast<QWidget*>(m_chrome.toolStrip()));
    content->viewDidAppear();
    m_allToolsPopover = content;
    return content;
}

} // namespace davu
