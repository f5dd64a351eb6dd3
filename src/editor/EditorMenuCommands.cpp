// The handlers behind the editor's menu commands, one slot per command of
// the table; each checks its own preconditions when run.
#include "editor/EditorMenuCommands.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorFreeTextController.h"

#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorViewController.h"
#include "editor/EditorZoomControls.h"
#include "design/EditorToolStripView.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/FileManagerReveal.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <array>
#include <functional>

namespace davu {

namespace {
// The focused text field's own undo, when one has the focus.
struct TextUndo {
    QPointer<QWidget> widget;
    bool canUndo() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line->isUndoAvailable();
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            return text->document()->isUndoAvailable();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            return plain->document()->isUndoAvailable();
        return false;
    }
    bool canRedo() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line->isRedoAvailable();
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            return text->document()->isRedoAvailable();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            return plain->document()->isRedoAvailable();
        return false;
    }
    void undo() const
    {
        if (!canUndo())
            return;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->undo();
        else if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->undo();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->undo();
    }
    void redo() const
    {
        if (!canRedo())
            return;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->redo();
        else if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->redo();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->redo();
    }
};

std::optional<TextUndo> focusedTextUndo(const EditorViewController& e)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != e.window())
        return std::nullopt;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return TextUndo{focus};
    return std::nullopt;
}

QString undoTitle(const QString& verb, const QString& actionName)
{
    return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}

bool canReorder(EditorViewController& e, bool toFront)
{
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : e.edits().selectedAnnotations())
        ids.push_back(a.id());
    return !ids.empty() && e.store().zOrderedAnnotations(ids, toFront).has_value();
}

int navigatorTab(EditorViewController& e)
{
    return e.pages().navigatorSearch.currentTab ? e.pages().navigatorSearch.currentTab() : 0;
}

void showNavigator(EditorViewController& e, int tab)
{
    if (!e.panels()->navigatorVisible())
        e.panels()->setNavigatorVisible(true);
    if (e.pages().navigatorSearch.showNavigator)
        e.pages().navigatorSearch.showNavigator(tab);
}

void performFind(EditorViewController& e, FindPanelAction action)
{
    const NavigatorSearchHooks& hooks = e.pages().navigatorSearch;
    switch (action) {
    case FindPanelAction::next:
    case FindPanelAction::previous:
        if (hooks.stepSearchResult)
            hooks.stepSearchResult(action == FindPanelAction::next ? +1 : -1);
        return;
    case FindPanelAction::setFindString: {
        const auto text = e.reading().selectedPageText();
        if (!text)
            return;
        showNavigator(e, 2);
        if (hooks.setSearchText)
            hooks.setSearchText(*text);
        return;
    }
    case FindPanelAction::showFindPanel: break;
    }
    showNavigator(e, 2);
}

bool canPerformFind(EditorViewController& e, FindPanelAction action)
{
    const NavigatorSearchHooks& hooks = e.pages().navigatorSearch;
    switch (action) {
    case FindPanelAction::next:
    case FindPanelAction::previous: return hooks.hasSearchText && hooks.hasSearchText();
    case FindPanelAction::setFindString: return e.reading().selectedPageText().has_value();
    case FindPanelAction::showFindPanel: break;
    }
    return !e.document().isNull();
}

void revealInFileManager(const QString& path) { FileManagerReveal::showInFolder({path}); }

using Check = std::function<bool(EditorViewController&, MenuCommand&)>;
using Run = std::function<void(EditorViewController&, const MenuCommand&)>;
struct MenuHandler {
    Check check;
    Run run;
};
// The editor's answer to each command, indexed by CommandId; application and
// window commands have none here.
using MenuHandlers = std::array<MenuHandler, commandCount>;

MenuHandler& slot(MenuHandlers& handlers, CommandId id) { return handlers[size_t(id)]; }

bool hasDocument(EditorViewController& e, MenuCommand&) { return !e.document().isNull(); }

// A command that only needs a document and calls one editor function.
void addSimple(MenuHandlers& handlers, CommandId id, void (*run)(EditorViewController&))
{
    slot(handlers, id) = {hasDocument, [run](EditorViewController& e, const MenuCommand&) { run(e); }};
}

void addFileHandlers(MenuHandlers& h)
{
    addSimple(h, CommandId::saveDocument, [](EditorViewController& e) { e.saveController().saveCommandAfterLoad(); });
    addSimple(h, CommandId::printDocument, [](EditorViewController& e) { e.saveController().printAfterLoad(); });
    addSimple(h, CommandId::pageSetup, [](EditorViewController& e) { e.saveController().runPageSetup(e.window()); });
    addSimple(h, CommandId::share, [](EditorViewController& e) { e.shareExport().shareDocument(); });
    addSimple(h, CommandId::saveAsCopy, [](EditorViewController& e) { e.shareExport().saveCopy(); });
    addSimple(h, CommandId::exportFlattened, [](EditorViewController& e) { e.shareExport().exportFlattened(); });
    addSimple(h, CommandId::reduceSize, [](EditorViewController& e) { e.shareExport().showReduceFileSizeSheet(); });
    addSimple(h, CommandId::password, [](EditorViewController& e) { e.security().passwordCommand(); });
    slot(h, CommandId::revealInFileManager) = {
        [](EditorViewController& e, MenuCommand&) { return !e.pdfFileURL().isEmpty(); },
        [](EditorViewController& e, const MenuCommand&) { revealInFileManager(e.pdfFileURL()); }};
}

void addUndoHandlers(MenuHandlers& h)
{
    slot(h, CommandId::undo) = {
        [](EditorViewController& e, MenuCommand& c) {
            if (auto text = focusedTextUndo(e)) {
                c.title = Strings::toolbarUndo();
                return text->canUndo();
            }
            c.title = undoTitle(Strings::toolbarUndo(), e.store().undoManager().undoActionName());
            return e.store().undoManager().canUndo() && !e.activation().undoBlockedByGesture();
        },
        [](EditorViewController& e, const MenuCommand&) {
            if (auto text = focusedTextUndo(e))
                text->undo();
            else
                e.activation().undo();
        }};
    slot(h, CommandId::redo) = {
        [](EditorViewController& e, MenuCommand& c) {
            if (auto text = focusedTextUndo(e)) {
                c.title = Strings::toolbarRedo();
                return text->canRedo();
            }
            c.title = undoTitle(Strings::toolbarRedo(), e.store().undoManager().redoActionName());
            return e.store().undoManager().canRedo() && !e.activation().undoBlockedByGesture();
        },
        [](EditorViewController& e, const MenuCommand&) {
            if (auto text = focusedTextUndo(e))
                text->redo();
            else
                e.activation().redo();
        }};
}

void addClipboardHandlers(MenuHandlers& h)
{
    auto unlockedSelection = [](EditorViewController& e, MenuCommand&) { return e.edits().hasUnlockedSelection(); };
    slot(h, CommandId::copy) = {
        [](EditorViewController& e, MenuCommand&) {
            return !e.edits().selectedAnnotations().empty() || e.reading().selectedPageText().has_value();
        },
        [](EditorViewController& e, const MenuCommand&) { e.reading().copySelection(); }};
    slot(h, CommandId::cut) = {unlockedSelection, [](EditorViewController& e, const MenuCommand&) { e.edits().cutSelection(); }};
    slot(h, CommandId::deleteSelection) = {unlockedSelection, [](EditorViewController& e, const MenuCommand&) {
                                               e.edits().deleteAnnotations(e.edits().selectedAnnotations(), Strings::commonDelete());
                                           }};
    slot(h, CommandId::paste) = {
        [](EditorViewController& e, MenuCommand&) { return !e.document().isNull() && e.edits().clipboardHasAnnotations(); },
        [](EditorViewController& e, const MenuCommand&) { e.edits().pasteAnnotations(); }};
    slot(h, CommandId::duplicateSelection) = {
        [](EditorViewController& e, MenuCommand&) {
            return !e.edits().selectedAnnotations().empty() && e.edits().currentSelectionContext().canDuplicate;
        },
        [](EditorViewController& e, const MenuCommand&) { e.edits().duplicateSelectedAnnotations(); }};
    slot(h, CommandId::selectAll) = {
        [](EditorViewController& e, MenuCommand&) {
            const auto current = e.pageView()->currentPage();
            return !e.document().isNull() && current && !e.store().annotationsOnPage(*current).empty();
        },
        [](EditorViewController& e, const MenuCommand&) { e.edits().selectAllOnPage(); }};
    slot(h, CommandId::copyAnnotationStyle) = {
        [](EditorViewController& e, MenuCommand&) {
            const auto& id = e.store().selectedAnnotationID();
            return e.store().multiSelectedIDs().isEmpty() && id && e.store().annotationWithID(*id);
        },
        [](EditorViewController& e, const MenuCommand&) { e.edits().copyAnnotationStyle(); }};
    slot(h, CommandId::pasteAnnotationStyle) = {
        [](EditorViewController& e, MenuCommand&) {
            return AnnotationClipboard::shared().hasStyleClip() && e.edits().hasUnlockedSelection();
        },
        [](EditorViewController& e, const MenuCommand&) { e.edits().pasteAnnotationStyle(); }};
}

void addArrangeHandlers(MenuHandlers& h)
{
    for (CommandId id : {CommandId::alignLeft, CommandId::alignCenterH, CommandId::alignRight, CommandId::alignTop,
                         CommandId::alignCenterV, CommandId::alignBottom}) {
        slot(h, id) = {[](EditorViewController& e, MenuCommand&) {
                           return !e.store().multiSelectedIDs().isEmpty() && e.edits().currentSelectionContext().canAlign;
                       },
                       [id](EditorViewController& e, const MenuCommand&) {
                           if (auto alignment = GroupTransform::alignFromRawValue(CommandTable::traits(id).tag))
                               e.edits().alignSelection(*alignment);
                       }};
    }
    auto canDistribute = [](EditorViewController& e, MenuCommand&) {
        const auto list = e.store().multiSelectedAnnotations();
        return std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); }) >= 3;
    };
    slot(h, CommandId::distributeHorizontally) = {
        canDistribute, [](EditorViewController& e, const MenuCommand&) { e.edits().distributeSelection(true); }};
    slot(h, CommandId::distributeVertically) = {
        canDistribute, [](EditorViewController& e, const MenuCommand&) { e.edits().distributeSelection(false); }};
    slot(h, CommandId::bringToFront) = {[](EditorViewController& e, MenuCommand&) { return canReorder(e, true); },
                                        [](EditorViewController& e, const MenuCommand&) { e.edits().reorderSelection(true); }};
    slot(h, CommandId::sendToBack) = {[](EditorViewController& e, MenuCommand&) { return canReorder(e, false); },
                                      [](EditorViewController& e, const MenuCommand&) { e.edits().reorderSelection(false); }};
    slot(h, CommandId::toggleLock) = {
        [](EditorViewController& e, MenuCommand& c) {
            const auto list = e.edits().selectedAnnotations();
            const bool allLocked = !list.empty()
                && std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
            c.title = allLocked ? Strings::selectionUnlock() : Strings::selectionLock();
            return !list.empty();
        },
        [](EditorViewController& e, const MenuCommand&) { e.edits().toggleSelectionLock(); }};
    slot(h, CommandId::saveAnnotationAsImage) = {
        [](EditorViewController& e, MenuCommand&) { return !e.edits().selectedAnnotations().empty(); },
        [](EditorViewController& e, const MenuCommand&) { e.selectionImage().saveSelectionAsImage(); }};
}

void addFindHandlers(MenuHandlers& h)
{
    const std::pair<CommandId, FindPanelAction> finds[] = {
        {CommandId::findShow, FindPanelAction::showFindPanel},
        {CommandId::findNext, FindPanelAction::next},
        {CommandId::findPrevious, FindPanelAction::previous},
        {CommandId::findUseSelection, FindPanelAction::setFindString},
    };
    for (const auto& [id, action] : finds) {
        slot(h, id) = {[action](EditorViewController& e, MenuCommand&) { return canPerformFind(e, action); },
                        [action](EditorViewController& e, const MenuCommand&) { performFind(e, action); }};
    }
}

CommandId scrollCommand(EditorDisplayDirection direction)
{
    switch (direction) {
    case EditorDisplayDirection::horizontal: return CommandId::scrollHorizontal;
    case EditorDisplayDirection::book: return CommandId::scrollBook;
    case EditorDisplayDirection::vertical: break;
    }
    return CommandId::scrollVertical;
}

CommandId themeCommand(EditorPageTheme theme)
{
    switch (theme) {
    case EditorPageTheme::sepia: return CommandId::themeSepia;
    case EditorPageTheme::dark: return CommandId::themeBlack;
    case EditorPageTheme::light: break;
    }
    return CommandId::themeWhite;
}

void addZoomAndDisplayHandlers(MenuHandlers& h)
{
    // The items go grey at the limits, as the zoom buttons do; without a
    // fit-width scale (no page) both are off.
    slot(h, CommandId::zoomIn) = {
        [](EditorViewController& e, MenuCommand&) {
            return e.display()->fitWidthScale()
                && e.display()->displayedZoomPercent() < EditorDisplayController::maximumPercent;
        },
        [](EditorViewController& e, const MenuCommand&) { e.display()->stepZoom(+1); }};
    slot(h, CommandId::zoomOut) = {
        [](EditorViewController& e, MenuCommand&) {
            return e.display()->fitWidthScale()
                && e.display()->displayedZoomPercent() > EditorDisplayController::minimumPercent;
        },
        [](EditorViewController& e, const MenuCommand&) { e.display()->stepZoom(-1); }};
    for (EditorFit fit : {EditorFit::width, EditorFit::page}) {
        slot(h, fit == EditorFit::width ? CommandId::fitWidth : CommandId::fitPage) = {
            [fit](EditorViewController& e, MenuCommand& c) {
                c.checked = e.display()->fitActive() == fit;
                return !e.document().isNull();
            },
            [fit](EditorViewController& e, const MenuCommand&) {
                e.display()->applyFit(fit);
                e.zoomControls()->refresh();
            }};
    }
    // Direction and background are the window's display settings: they can
    // be chosen before a document is there.
    for (EditorDisplayDirection direction :
         {EditorDisplayDirection::vertical, EditorDisplayDirection::horizontal, EditorDisplayDirection::book}) {
        const CommandId id = scrollCommand(direction);
        slot(h, id) = {[direction](EditorViewController& e, MenuCommand& c) {
                           c.checked = e.display()->viewDirection() == direction;
                           return true;
                       },
                       [direction](EditorViewController& e, const MenuCommand&) {
                           e.display()->applyDisplayDirection(direction, true);
                       }};
    }
    for (EditorPageTheme theme : {EditorPageTheme::light, EditorPageTheme::sepia, EditorPageTheme::dark}) {
        slot(h, themeCommand(theme)) = {[theme](EditorViewController& e, MenuCommand& c) {
                                            c.checked = e.display()->pageTheme() == theme;
                                            return true;
                                        },
                                        [theme](EditorViewController& e, const MenuCommand&) {
                                            e.display()->applyPageTheme(theme, true);
                                        }};
    }
    addSimple(h, CommandId::displayOptions, [](EditorViewController& e) { e.zoomControls()->showDisplayOptions(); });
}

void addPanelHandlers(MenuHandlers& h)
{
    slot(h, CommandId::showThumbnails) = {
        [](EditorViewController& e, MenuCommand& c) {
            const int tab = navigatorTab(e);
            c.checked = e.panels()->navigatorVisible() && tab != 1 && tab != 2;
            return true;
        },
        [](EditorViewController& e, const MenuCommand&) { showNavigator(e, 0); }};
    slot(h, CommandId::showOutline) = {
        [](EditorViewController& e, MenuCommand& c) {
            c.checked = e.panels()->navigatorVisible() && navigatorTab(e) == 1;
            return true;
        },
        [](EditorViewController& e, const MenuCommand&) { showNavigator(e, 1); }};
    slot(h, CommandId::toggleInspector) = {
        [](EditorViewController& e, MenuCommand& c) {
            c.title = e.panels()->inspectorVisible() ? Strings::menuHideInspector() : Strings::menuShowInspector();
            return true;
        },
        [](EditorViewController& e, const MenuCommand&) { e.chromeCommands().toggleInspector(); }};
    slot(h, CommandId::toggleSidebar) = {
        [](EditorViewController& e, MenuCommand& c) {
            c.title = e.panels()->navigatorVisible() ? Strings::menuHideSidebar() : Strings::menuShowSidebar();
            return true;
        },
        [](EditorViewController& e, const MenuCommand&) { e.chromeCommands().toggleNavigator(); }};
    slot(h, CommandId::annotationList) = {
        [](EditorViewController& e, MenuCommand& c) {
            c.checked = e.panels()->inspectorVisible() && e.panels()->annotationListVisible();
            return !e.document().isNull();
        },
        [](EditorViewController& e, const MenuCommand&) { e.chromeCommands().toggleAnnotationList(); }};
}

// A Go command: enabled as the page view's navigator says, run on it.
void addPageMove(MenuHandlers& h, CommandId id, bool (PageNavigator::*can)() const, void (PageNavigator::*go)())
{
    slot(h, id) = {[can](EditorViewController& e, MenuCommand&) { return (e.pageView()->navigator().*can)(); },
                   [go](EditorViewController& e, const MenuCommand&) { (e.pageView()->navigator().*go)(); }};
}

void addGoHandlers(MenuHandlers& h)
{
    addPageMove(h, CommandId::goBack, &PageNavigator::canGoBack, &PageNavigator::goBack);
    addPageMove(h, CommandId::goForward, &PageNavigator::canGoForward, &PageNavigator::goForward);
    addPageMove(h, CommandId::previousPage, &PageNavigator::canGoToPreviousPage, &PageNavigator::goToPreviousPage);
    addPageMove(h, CommandId::nextPage, &PageNavigator::canGoToNextPage, &PageNavigator::goToNextPage);
    // First and Last go as far as Previous and Next: on the first or last
    // spread there is nowhere to go.
    addPageMove(h, CommandId::firstPage, &PageNavigator::canGoToPreviousPage, &PageNavigator::goToFirstPage);
    addPageMove(h, CommandId::lastPage, &PageNavigator::canGoToNextPage, &PageNavigator::goToLastPage);
    addSimple(h, CommandId::goToPage, [](EditorViewController& e) { e.pages().showGoToPageSheet(); });
}

void addToolHandlers(MenuHandlers& h)
{
    // A tool item shows its check while its tool is current; a tool that only
    // runs a command is never current in that sense.
    slot(h, CommandId::selectTool) = {[](EditorViewController& e, MenuCommand& c) {
                                          if (!c.toolBox)
                                              return false;
                                          c.checked = !isOneShotTool(c.toolBox->tool)
                                              && c.toolBox->tool == e.activation().currentTool();
                                          return !e.document().isNull();
                                      },
                                      [](EditorViewController& e, const MenuCommand& c) {
                                          if (!c.toolBox)
                                              return;
                                          if (c.toolBox->tab && *c.toolBox->tab != e.activation().currentTab())
                                              e.activation().chooseTab(*c.toolBox->tab);
                                          e.activation().selectTool(c.toolBox->tool);
                                      }};
    addSimple(h, CommandId::pageManager, [](EditorViewController& e) { e.pages().openPageManager(); });
    addSimple(h, CommandId::allTools, [](EditorViewController& e) {
        QWidget* tile = e.chrome()->allToolsTile();
        e.chromeCommands().showAllToolsPopover(tile ? tile : e.chrome()->toolStrip());
    });
    // As the tool row would: the password tool runs its command.
    addSimple(h, CommandId::protectDocument,
              [](EditorViewController& e) { e.activation().selectTool(EditorTool(EditorTool::Kind::password)); });
}

const MenuHandlers& menuHandlers()
{
    static const MenuHandlers handlers = [] {
        MenuHandlers h;
        addFileHandlers(h);
        addUndoHandlers(h);
        addClipboardHandlers(h);
        addArrangeHandlers(h);
        addFindHandlers(h);
        addZoomAndDisplayHandlers(h);
        addPanelHandlers(h);
        addGoHandlers(h);
        addToolHandlers(h);
        return h;
    }();
    return handlers;
}

const MenuHandler* handlerFor(CommandId id)
{
    const MenuHandler& handler = menuHandlers()[size_t(id)];
    return handler.run ? &handler : nullptr;
}

bool perform(EditorViewController& e, const MenuCommand& command)
{
    const MenuHandler* handler = handlerFor(command.id);
    if (!handler)
        return false;
    if (CommandTable::traits(command.id).textBox == TextBoxFirst::store)
        e.freeText().finishFreeTextEditor();
    handler->run(e, command);
    return true;
}
} // namespace

EditorMenuCommands::EditorMenuCommands(EditorViewController& editor) : m_editor(editor) {}

bool EditorMenuCommands::answersCommand(CommandId id) { return handlerFor(id) != nullptr; }

bool EditorMenuCommands::validateMenuCommand(MenuCommand& command)
{
    const MenuHandler* handler = handlerFor(command.id);
    return handler && handler->check(m_editor, command);
}

bool EditorMenuCommands::performMenuCommand(const MenuCommand& command) { return perform(m_editor, command); }

// A command no menu names (Protect) runs too.
bool EditorMenuCommands::runCommand(CommandId id) { return perform(m_editor, MenuCommand::of(id)); }

} // namespace davu
