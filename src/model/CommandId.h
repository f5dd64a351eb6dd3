#pragma once
// The commands the menu bar, the More menu, the context menus, the title bar
// and the one-shot tools send, by id; their titles, shortcuts and who answers
// them are the command table's (editor/CommandTable.h).
namespace davu {

enum class CommandId {
    // The application: the launcher and the application delegate answer these.
    newDocument, openDocument, showSettings, terminate, showLibrary, openHelpCenter, openFAQ, openWebsite,
    openPrivacy, openTerms, openContact, checkForUpdates, about,
    // The window: every main window answers these itself.
    performClose, performMiniaturize, performZoom, toggleFullScreen, arrangeInFront,
    // The editor in front.
    saveDocument, saveAsCopy, exportFlattened, reduceSize, password, share, revealInFileManager, pageSetup,
    printDocument,
    undo, redo, cut, copy, paste, duplicateSelection, deleteSelection, selectAll, copyAnnotationStyle,
    pasteAnnotationStyle, alignLeft, alignCenterH, alignRight, alignTop, alignCenterV, alignBottom,
    distributeHorizontally, distributeVertically, bringToFront, sendToBack, toggleLock, saveAnnotationAsImage,
    findShow, findNext, findPrevious, findUseSelection,
    toggleSidebar, toggleInspector, showThumbnails, showOutline, annotationList, zoomIn, zoomOut, fitWidth, fitPage,
    scrollVertical, scrollHorizontal, scrollBook, themeWhite, themeSepia, themeBlack, displayOptions,
    goBack, goForward, previousPage, nextPage, firstPage, lastPage, goToPage,
    selectTool, pageManager, allTools, protectDocument,
};
inline constexpr int commandCount = int(CommandId::protectDocument) + 1;

} // namespace davu
