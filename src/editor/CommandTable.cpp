/*
 * Holds one constant row per command and offers two ways into it. The rows stand in CommandId
 * order, which lets traits use the id directly as an index; a compile-time check keeps that order.
 * A command named by selector and tag goes through find, which builds a hash over the rows on its
 * first call. Several commands share a selector and differ only in the tag, so neither part names
 * a command alone. Adding a command means adding its id and its row at the same position.
 */
#include "editor/CommandTable.h"

#include "strings/Strings.h"

#include <QHash>

#include <array>
#include <utility>

namespace davu {
// Named, not anonymous: library sources are compiled in batches.
namespace commandrows {

using C = CommandId;
// These short names fill the target column of the rows, which says who answers the command: the
// application, the window or the editor.
constexpr CommandTarget app = CommandTarget::application;
constexpr CommandTarget window = CommandTarget::window;
constexpr CommandTarget editor = CommandTarget::editor;
// Rows that end without this value get TextBoxFirst::no from the member's default. Cut and paste,
// for instance, store an open text box first, while copy and selectAll leave it as it is. A new
// command that changes the selected annotations needs the value, or it would run while the text
// being typed is not yet an annotation.
constexpr TextBoxFirst storeText = TextBoxFirst::store;

// An enum class does not convert to int by itself, and the tag column is an int. The four Find
// rows share one selector, so these numbers are all that separates them: tag 2 is findNext, tag 3
// findPrevious and tag 7 findUseSelection. They are the platform's numbers and not positions in a
// list, so they must not be renumbered to close the gap.
constexpr int findTag(FindPanelAction action) { return int(action); }

// Titles with "%@" get the application's name where the item is made.
constexpr CommandTraits commandRows[] = {
    {C::newDocument, "newDocument:", 0, &Strings::menuNew, "Ctrl+N", app},
    {C::openDocument, "openDocument:", 0, &Strings::menuOpen, "Ctrl+O", app},
    {C::showSettings, "showSettings:", 0, &Strings::stMenuSettings, "Ctrl+,", app},
    {C::terminate, "terminate:", 0, &Strings::menuQuit, "Ctrl+Q", app},
    {C::showLibrary, "showLibrary:", 0, &Strings::fbLibrary, "Ctrl+Shift+L", app},
    {C::openHelpCenter, "openHelpCenter:", 0, &Strings::menuAppHelp, "Ctrl+?", app},
    {C::openFAQ, "openFAQ:", 0, &Strings::menuFAQ, "", app},
    {C::openWebsite, "openWebsite:", 0, &Strings::stWebsite, "", app},
    {C::openPrivacy, "openPrivacy:", 0, &Strings::stPrivacy, "", app},
    {C::openTerms, "openTerms:", 0, &Strings::stTerms, "", app},
    {C::openContact, "openContact:", 0, &Strings::stContact, "", app},
    {C::checkForUpdates, "checkForUpdates:", 0, &Strings::menuCheckForUpdates, "", app},
    {C::about, "orderFrontStandardAboutPanel:", 0, &Strings::menuAbout, "", app},

    {C::performClose, "performClose:", 0, &Strings::menuClose, "Ctrl+W", window},
    {C::performMiniaturize, "performMiniaturize:", 0, &Strings::menuMinimize, "Ctrl+M", window},
    {C::performZoom, "performZoom:", 0, &Strings::menuZoom, "", window},
    {C::toggleFullScreen, "toggleFullScreen:", 0, &Strings::menuEnterFullScreen, "F11", window},
    {C::arrangeInFront, "arrangeInFront:", 0, &Strings::menuBringAllToFront, "", window},

    {C::saveDocument, "saveDocument:", 0, &Strings::commonSave, "Ctrl+S", editor},
    {C::saveAsCopy, "menuSaveAsCopy:", 0, &Strings::menuSaveCopy, "Ctrl+Shift+S", editor},
    {C::exportFlattened, "menuExportFlattened:", 0, &Strings::fmExportFlattened, "", editor},
    {C::reduceSize, "menuReduceSize:", 0, &Strings::menuReduceSize, "", editor},
    {C::password, "menuPassword:", 0, &Strings::macMenuPassword, "", editor},
    {C::share, "menuShare:", 0, &Strings::fmShare, "", editor},
    {C::revealInFileManager, "menuRevealInFinder:", 0, &Strings::toolsRevealInFinder, "", editor},
    {C::pageSetup, "runPageLayout:", 0, &Strings::menuPageSetup, "Ctrl+Shift+P", editor},
    {C::printDocument, "printDocument:", 0, &Strings::menuPrint, "Ctrl+P", editor},

    {C::undo, "undo:", 0, &Strings::toolbarUndo, "Ctrl+Z", editor},
    {C::redo, "redo:", 0, &Strings::toolbarRedo, "Ctrl+Shift+Z", editor},
    {C::cut, "cut:", 0, &Strings::menuCut, "Ctrl+X", editor, storeText},
    {C::copy, "copy:", 0, &Strings::menuCopy, "Ctrl+C", editor},
    {C::paste, "paste:", 0, &Strings::menuPaste, "Ctrl+V", editor, storeText},
    {C::duplicateSelection, "duplicateSelection:", 0, &Strings::fbDuplicate, "Ctrl+D", editor, storeText},
    {C::deleteSelection, "delete:", 0, &Strings::commonDelete, "", editor, storeText},
    {C::selectAll, "selectAll:", 0, &Strings::menuSelectAll, "Ctrl+A", editor},
    {C::copyAnnotationStyle, "copyAnnotationStyle:", 0, &Strings::selectionCopyStyle, "Ctrl+Alt+C", editor},
    {C::pasteAnnotationStyle, "pasteAnnotationStyle:", 0, &Strings::selectionPasteStyle, "Ctrl+Alt+V", editor,
     storeText},
    // The align tags are the alignments' raw values.
    {C::alignLeft, "alignAnnotations:", 0, &Strings::selectionAlignLeft, "", editor, storeText},
    {C::alignCenterH, "alignAnnotations:", 1, &Strings::selectionAlignCenterH, "", editor, storeText},
    {C::alignRight, "alignAnnotations:", 2, &Strings::selectionAlignRight, "", editor, storeText},
    {C::alignTop, "alignAnnotations:", 3, &Strings::selectionAlignTop, "", editor, storeText},
    {C::alignCenterV, "alignAnnotations:", 4, &Strings::selectionAlignCenterV, "", editor, storeText},
    {C::alignBottom, "alignAnnotations:", 5, &Strings::selectionAlignBottom, "", editor, storeText},
    {C::distributeHorizontally, "distributeAnnotations:", 0, &Strings::selectionDistributeH, "", editor, storeText},
    {C::distributeVertically, "distributeAnnotations:", 1, &Strings::selectionDistributeV, "", editor, storeText},
    {C::bringToFront, "bringAnnotationsToFront:", 0, &Strings::selectionBringToFront, "Ctrl+Shift+]", editor,
     storeText},
    {C::sendToBack, "sendAnnotationsToBack:", 0, &Strings::selectionSendToBack, "Ctrl+Shift+[", editor, storeText},
    {C::toggleLock, "toggleAnnotationLock:", 0, &Strings::selectionLock, "Ctrl+L", editor, storeText},
    {C::saveAnnotationAsImage, "saveAnnotationAsImage:", 0, &Strings::selectionSaveImage, "", editor, storeText},
    {C::findShow, "performFindPanelAction:", findTag(FindPanelAction::showFindPanel), &Strings::menuFindEllipsis,
     "Ctrl+F", editor},
    {C::findNext, "performFindPanelAction:", findTag(FindPanelAction::next), &Strings::menuFindNext, "Ctrl+G",
     editor},
    {C::findPrevious, "performFindPanelAction:", findTag(FindPanelAction::previous), &Strings::menuFindPrevious,
     "Ctrl+Shift+G", editor},
    {C::findUseSelection, "performFindPanelAction:", findTag(FindPanelAction::setFindString),
     &Strings::menuUseSelectionForFind, "Ctrl+E", editor},

    // F9 shows and hides the side pane in the desktop's own viewers; Meta
    // belongs to the desktop shell.
    {C::toggleSidebar, "toggleSidebar:", 0, &Strings::menuShowSidebar, "F9", editor},
    {C::toggleInspector, "toggleInspector:", 0, &Strings::menuShowInspector, "Ctrl+Alt+I", editor},
    {C::showThumbnails, "menuShowThumbnails:", 0, &Strings::menuThumbnails, "Ctrl+Alt+1", editor},
    {C::showOutline, "menuOutline:", 0, &Strings::macMenuOutline, "Ctrl+Alt+2", editor},
    {C::annotationList, "menuAnnotationList:", 0, &Strings::moreAnnotationList, "Ctrl+Alt+3", editor},
    // Ctrl+= zooms in too: the main menu adds it to the same item.
    {C::zoomIn, "menuZoomIn:", 0, &Strings::editorZoomInTip, "Ctrl++", editor},
    {C::zoomOut, "menuZoomOut:", 0, &Strings::editorZoomOutTip, "Ctrl+-", editor},
    {C::fitWidth, "menuFitWidth:", 0, &Strings::editorFitWidth, "Ctrl+0", editor},
    {C::fitPage, "menuFitPage:", 0, &Strings::editorFitPage, "Ctrl+9", editor},
    // The scroll and background tags are the display enumerations' raw values.
    {C::scrollVertical, "menuScrollDirection:", 0, &Strings::readerModeVertical, "", editor},
    {C::scrollHorizontal, "menuScrollDirection:", 1, &Strings::readerModeHorizontal, "", editor},
    {C::scrollBook, "menuScrollDirection:", 2, &Strings::readerModeBook, "", editor},
    {C::themeWhite, "menuPageTheme:", 0, &Strings::themeWhite, "", editor},
    {C::themeSepia, "menuPageTheme:", 1, &Strings::themeSepia, "", editor},
    {C::themeBlack, "menuPageTheme:", 2, &Strings::themeBlack, "", editor},
    {C::displayOptions, "menuDisplayOptions:", 0, &Strings::readerDisplayOptions, "", editor},

    {C::goBack, "menuGoBack:", 0, &Strings::menuBack, "Ctrl+[", editor},
    {C::goForward, "menuGoForward:", 0, &Strings::menuForward, "Ctrl+]", editor},
    {C::previousPage, "menuPreviousPage:", 0, &Strings::menuPreviousPage, "", editor},
    {C::nextPage, "menuNextPage:", 0, &Strings::menuNextPage, "", editor},
    {C::firstPage, "menuFirstPage:", 0, &Strings::menuFirstPage, "", editor},
    {C::lastPage, "menuLastPage:", 0, &Strings::menuLastPage, "", editor},
    {C::goToPage, "menuGoToPage:", 0, &Strings::menuGoToPage, "Ctrl+Alt+G", editor},

    {C::selectTool, "menuSelectTool:", 0, nullptr, "", editor},
    {C::pageManager, "menuPages:", 0, &Strings::macMenuPageManager, "", editor},
    {C::allTools, "menuAllTools:", 0, &Strings::menuAllTools, "", editor},
    // The More menu's Protect: the password tool, as the tool row runs it.
    {C::protectDocument, "", 0, &Strings::moreProtect, "", editor},
};

// Compares each row's id with its position. If a row in the middle were left out, the one after it
// would stand one place before its id, and the check would fail there; two swapped rows fail in
// the same way.
constexpr bool rowsInIdOrder()
{
    for (int i = 0; i < int(std::size(commandRows)); ++i) {
        if (int(commandRows[i].id) != i)
            return false;
    }
    // The loop alone would accept a table that lacks its last rows, since the remaining ones are
    // still in place. Comparing the count with commandCount catches that case.
    return std::size(commandRows) == size_t(commandCount);
}
// Breaks the build when an id is added, removed or moved without its row. Without it, traits would
// quietly return another command's title, shortcut and target, or read past the end of the table.
static_assert(rowsInIdOrder(), "one row per CommandId, in its order");

} // namespace commandrows

using commandrows::commandRows;

// The span points at constant data with static lifetime, so callers may keep it, and pointers into
// it, for as long as the program runs.
std::span<const CommandTraits> CommandTable::all() { return commandRows; }

// A plain array access without a range check: the id must be a real CommandId. An id that comes
// from a raw number has to be checked against commandCount before the cast, as
// CommandMenuItems::commandOfItem does.
const CommandTraits& CommandTable::traits(CommandId id) { return commandRows[int(id)]; }

// Both parts must match exactly, including the colon and the case of the selector.
// "alignAnnotations:" with tag 2 gives alignRight, with tag 6 none; leaving the tag out means 0
// and gives alignLeft.
std::optional<CommandId> CommandTable::find(const QString& selector, int tag)
{
    // Filled once, by the lambda, when find is first called; later calls only look up.
    // Initialisation of a local static is thread-safe in C++, and the index does not change
    // afterwards.
    static const QHash<std::pair<QString, int>, CommandId> bySelector = [] {
        QHash<std::pair<QString, int>, CommandId> index;
        for (const CommandTraits& row : commandRows) {
            // Rows with an empty selector, such as protectDocument, stay out of the index, so an
            // empty name finds nothing and such commands are reached by id only. The pair of
            // selector and tag has to be unique among the others: insert replaces an existing
            // entry, so of two rows with the same pair only the later one could be found.
            if (*row.selector)
                index.insert({QString::fromLatin1(row.selector), row.tag}, row.id);
        }
        return index;
    }();
    // Looked up through an iterator because value() would return a default CommandId for an
    // unknown name, which could not be told from a real command.
    const auto it = bySelector.constFind({selector, tag});
    if (it == bySelector.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace davu
