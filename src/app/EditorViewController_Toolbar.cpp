// The title-bar row: its buttons' actions, the labels and overflow-menu forms
// of its items, and the fit of the chrome to the window's width.
#include "app/EditorViewController.h"
#include "app/EditorZoomControls.h"
#include "app/EditorShareExportController.h"

#include "app/ChromeWidthFit.h"
#include "app/EditorChrome.h"
#include "app/EditorSidePanels.h"
#include "app/EditorToolbar.h"
#include "app/MainMenu.h"
#include "design/CategoryTabsView.h"
#include "design/ChromeIconButton.h"
#include "design/ChromeSaveButton.h"
#include "design/ClosureMenuItem.h"
#include "design/DocumentStatusView.h"
#include "design/WidgetText.h"
#include "strings/Strings.h"

#include <QMenu>
#include <QPointer>

namespace davu {

namespace {
// A leaf entry of a menu form that runs a command of the table while the
// editor lives; the title is the title bar's own.
QAction* commandEntry(QPointer<EditorViewController> editor, const QString& title, CommandId id, QObject* parent)
{
    auto* item = new ClosureMenuItem(title, [editor, id] {
        if (editor)
            editor->runCommand(id);
    }, parent);
    MainMenu::markCommandItem(item, id);
    return item;
}

// A leaf entry of a menu form: runs its command while the editor lives.
QAction* formEntry(QPointer<EditorViewController> editor, const QString& title,
                   void (*command)(EditorViewController&), QObject* parent)
{
    return new ClosureMenuItem(title, [editor, command] {
        if (editor)
            command(*editor);
    }, parent);
}

QAction* submenuEntry(const QString& title, QMenu* submenu, QObject* parent)
{
    auto* entry = new QAction(mnemonicSafe(title), parent);
    entry->setMenu(submenu);
    return entry;
}
} // namespace

void EditorViewController::wireToolbar()
{
    QPointer<EditorViewController> self(this);
    EditorToolbar* bar = m_chrome->toolbar();
    bar->onToggleNavigator = [self] {
        if (self)
            self->runCommand(CommandId::toggleSidebar);
    };
    bar->onToggleInspector = [self] {
        if (self)
            self->runCommand(CommandId::toggleInspector);
    };
    bar->onSearch = [self] {
        if (self)
            self->showSearch();
    };
    bar->onShare = [self] {
        if (self)
            self->runCommand(CommandId::share);
    };
    // The share menu opens under the title bar's share button.
    m_shareExport->shareAnchorButton = bar->shareAnchorButton();
    bar->onMore = [self](ChromeIconButton* anchor) {
        if (self)
            self->showMoreMenu(anchor);
    };
    bar->menuFormItem = [self](const QString& identifier, QObject* parent) -> QAction* {
        return self ? self->toolbarMenuFormItem(identifier, parent) : nullptr;
    };
    // Icon-only row: the items' labels name them for assistive tools (the
    // chip's label is the document's name, which changes; its tooltip has it).
    for (const auto& [identifier, view] : bar->titleBarItemViews()) {
        if (identifier != EditorToolbar::documentItem && view->accessibleName().isEmpty())
            view->setAccessibleName(toolbarItemLabel(identifier));
    }
    m_chrome->onToolRowRebuilt = [self] {
        if (self)
            self->fitChromeToWidth();
    };
    m_chrome->onDocumentNameChanged = [self] {
        if (self)
            self->fitChromeToWidth();
    };
    m_chrome->onShowAllTools = [self](QWidget* anchor) {
        if (self)
            self->showAllToolsPopover(anchor);
    };
}

void EditorViewController::toggleNavigator() { m_panels->setNavigatorVisible(!m_panels->navigatorVisible()); }

void EditorViewController::toggleInspector() { m_panels->setInspectorVisible(!m_panels->inspectorVisible(), true); }

void EditorViewController::showSearch()
{
    // The Find command's own path: the navigator on its search tab.
    runCommand(CommandId::findShow);
}

QString EditorViewController::toolbarItemLabel(const QString& identifier) const
{
    if (identifier == EditorToolbar::sidebarItem)
        return Strings::toolbarToggleSidebar();
    if (identifier == EditorToolbar::documentItem)
        return m_chrome->docStatusView()->nameLabel()->text();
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

QAction* EditorViewController::toolbarMenuFormItem(const QString& identifier, QObject* parent)
{
    QPointer<EditorViewController> self(this);
    if (identifier == EditorToolbar::sidebarItem)
        return commandEntry(self, Strings::toolbarToggleSidebar(), CommandId::toggleSidebar, parent);
    if (identifier == EditorToolbar::inspectorItem)
        return commandEntry(self, Strings::toolbarToggleInspector(), CommandId::toggleInspector, parent);
    if (identifier == EditorToolbar::saveItem)
        return commandEntry(self, Strings::commonSave(), CommandId::saveDocument, parent);
    if (identifier == EditorToolbar::historyItem) {
        auto* menu = new QMenu;
        // Always enabled: undo and redo do nothing when there is nothing to do.
        // They are the history buttons' own, which leave a text field's undo
        // to the field, unlike the Edit menu's items.
        menu->addAction(formEntry(self, Strings::toolbarUndo(), [](EditorViewController& e) { e.undo(); }, menu));
        menu->addAction(formEntry(self, Strings::toolbarRedo(), [](EditorViewController& e) { e.redo(); }, menu));
        QAction* entry = submenuEntry(Strings::toolbarUndo(), menu, parent);
        QObject::connect(entry, &QObject::destroyed, menu, &QObject::deleteLater);
        return entry;
    }
    if (identifier == EditorToolbar::tabsItem) {
        auto* menu = new QMenu;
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
        QMenu* menu = makeMoreMenu().release();
        QAction* search = commandEntry(self, Strings::navSearchTab(), CommandId::findShow, menu);
        menu->insertAction(menu->actions().value(0), search);
        QAction* entry = submenuEntry(Strings::toolbarMore(), menu, parent);
        QObject::connect(entry, &QObject::destroyed, menu, &QObject::deleteLater);
        return entry;
    }
    return nullptr;
}

void EditorViewController::selectCategoryTab(EditorTab tab) { chooseTab(tab); }

void EditorViewController::fitChromeToWidth()
{
    EditorToolbar* bar = m_chrome->toolbar();
    CategoryTabsView* tabs = bar->tabsView();
    DocumentStatusView* chip = bar->docStatusView();
    ChromeWidthInputs in;
    in.windowWidth = width();
    in.nameWidth = chip->nameLabel()->naturalWidth();
    in.historyWidth = bar->historyGroup()->sizeHint().width();
    in.actionsWidth = bar->actionsGroup()->sizeHint().width();
    in.saveWidth = bar->saveButton()->sizeHint().expandedTo(bar->saveButton()->minimumSize()).width();
    in.tabsWithAllLabels = tabs->widthWithAllLabels();
    in.tabsWithSelectedLabel = tabs->widthWithSelectedLabel();
    in.toolStripWidth = m_chrome->toolStripWidth(m_zoomControls->displayButton());
    in.viewControlsWidth = m_zoomControls->zoomWidth();
    const std::optional<ChromeWidthFit> fit = ChromeWidthFit::compute(in);
    if (!fit)
        return;
    // Each write only on a change: this runs on every layout pass.
    tabs->setLabelMode(fit->labelMode);
    if (chip->nameMaxWidth() != fit->nameCap)
        chip->setNameMaxWidth(fit->nameCap);
    m_zoomControls->setZoomShown(fit->zoomControlsShown);
    m_chrome->setToolLabelsVisible(fit->toolLabelsShown);
    bar->layoutItems();
}

} // namespace davu
