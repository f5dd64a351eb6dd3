// Catalog entries: main menu.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Rows for the menu bar. The about, hide, quit and help titles contain %@, so they must go through
// formatting with a name before display: "App" gives "Quit App" and "App Help". Shown raw, they
// would display the placeholder itself. Sidebar and inspector each have a show and a hide row,
// because the title changes as a whole and is not assembled from a verb and a noun. menuFind and
// menuFindEllipsis differ only by the ellipsis, which by platform custom marks a command that asks
// for more input, so keep it when rewording.
#define DAVU_STRINGS_MENU(X) \
    X(menuAbout, "Menu About", "About %@") \
    X(menuCheckForUpdates, "Menu CheckForUpdates", "Check for Updates…") \
    X(menuServices, "Menu Services", "Services") \
    X(menuHide, "Menu Hide", "Hide %@") \
    X(menuHideOthers, "Menu HideOthers", "Hide Others") \
    X(menuShowAll, "Menu ShowAll", "Show All") \
    X(menuQuit, "Menu Quit", "Quit %@") \
    X(menuFile, "Menu File", "File") \
    X(menuNew, "Menu New", "New") \
    X(menuOpen, "Menu Open", "Open…") \
    X(menuOpenRecent, "Menu OpenRecent", "Open Recent") \
    X(menuClearRecent, "Menu ClearRecent", "Clear Menu") \
    X(menuClose, "Menu Close", "Close") \
    X(menuSaveCopy, "Menu SaveCopy", "Save a Copy…") \
    X(menuReduceSize, "Menu ReduceSize", "Reduce File Size…") \
    X(menuPageSetup, "Menu PageSetup", "Page Setup…") \
    X(menuPrint, "Menu Print", "Print…") \
    X(menuEdit, "Menu Edit", "Edit") \
    X(menuCut, "Menu Cut", "Cut") \
    X(menuCopy, "Menu Copy", "Copy") \
    X(menuPaste, "Menu Paste", "Paste") \
    X(menuSelectAll, "Menu SelectAll", "Select All") \
    X(menuFind, "Menu Find", "Find") \
    X(menuFindEllipsis, "Menu FindEllipsis", "Find…") \
    X(menuFindNext, "Menu FindNext", "Find Next") \
    X(menuFindPrevious, "Menu FindPrevious", "Find Previous") \
    X(menuUseSelectionForFind, "Menu UseSelectionForFind", "Use Selection for Find") \
    X(menuSpelling, "Menu Spelling", "Spelling and Grammar") \
    X(menuShowSpelling, "Menu ShowSpelling", "Show Spelling and Grammar") \
    X(menuCheckNow, "Menu CheckNow", "Check Document Now") \
    X(menuCheckWhileTyping, "Menu CheckWhileTyping", "Check Spelling While Typing") \
    X(menuCheckGrammar, "Menu CheckGrammar", "Check Grammar With Spelling") \
    X(menuAutoCorrect, "Menu AutoCorrect", "Correct Spelling Automatically") \
    X(menuView, "Menu View", "View") \
    X(menuShowSidebar, "Menu ShowSidebar", "Show Sidebar") \
    X(menuHideSidebar, "Menu HideSidebar", "Hide Sidebar") \
    X(menuShowInspector, "Menu ShowInspector", "Show Properties") \
    X(menuHideInspector, "Menu HideInspector", "Hide Properties") \
    X(menuThumbnails, "Menu Thumbnails", "Thumbnails") \
    X(menuEnterFullScreen, "Menu EnterFullScreen", "Enter Full Screen") \
    X(menuGo, "Menu Go", "Go") \
    X(menuBack, "Menu Back", "Back") \
    X(menuForward, "Menu Forward", "Forward") \
    X(menuPreviousPage, "Menu PreviousPage", "Previous Page") \
    X(menuNextPage, "Menu NextPage", "Next Page") \
    X(menuFirstPage, "Menu FirstPage", "First Page") \
    X(menuLastPage, "Menu LastPage", "Last Page") \
    X(menuGoToPage, "Menu GoToPage", "Go to Page…") \
    X(menuAllTools, "Menu AllTools", "All Tools…") \
    X(menuWindow, "Menu Window", "Window") \
    X(menuMinimize, "Menu Minimize", "Minimize") \
    X(menuZoom, "Menu Zoom", "Zoom") \
    X(menuBringAllToFront, "Menu BringAllToFront", "Bring All to Front") \
    X(menuHelp, "Menu Help", "Help") \
    X(menuAppHelp, "Menu AppHelp", "%@ Help") \
    X(menuFAQ, "Menu FAQ", "Frequently Asked Questions") \


// These rows carry a key prefix of their own, so "Mac MenuTools" stays distinct from "Home Tools"
// even though both read "Tools". Changing one leaves the other as it was.
#define DAVU_STRINGS_MAC(X) \
    X(macMenuTools, "Mac MenuTools", "Tools") \
    X(macMenuPageManager, "Mac MenuPageManager", "Manage Pages…") \
    X(macMenuOutline, "Mac MenuOutline", "Table of Contents") \
    X(macMenuPassword, "Mac MenuPassword", "Password…") \


// The final backslash continues onto the empty line below, which ends the macro. Keep that line
// when adding a group, or the section definition that follows would become part of this body.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_MENU(X) \
    DAVU_STRINGS_MAC(X) \


// Expands into the definition for this section, with the menu bar rows followed by the Mac rows.
DAVU_STRINGS_DEFINE_SECTION(sectionMainMenu, DAVU_STRINGS_SECTION)
