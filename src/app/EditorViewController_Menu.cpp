#include "app/EditorViewController.h"

#include "app/EditorSidePanels.h"
#include "pages/NavigatorPanel.h"
#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"

#include <QHash>

#include <functional>

namespace davu {

namespace {
using Check = std::function<bool(EditorViewController&, MenuCommand&)>;
using Run = std::function<void(EditorViewController&, const MenuCommand&)>;
struct MenuHandler {
    Check check;
    Run run;
};

const QHash<QString, MenuHandler>& menuHandlers()
{
    auto always = [](EditorViewController& e, MenuCommand&) { return !e.document().isNull(); };
    auto page = [](EditorViewController& e) { return e.pageView(); };
    static const QHash<QString, MenuHandler> handlers{
        {QStringLiteral("menuZoomIn:"), {always, [](EditorViewController& e, const MenuCommand&) { e.menuZoomIn(); }}},
        {QStringLiteral("menuZoomOut:"), {always, [](EditorViewController& e, const MenuCommand&) { e.menuZoomOut(); }}},
        {QStringLiteral("menuFitWidth:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::width);
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuFitPage:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::page);
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuScrollDirection:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.checked = int(e.display()->viewDirection()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              if (auto d = editorDisplayEnumFromRaw<EditorDisplayDirection>(c.tag))
                  e.display()->applyDisplayDirection(*d, true);
          }}},
        {QStringLiteral("menuPageTheme:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.checked = int(e.display()->pageTheme()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              if (auto t = editorDisplayEnumFromRaw<EditorPageTheme>(c.tag))
                  e.display()->applyPageTheme(*t, true);
          }}},
        {QStringLiteral("saveDocument:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.saveCommand(); }}},
        {QStringLiteral("printDocument:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.printDocument(); }}},
        {QStringLiteral("undo:"),
         {[](EditorViewController& e, MenuCommand&) {
              return e.store().undoManager().canUndo() && !e.undoBlockedByGesture();
          },
          [](EditorViewController& e, const MenuCommand&) { e.undo(); }}},
        {QStringLiteral("redo:"),
         {[](EditorViewController& e, MenuCommand&) {
              return e.store().undoManager().canRedo() && !e.undoBlockedByGesture();
          },
          [](EditorViewController& e, const MenuCommand&) { e.redo(); }}},
        // Page text only: selected annotations are copied by their own command.
        {QStringLiteral("copy:"),
         {[](EditorViewController& e, MenuCommand&) {
              return e.selectedPageText().has_value() && !e.store().selectedAnnotationID()
                  && e.store().multiSelectedIDs().isEmpty();
          },
          [](EditorViewController& e, const MenuCommand&) { e.copySelection(); }}},
        {QStringLiteral("menuSelectTool:"),
         {always,
          [](EditorViewController& e, const MenuCommand& c) {
              if (!c.toolBox)
                  return;
              if (c.toolBox->tab && *c.toolBox->tab != e.currentTab())
                  e.chooseTab(*c.toolBox->tab);
              e.selectTool(c.toolBox->tool);
          }}},
        {QStringLiteral("menuPages:"), {always, [](EditorViewController& e, const MenuCommand&) { e.openPageManager(); }}},
        // Find (1), Find Next (2), Find Previous (3) work in the navigator's search.
        {QStringLiteral("performFindPanelAction:"),
         {[](EditorViewController& e, MenuCommand& c) {
              if (e.document().isNull())
                  return false;
              return c.tag == 1 || ((c.tag == 2 || c.tag == 3) && e.navigator()->hasSearchText());
          },
          [](EditorViewController& e, const MenuCommand& c) {
              if (c.tag == 1) {
                  e.panels()->setNavigatorVisible(true);
                  e.navigator()->selectTab(NavigatorPanel::searchTab);
              } else if (c.tag == 2 || c.tag == 3) {
                  e.navigator()->stepSearchResult(c.tag == 2 ? +1 : -1);
              }
          }}},
        {QStringLiteral("toggleInspector:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.panels()->setInspectorVisible(!e.panels()->inspectorVisible(), true);
          }}},
        {QStringLiteral("toggleSidebar:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.panels()->setNavigatorVisible(!e.panels()->navigatorVisible());
          }}},
        {QStringLiteral("menuDisplayOptions:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.showDisplayOptions(); }}},
        {QStringLiteral("menuGoBack:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoBack(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goBack(); }}},
        {QStringLiteral("menuGoForward:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoForward(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goForward(); }}},
        {QStringLiteral("menuPreviousPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToPreviousPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToPreviousPage(); }}},
        {QStringLiteral("menuNextPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToNextPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToNextPage(); }}},
        {QStringLiteral("menuFirstPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToFirstPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToFirstPage(); }}},
        {QStringLiteral("menuLastPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToLastPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToLastPage(); }}},
    };
    return handlers;
}
} // namespace

bool EditorViewController::validateMenuCommand(MenuCommand& command)
{
    const auto it = menuHandlers().constFind(command.action);
    return it != menuHandlers().constEnd() && it->check(*this, command);
}

bool EditorViewController::performMenuCommand(const MenuCommand& command)
{
    const auto it = menuHandlers().constFind(command.action);
    if (it == menuHandlers().constEnd())
        return false;
    it->run(*this, command);
    return true;
}

} // namespace davu
