// The handlers behind the editor's menu commands, one slot per command of
// the table; each checks its own preconditions when run.
#include "editor/EditorMenuCommands.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorFreeTextController.h"

#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorSecurityController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorServices.h"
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
    // Guarded, so if the field is deleted the casts below yield null and both questions are
    // answered with no.
    QPointer<QWidget> widget;
    // The three field classes are not derived from one another, so each needs its own cast. A line
    // edit keeps its undo state itself, while the two text edits keep it in their document.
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
        // Asked again here, since the field may have changed or gone since the menu item was
        // validated.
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

// Decides whether undo and redo belong to a text field or to the annotations. Both the checks and
// the runs go through it, so the title and the action follow the same rule.
std::optional<TextUndo> focusedTextUndo(const EditorServices& e)
{
    QWidget* focus = QApplication::focusWidget();
    // The focus widget is that of the whole application. A field in another window, such as a
    // separate dialog, must not take over this editor's undo.
    if (!focus || focus->window() != e.host->window())
        return std::nullopt;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return TextUndo{focus};
    // Focus on some other kind of widget leaves undo to the annotations.
    return std::nullopt;
}

// With the verb "Undo", an action called "Move" gives "Undo Move", and an empty name gives plain
// "Undo" without a trailing space.
QString undoTitle(const QString& verb, const QString& actionName)
{
    return actionName.isEmpty() ? verb : verb + QLatin1Char(' ') + actionName;
}

bool canReorder(const EditorServices& e, bool toFront)
{
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : e.edits->selectedAnnotations())
        ids.push_back(a.id());
    // With nothing selected the store is not asked. Otherwise the item is enabled when the store
    // can give a new order for these ids, and grey when it gives none.
    return !ids.empty() && e.store().zOrderedAnnotations(ids, toFront).has_value();
}

// Before a navigator exists this answers 0, the tab that the thumbnails command selects.
int navigatorTab(const EditorServices& e)
{
    const EditorNavigatorViewController* navigator = e.pages->navigator();
    return navigator ? navigator->currentTab() : 0;
}

void showNavigator(const EditorServices& e, int tab)
{
    if (!e.panels->navigatorVisible())
        e.panels->setNavigatorVisible(true);
    // The navigator is looked up after the panel has been made visible, so one that comes into
    // being with the panel is found too.
    if (EditorNavigatorViewController* navigator = e.pages->navigator())
        navigator->selectTab(tab);
}

// Next and previous step through the results of the current search and do not open the panel. The
// other two actions bring up tab 2, which holds the search.
void performFind(const EditorServices& e, FindPanelAction action)
{
    // Without a navigator yet, Find only shows the sidebar.
    EditorNavigatorViewController* navigator = e.pages->navigator();
    switch (action) {
    case FindPanelAction::next:
    case FindPanelAction::previous:
        if (navigator)
            navigator->stepSearchResult(action == FindPanelAction::next ? +1 : -1);
        return;
    case FindPanelAction::setFindString: {
        const auto text = e.reading->selectedPageText();
        // Without selected text nothing happens, and the sidebar is not opened either.
        if (!text)
            return;
        showNavigator(e, 2);
        if (navigator)
            navigator->setSearchText(*text);
        return;
    }
    // Leaves the switch for the call at the end, which opens the search tab without touching its
    // text.
    case FindPanelAction::showFindPanel: break;
    }
    showNavigator(e, 2);
}

// Mirrors performFind: stepping needs a navigator with search text, using the selection needs
// selected page text, and showing the panel needs a document. An action added to one function
// needs a case in the other.
bool canPerformFind(const EditorServices& e, FindPanelAction action)
{
    const EditorNavigatorViewController* navigator = e.pages->navigator();
    switch (action) {
    case FindPanelAction::next:
    case FindPanelAction::previous: return navigator && navigator->hasSearchText();
    case FindPanelAction::setFindString: return e.reading->selectedPageText().has_value();
    case FindPanelAction::showFindPanel: break;
    }
    return !e.document().isNull();
}

void revealInFileManager(const QString& path) { FileManagerReveal::showInFolder({path}); }

using Check = std::function<bool(const EditorServices&, MenuCommand&)>;
using Run = std::function<void(const EditorServices&, const MenuCommand&)>;
// The check decides whether the item is enabled and may also write the command's title and check
// mark, which is why it takes the command by plain reference. The run gets it as const. Set both
// together: handlerFor looks at run alone, and calling an empty check would throw.
struct MenuHandler {
    Check check;
    Run run;
};
// The editor's answer to each command, indexed by CommandId; application and
// window commands have none here.
using MenuHandlers = std::array<MenuHandler, commandCount>;

// The id is used directly as an index without a range check, so every id passed in must be below
// commandCount.
MenuHandler& slot(MenuHandlers& handlers, CommandId id) { return handlers[size_t(id)]; }

// The unnamed command parameter is there to fit the Check signature, so the function can be stored
// as a check directly.
bool hasDocument(const EditorServices& e, MenuCommand&) { return !e.document().isNull(); }

// A command that only needs a document and calls one editor function.
void addSimple(MenuHandlers& handlers, CommandId id, void (*run)(const EditorServices&))
{
    // The run is a plain function pointer, so callers can pass lambdas without captures only. The
    // wrapper adds the command argument, which these commands ignore.
    slot(handlers, id) = {hasDocument, [run](const EditorServices& e, const MenuCommand&) { run(e); }};
}

void addFileHandlers(MenuHandlers& h)
{
    addSimple(h, CommandId::saveDocument, [](const EditorServices& e) { e.save->saveCommandAfterLoad(); });
    addSimple(h, CommandId::printDocument, [](const EditorServices& e) { e.save->printAfterLoad(); });
    addSimple(h, CommandId::pageSetup, [](const EditorServices& e) { e.save->runPageSetup(e.host->window()); });
    addSimple(h, CommandId::share, [](const EditorServices& e) { e.shareExport->shareDocument(); });
    addSimple(h, CommandId::saveAsCopy, [](const EditorServices& e) { e.shareExport->saveCopy(); });
    addSimple(h, CommandId::exportFlattened, [](const EditorServices& e) { e.shareExport->exportFlattened(); });
    addSimple(h, CommandId::reduceSize, [](const EditorServices& e) { e.shareExport->showReduceFileSizeSheet(); });
    addSimple(h, CommandId::password, [](const EditorServices& e) { e.security->passwordCommand(); });
    // Goes by the file path and not by the loaded document, so addSimple does not fit here.
    slot(h, CommandId::revealInFileManager) = {
        [](const EditorServices& e, MenuCommand&) { return !e.session->pdfFileURL.isEmpty(); },
        [](const EditorServices& e, const MenuCommand&) { revealInFileManager(e.session->pdfFileURL); }};
}

// Undo and redo have two targets, the focused text field and the annotation history. Each check
// picks the target first and then sets title and state for that target, and the run picks it again
// in the same way.
void addUndoHandlers(MenuHandlers& h)
{
    slot(h, CommandId::undo) = {
        [](const EditorServices& e, MenuCommand& c) {
            if (auto text = focusedTextUndo(e)) {
                // The title is set back to the bare verb, because an action name left from the
                // annotation history would be wrong for a text field.
                c.title = Strings::toolbarUndo();
                return text->canUndo();
            }
            c.title = undoTitle(Strings::toolbarUndo(), e.store().undoManager().undoActionName());
            // While a gesture blocks undo the item is grey, even if the history has steps to take
            // back.
            return e.store().undoManager().canUndo() && !e.activation->undoBlockedByGesture();
        },
        [](const EditorServices& e, const MenuCommand&) {
            // The focus is asked for afresh, so the command acts on the field that has it now and
            // not on the one seen during validation.
            if (auto text = focusedTextUndo(e))
                text->undo();
            else
                e.activation->undo();
        }};
    // Redo follows the same pattern as undo, with the redo state and action name.
    slot(h, CommandId::redo) = {
        [](const EditorServices& e, MenuCommand& c) {
            if (auto text = focusedTextUndo(e)) {
                c.title = Strings::toolbarRedo();
                return text->canRedo();
            }
            c.title = undoTitle(Strings::toolbarRedo(), e.store().undoManager().redoActionName());
            return e.store().undoManager().canRedo() && !e.activation->undoBlockedByGesture();
        },
        [](const EditorServices& e, const MenuCommand&) {
            if (auto text = focusedTextUndo(e))
                text->redo();
            else
                e.activation->redo();
        }};
}

void addClipboardHandlers(MenuHandlers& h)
{
    // Cut and delete share this check, as both remove annotations and so need at least one that is
    // not locked.
    auto unlockedSelection = [](const EditorServices& e, MenuCommand&) { return e.edits->hasUnlockedSelection(); };
    // Locked annotations can be copied too, and so can selected page text when no annotation is
    // selected.
    slot(h, CommandId::copy) = {
        [](const EditorServices& e, MenuCommand&) {
            return !e.edits->selectedAnnotations().empty() || e.reading->selectedPageText().has_value();
        },
        [](const EditorServices& e, const MenuCommand&) { e.reading->copySelection(); }};
    slot(h, CommandId::cut) = {unlockedSelection, [](const EditorServices& e, const MenuCommand&) { e.edits->cutSelection(); }};
    slot(h, CommandId::deleteSelection) = {unlockedSelection, [](const EditorServices& e, const MenuCommand&) {
                                               e.edits->deleteAnnotations(e.edits->selectedAnnotations(), Strings::commonDelete());
                                           }};
    slot(h, CommandId::paste) = {
        [](const EditorServices& e, MenuCommand&) { return !e.document().isNull() && e.edits->clipboardHasAnnotations(); },
        [](const EditorServices& e, const MenuCommand&) { e.edits->pasteAnnotations(); }};
    slot(h, CommandId::duplicateSelection) = {
        [](const EditorServices& e, MenuCommand&) {
            // An empty selection is ruled out first, and the selection's context then has the last
            // word.
            return !e.edits->selectedAnnotations().empty() && e.edits->currentSelectionContext().canDuplicate;
        },
        [](const EditorServices& e, const MenuCommand&) { e.edits->duplicateSelectedAnnotations(); }};
    slot(h, CommandId::selectAll) = {
        [](const EditorServices& e, MenuCommand&) {
            const auto current = e.pageView->currentPage();
            // The current page is tested before it is dereferenced. A page without annotations
            // leaves nothing to select, so the item is grey there.
            return !e.document().isNull() && current && !e.store().annotationsOnPage(*current).empty();
        },
        [](const EditorServices& e, const MenuCommand&) { e.edits->selectAllOnPage(); }};
    slot(h, CommandId::copyAnnotationStyle) = {
        [](const EditorServices& e, MenuCommand&) {
            const auto& id = e.store().selectedAnnotationID();
            // A style is copied from one annotation, so a multiple selection disables the item.
            // The id must also still be found in the store.
            return e.store().multiSelectedIDs().isEmpty() && id && e.store().annotationWithID(*id);
        },
        [](const EditorServices& e, const MenuCommand&) { e.edits->copyAnnotationStyle(); }};
    slot(h, CommandId::pasteAnnotationStyle) = {
        [](const EditorServices& e, MenuCommand&) {
            // Two things are needed: a style on the shared clipboard and an unlocked annotation to
            // receive it.
            return AnnotationClipboard::shared().hasStyleClip() && e.edits->hasUnlockedSelection();
        },
        [](const EditorServices& e, const MenuCommand&) { e.edits->pasteAnnotationStyle(); }};
}

void addArrangeHandlers(MenuHandlers& h)
{
    // The six alignments differ only in the alignment they pass on, so one loop fills their slots.
    // The id is captured by value because the loop variable is gone when the command runs.
    for (CommandId id : {CommandId::alignLeft, CommandId::alignCenterH, CommandId::alignRight, CommandId::alignTop,
                         CommandId::alignCenterV, CommandId::alignBottom}) {
        slot(h, id) = {[](const EditorServices& e, MenuCommand&) {
                           return !e.store().multiSelectedIDs().isEmpty() && e.edits->currentSelectionContext().canAlign;
                       },
                       [id](const EditorServices& e, const MenuCommand&) {
                           // The alignment is looked up from the tag in the command table. A tag
                           // that names no alignment makes the command do nothing.
                           if (auto alignment = GroupTransform::alignFromRawValue(CommandTable::traits(id).tag))
                               e.edits->alignSelection(*alignment);
                       }};
    }
    auto canDistribute = [](const EditorServices& e, MenuCommand&) {
        const auto list = e.store().multiSelectedAnnotations();
        // Evening out gaps takes at least three objects, and locked ones do not count. Four
        // selected with two of them locked leave two, so the item is grey.
        return std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); }) >= 3;
    };
    // True stands for horizontal and false for vertical.
    slot(h, CommandId::distributeHorizontally) = {
        canDistribute, [](const EditorServices& e, const MenuCommand&) { e.edits->distributeSelection(true); }};
    slot(h, CommandId::distributeVertically) = {
        canDistribute, [](const EditorServices& e, const MenuCommand&) { e.edits->distributeSelection(false); }};
    // True means to the front, and the check and the run must pass the same value. Sending to the
    // back uses false in both.
    slot(h, CommandId::bringToFront) = {[](const EditorServices& e, MenuCommand&) { return canReorder(e, true); },
                                        [](const EditorServices& e, const MenuCommand&) { e.edits->reorderSelection(true); }};
    slot(h, CommandId::sendToBack) = {[](const EditorServices& e, MenuCommand&) { return canReorder(e, false); },
                                      [](const EditorServices& e, const MenuCommand&) { e.edits->reorderSelection(false); }};
    slot(h, CommandId::toggleLock) = {
        [](const EditorServices& e, MenuCommand& c) {
            const auto list = e.edits->selectedAnnotations();
            // all_of answers true for an empty list, so emptiness is tested first. One unlocked
            // annotation among locked ones is enough for the title to offer locking.
            const bool allLocked = !list.empty()
                && std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
            c.title = allLocked ? Strings::selectionUnlock() : Strings::selectionLock();
            return !list.empty();
        },
        [](const EditorServices& e, const MenuCommand&) { e.edits->toggleSelectionLock(); }};
    slot(h, CommandId::saveAnnotationAsImage) = {
        [](const EditorServices& e, MenuCommand&) { return !e.edits->selectedAnnotations().empty(); },
        [](const EditorServices& e, const MenuCommand&) { e.selectionImage->saveSelectionAsImage(); }};
}

void addFindHandlers(MenuHandlers& h)
{
    // Pairs each menu command with the find action it stands for, so that the check and the run of
    // a command cannot drift apart.
    const std::pair<CommandId, FindPanelAction> finds[] = {
        {CommandId::findShow, FindPanelAction::showFindPanel},
        {CommandId::findNext, FindPanelAction::next},
        {CommandId::findPrevious, FindPanelAction::previous},
        {CommandId::findUseSelection, FindPanelAction::setFindString},
    };
    for (const auto& [id, action] : finds) {
        // Both lambdas keep their own copy of the action, because the finds array is local and
        // gone by the time a menu is used.
        slot(h, id) = {[action](const EditorServices& e, MenuCommand&) { return canPerformFind(e, action); },
                        [action](const EditorServices& e, const MenuCommand&) { performFind(e, action); }};
    }
}

// Maps a direction to its menu command. Vertical leaves the switch and shares the last return,
// which also gives a result for a value that matches no case.
CommandId scrollCommand(EditorDisplayDirection direction)
{
    switch (direction) {
    case EditorDisplayDirection::horizontal: return CommandId::scrollHorizontal;
    case EditorDisplayDirection::book: return CommandId::scrollBook;
    case EditorDisplayDirection::vertical: break;
    }
    return CommandId::scrollVertical;
}

// The names differ between the two sides: light is the white theme command and dark the black one.
// Light takes the last return, as vertical does above.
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
        [](const EditorServices& e, MenuCommand&) {
            // The scale is tested before the percentage is compared. At exactly maximumPercent the
            // item is already off, and minimumPercent works the same way for zooming out.
            return e.display->fitWidthScale()
                && e.display->displayedZoomPercent() < EditorDisplayController::maximumPercent;
        },
        [](const EditorServices& e, const MenuCommand&) { e.display->stepZoom(+1); }};
    slot(h, CommandId::zoomOut) = {
        [](const EditorServices& e, MenuCommand&) {
            return e.display->fitWidthScale()
                && e.display->displayedZoomPercent() > EditorDisplayController::minimumPercent;
        },
        [](const EditorServices& e, const MenuCommand&) { e.display->stepZoom(-1); }};
    for (EditorFit fit : {EditorFit::width, EditorFit::page}) {
        // One loop serves both fits, and the slot is chosen by the fit. The check mark compares
        // the active fit with the captured one.
        slot(h, fit == EditorFit::width ? CommandId::fitWidth : CommandId::fitPage) = {
            [fit](const EditorServices& e, MenuCommand& c) {
                c.checked = e.display->fitActive() == fit;
                return !e.document().isNull();
            },
            [fit](const EditorServices& e, const MenuCommand&) {
                e.display->applyFit(fit);
                // The zoom controls are refreshed after the fit has been applied, so that they
                // show the resulting zoom.
                e.zoomControls->refresh();
            }};
    }
    // Direction and background are the window's display settings: they can
    // be chosen before a document is there.
    for (EditorDisplayDirection direction :
         {EditorDisplayDirection::vertical, EditorDisplayDirection::horizontal, EditorDisplayDirection::book}) {
        const CommandId id = scrollCommand(direction);
        slot(h, id) = {[direction](const EditorServices& e, MenuCommand& c) {
                           // The three items compare the same setting with their own direction, so
                           // no more than one of them carries the check mark.
                           c.checked = e.display->viewDirection() == direction;
                           return true;
                       },
                       [direction](const EditorServices& e, const MenuCommand&) {
                           e.display->applyDisplayDirection(direction, true);
                       }};
    }
    for (EditorPageTheme theme : {EditorPageTheme::light, EditorPageTheme::sepia, EditorPageTheme::dark}) {
        slot(h, themeCommand(theme)) = {[theme](const EditorServices& e, MenuCommand& c) {
                                            c.checked = e.display->pageTheme() == theme;
                                            return true;
                                        },
                                        [theme](const EditorServices& e, const MenuCommand&) {
                                            e.display->applyPageTheme(theme, true);
                                        }};
    }
    // Unlike direction and theme, this sheet of options needs a document, since addSimple uses
    // hasDocument.
    addSimple(h, CommandId::displayOptions, [](const EditorServices& e) { e.zoomControls->showDisplayOptions(); });
}

void addPanelHandlers(MenuHandlers& h)
{
    slot(h, CommandId::showThumbnails) = {
        [](const EditorServices& e, MenuCommand& c) {
            const int tab = navigatorTab(e);
            // Any tab other than 1 and 2 counts as thumbnails. A visible panel without a navigator
            // reports tab 0 and so is checked here as well.
            c.checked = e.panels->navigatorVisible() && tab != 1 && tab != 2;
            return true;
        },
        [](const EditorServices& e, const MenuCommand&) { showNavigator(e, 0); }};
    slot(h, CommandId::showOutline) = {
        [](const EditorServices& e, MenuCommand& c) {
            c.checked = e.panels->navigatorVisible() && navigatorTab(e) == 1;
            return true;
        },
        [](const EditorServices& e, const MenuCommand&) { showNavigator(e, 1); }};
    // The two toggles change their title instead of showing a check mark. The title names what the
    // command will do, so a visible inspector gives the hide title. They are enabled without a
    // document.
    slot(h, CommandId::toggleInspector) = {
        [](const EditorServices& e, MenuCommand& c) {
            c.title = e.panels->inspectorVisible() ? Strings::menuHideInspector() : Strings::menuShowInspector();
            return true;
        },
        [](const EditorServices& e, const MenuCommand&) { e.chromeCommands->toggleInspector(); }};
    slot(h, CommandId::toggleSidebar) = {
        [](const EditorServices& e, MenuCommand& c) {
            c.title = e.panels->navigatorVisible() ? Strings::menuHideSidebar() : Strings::menuShowSidebar();
            return true;
        },
        [](const EditorServices& e, const MenuCommand&) { e.chromeCommands->toggleNavigator(); }};
    slot(h, CommandId::annotationList) = {
        [](const EditorServices& e, MenuCommand& c) {
            // The list sits in the inspector, so it counts as shown only while the inspector is
            // open too.
            c.checked = e.panels->inspectorVisible() && e.panels->annotationListVisible();
            return !e.document().isNull();
        },
        [](const EditorServices& e, const MenuCommand&) { e.chromeCommands->toggleAnnotationList(); }};
}

// A Go command: enabled as the page view's navigator says, run on it.
void addPageMove(MenuHandlers& h, CommandId id, bool (PageNavigator::*can)() const, void (PageNavigator::*go)())
{
    // The navigator is fetched from the page view at each call, and just the two member pointers
    // are captured. The table is shared by all editors and must not hold on to one editor's
    // navigator.
    slot(h, id) = {[can](const EditorServices& e, MenuCommand&) { return (e.pageView->navigator().*can)(); },
                   [go](const EditorServices& e, const MenuCommand&) { (e.pageView->navigator().*go)(); }};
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
    addSimple(h, CommandId::goToPage, [](const EditorServices& e) { e.pages->showGoToPageSheet(); });
}

void addToolHandlers(MenuHandlers& h)
{
    // A tool item shows its check while its tool is current; a tool that only
    // runs a command is never current in that sense.
    slot(h, CommandId::selectTool) = {[](const EditorServices& e, MenuCommand& c) {
                                          // One slot serves all the tool items, and the command's
                                          // toolBox says which tool is meant. Without it the item
                                          // is disabled here and ignored in the run.
                                          if (!c.toolBox)
                                              return false;
                                          c.checked = !isOneShotTool(c.toolBox->tool)
                                              && c.toolBox->tool == e.activation->currentTool();
                                          return !e.document().isNull();
                                      },
                                      [](const EditorServices& e, const MenuCommand& c) {
                                          if (!c.toolBox)
                                              return;
                                          // The tab is changed before the tool is selected, and
                                          // only if the item names a tab other than the current
                                          // one. Items without a tab leave the row as it is.
                                          if (c.toolBox->tab && *c.toolBox->tab != e.activation->currentTab())
                                              e.activation->chooseTab(*c.toolBox->tab);
                                          e.activation->selectTool(c.toolBox->tool);
                                      }};
    addSimple(h, CommandId::pageManager, [](const EditorServices& e) { e.pages->openPageManager(); });
    addSimple(h, CommandId::allTools, [](const EditorServices& e) {
        QWidget* tile = e.chrome->allToolsTile();
        // The popover is anchored to its tile. If the tile is not there, the tool strip takes its
        // place.
        e.chromeCommands->showAllToolsPopover(tile ? tile : e.chrome->toolStrip());
    });
    // As the tool row would: the password tool runs its command.
    addSimple(h, CommandId::protectDocument,
              [](const EditorServices& e) { e.activation->selectTool(EditorTool(EditorTool::Kind::password)); });
}

const MenuHandlers& menuHandlers()
{
    // Built at the first call and then shared by every editor. That works because the handlers
    // receive the services as an argument at each call and capture nothing that belongs to one
    // window.
    static const MenuHandlers handlers = [] {
        // All slots start out empty, and those that no function below fills stay so. handlerFor
        // takes that as a command the editor does not answer.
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
    // An empty run marks an unanswered command, and null passes that on to the callers.
    return handler.run ? &handler : nullptr;
}

// The one path by which commands run, from the menu or by id. The handler's check is not called
// here, so the run must cope with whatever state it finds. The result says that a handler was
// found, not that it changed anything.
bool perform(const EditorServices& e, const MenuCommand& command)
{
    const MenuHandler* handler = handlerFor(command.id);
    if (!handler)
        return false;
    // Commands marked this way in the table first close the open text box, so that its text is
    // dealt with before the handler looks at the document. Commands without the mark leave the
    // editing alone.
    if (CommandTable::traits(command.id).textBox == TextBoxFirst::store)
        e.freeText->finishFreeTextEditor();
    handler->run(e, command);
    return true;
}
} // namespace

EditorMenuCommands::EditorMenuCommands(const EditorServices& services) : m_services(services) {}

bool EditorMenuCommands::answersCommand(CommandId id) { return handlerFor(id) != nullptr; }

// False covers both a command without a handler and one that is disabled now; answersCommand tells
// the two apart. The check may rewrite the title and the check mark of the command passed in.
bool EditorMenuCommands::validateMenuCommand(MenuCommand& command)
{
    const MenuHandler* handler = handlerFor(command.id);
    return handler && handler->check(m_services, command);
}

bool EditorMenuCommands::performMenuCommand(const MenuCommand& command) { return perform(m_services, command); }

// A command no menu names (Protect) runs too.
bool EditorMenuCommands::runCommand(CommandId id) { return perform(m_services, MenuCommand::of(id)); }

} // namespace davu
