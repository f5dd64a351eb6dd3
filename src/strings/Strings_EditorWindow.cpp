// Catalog entries: editor window, toolbar, navigator and page manager.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Supplies the texts of the editor window, from toolbar and save messages to the page manager, as
// one list of rows per family. The last line expands the joined list into a constant table, one
// slot per row and the Strings members that read them. Each row ties together the member that code
// calls, the key a translation is found by and the English default. Many defaults carry %d or %@,
// and these are a contract with the calling code: changing their number or kind here means
// changing the callers, and StringTable::lookup() then refuses translations that still have the
// old arguments.
#define DAVU_STRINGS_TOOLBAR(X) \
    X(toolbarAllTools, "Toolbar AllTools", "All tools") \
    X(toolbarAllShort, "Toolbar AllShort", "All") \
    X(toolbarUnsaved, "Toolbar Unsaved", "Unsaved") \
    X(toolbarToggleSidebar, "Toolbar ToggleSidebar", "Show/Hide Sidebar") \
    X(toolbarToggleInspector, "Toolbar ToggleInspector", "Show/Hide Properties") \
    X(toolbarUndo, "Toolbar Undo", "Undo") \
    X(toolbarRedo, "Toolbar Redo", "Redo") \
    X(toolbarPageManager, "Toolbar PageManager", "Page Manager") \
    X(toolbarUntitled, "Toolbar Untitled", "Document") \
    X(toolbarUntitledFile, "Toolbar UntitledFile", "Untitled.pdf") \
    X(toolbarMore, "Toolbar More", "More") \


// Several messages name a button in their text, such as "Open Again and Save", which is the
// wording of saveRewrittenReopen. Change both together, in translations too, or the message points
// to a button that isn't there. Near twins can differ in arguments: saveCloseKeptNote takes none,
// saveCloseKeptUntilBackNote takes a text. In saveRewrittenMessageLeavingOut the first %@ is the
// file and the second, in brackets, is what gets left out. The three saveRewrittenLost rows are
// phrases without a capital or full stop so that they fit there: "the document itself (the
// outline)".
#define DAVU_STRINGS_SAVE(X) \
    X(saveNoPermissionMessage, "Save NoPermissionMessage", "Davu ROR doesn't have permission to save this file here. Click Save to allow replacing it, or choose another location.") \
    X(saveFailed, "Save Failed", "Could not save the document.") \
    X(saveErrPermission, "Save ErrPermission", "You don't have permission to write this file or its folder.") \
    X(saveErrWriteCauseFormat, "Save ErrWriteCauseFormat", "The file could not be written: %@.") \
    X(saveErrLocked, "Save ErrLocked", "The document is locked. Open it with its password, then save again.") \
    X(saveErrEncode, "Save ErrEncode", "The document could not be written as a PDF.") \
    X(saveErrVerify, "Save ErrVerify", "The written file did not read back correctly, so it was not kept.") \
    X(saveErrEncrypt, "Save ErrEncrypt", "The password could not be applied, so nothing was written.") \
    X(saveErrMedia, "Save ErrMedia", "Voice notes or attached files could not be added to the file.") \
    X(saveErrPagesUnreadable, "Save ErrPagesUnreadable", "Nothing can be read of some pages, so saving would leave them empty. The file was left as it is.") \
    X(savePagesLostTitle, "Save PagesLostTitle", "Some Pages Cannot Be Read") \
    X(savePagesLostMessage, "Save PagesLostMessage", "Nothing can be read of these pages, also when the file is read again as Repair reads it: %@. Saving would write them as empty pages, so the file was left as it is. Save a copy with your changes, or repair the file.") \
    X(savePagesLostRepair, "Save PagesLostRepair", "Repair…") \
    X(saveCopyPagesEmpty, "Save CopyPagesEmpty", "Nothing could be read of these pages, so the copy holds empty pages there: %@.") \
    X(saveChangesKeptTitle, "Save ChangesKeptTitle", "Some Changes Are Not in the File") \
    X(saveChangesKeptMessage, "Save ChangesKeptMessage", "These pages cannot be read, so your changes on them could not be written into the file: %@. They are kept with the document and come back when you open it again. Save a copy, or repair the file.") \
    X(saveClosePagesLostMessage, "Save ClosePagesLostMessage", "Nothing can be read of these pages, also when the file is read again as Repair reads it: %@. Saving would write them as empty pages, so the file was left as it is. Your changes are kept with the document and come back when you open it again. Save a copy with your changes, or repair the file.") \
    X(saveRepairRecovers, "Save RepairRecovers", "Repair can make a new file of the pages this document shows.") \
    X(saveChangesKeptNote, "Save ChangesKeptNote", "Your changes are kept with the document and come back when you open it again.") \
    X(saveChangedTitle, "Save ChangedTitle", "The File Was Changed Elsewhere") \
    X(saveChangedMessage, "Save ChangedMessage", "Another program or window saved or changed “%@” since you opened it or last saved it here. If you save now, this window’s version replaces the file, and what was saved from elsewhere is not in it. Save a copy to keep both.") \
    X(saveChangedOverwrite, "Save ChangedOverwrite", "Save Anyway") \
    X(saveMovedTitle, "Save MovedTitle", "The File Was Moved or Removed") \
    X(saveMovedMessage, "Save MovedMessage", "“%@” is no longer where you opened it or last saved it here: another program renamed, moved or removed it. If you save now, a new file of that name is made there with this window’s version, beside the one that moved. Save a copy to choose where it goes.") \
    X(saveRewrittenTitle, "Save RewrittenTitle", "The File Was Rewritten Elsewhere") \
    X(saveRewrittenMessage, "Save RewrittenMessage", "Another program rewrote “%@” while it was open here, so this window’s version of it can no longer be written. Your changes are kept. Open Again and Save opens the file as it is now and saves your changes on it; Save a Copy puts the file as it is now with your changes in a copy.") \
    X(saveRewrittenMessageLeavingOut, "Save RewrittenMessageLeavingOut", "Another program rewrote “%@” while it was open here, so this window’s version of it can no longer be written. Open Again and Save opens the file as it is now and saves your annotations on it; Save a Copy puts the file as it is now with your annotations in a copy. What you changed in the document itself (%@) was made on the file as it was and cannot go on the file as it is now: either answer leaves it out. Cancel keeps every change in this window.") \
    X(saveRewrittenLostPages, "Save RewrittenLostPages", "the pages arranged in the page manager") \
    X(saveRewrittenLostOutline, "Save RewrittenLostOutline", "the outline") \
    X(saveRewrittenLostPageContent, "Save RewrittenLostPageContent", "text or pictures edited on the pages") \
    X(saveRewrittenReopen, "Save RewrittenReopen", "Open Again and Save") \
    X(saveErrSourceChanged, "Save ErrSourceChanged", "Another program rewrote this file while it was open here, so this window’s version of it can no longer be read or written, and nothing was made of it. Your changes are kept in the window; saving says which of them can go on the file as it is now.") \
    X(saveErrReopen, "Save ErrReopen", "Another program rewrote the file while it was open here, and it cannot be opened as it is now. Your changes are kept in the window.") \
    X(saveCloseUnopenable, "Save CloseUnopenable", "Another program cut short or rewrote “%@” while it was open here, and it cannot be opened as it is now, so nothing could be written.") \
    X(saveCloseKeptNote, "Save CloseKeptNote", "Don’t Save closes the window without writing the file: your changes are kept with the document and come back when you open it again. Cancel keeps the window open.") \
    X(saveCloseKeptUntilBackNote, "Save CloseKeptUntilBackNote", "Don’t Save closes the window without writing the file: your changes are kept with the document and come back when you open “%@” again once it holds what it held when you opened or last saved it here (put back from a backup, say). Cancel keeps the window open.") \
    X(saveCloseLostNote, "Save CloseLostNote", "Your changes could not be kept anywhere else either: Don’t Save closes the window without them, and Cancel keeps them in the window.") \
    X(saveCheckingFileFormat, "Save CheckingFileFormat", "Checking “%@”…") \
    X(saveCopyChangesKeptTitle, "Save CopyChangesKeptTitle", "Copy Saved Without Some Changes") \
    X(saveCopyChangesKeptMessage, "Save CopyChangesKeptMessage", "These pages cannot be read, so your changes on them could not be written into the copy: %@. They are kept with the copy and come back when you open it in Davu ROR.") \
    X(repairChangesCarried, "Repair ChangesCarried", "Your changes are in the repaired copy.") \
    X(repairChangesNotPlaced, "Repair ChangesNotPlaced", "Repair could not read these pages either, so your changes on them are not in the repaired copy: %@. They stay with the document.") \
    X(repairChangesNotCarried, "Repair ChangesNotCarried", "Your changes could not be put into the repaired copy; they stay with the document.") \
    X(openDamagedMessage, "Open DamagedMessage", "“%@” is damaged and cannot be opened as it is.") \
    X(openRepairRecovers, "Open RepairRecovers", "Repair can recover %d pages of it into a new file in your Documents folder, and open that.") \


// Counts come in a singular and a plural row, and the singular keeps its %d, so both take the same
// argument. The outline pair fits Strings::countText(): 1 gives "1 item", 0 gives "0 items". The
// search summary needs two numbers and so has three forms: 5 results on 2 pages, 5 results on 1
// page, and 1 result on 1 page. A fourth isn't needed, as a single result can't lie on several
// pages. In "Page %d / %d" the current page comes first, then the total; both are integers, so
// swapped arguments go unnoticed.
#define DAVU_STRINGS_NAV(X) \
    X(navPagesTab, "Nav PagesTab", "Pages") \
    X(navOutlineTab, "Nav OutlineTab", "Outline") \
    X(navSearchTab, "Nav SearchTab", "Search") \
    X(navOutlineEmpty, "Nav OutlineEmpty", "No outline yet. Click + to add an item for the current page.") \
    X(navOutlineAddTip, "Nav OutlineAddTip", "Add item (current page)") \
    X(navOutlineRenameTip, "Nav OutlineRenameTip", "Rename selected item") \
    X(navOutlineDeleteTip, "Nav OutlineDeleteTip", "Delete selected item") \
    X(navOutlineNewTitle, "Nav OutlineNewTitle", "New Outline Item") \
    X(navOutlineRenameTitle, "Nav OutlineRenameTitle", "Edit Item (Name + Target Page)") \
    X(navOutlineNamePlaceholder, "Nav OutlineNamePlaceholder", "Item name") \
    X(navOutlinePageFormat, "Nav OutlinePageFormat", "Page %d") \
    X(navSearchPlaceholder, "Nav SearchPlaceholder", "Search in document…") \
    X(navSearchNoResults, "Nav SearchNoResults", "No results") \
    X(navSearchMatchDiacritics, "Nav SearchMatchDiacritics", "Match diacritics") \
    X(navSearchResultPageFormat, "Nav SearchResultPageFormat", "Page %d") \
    X(navManagePages, "Nav ManagePages", "Manage") \
    X(navPageOfFormat, "Nav PageOfFormat", "Page %d / %d") \
    X(navOutlineCountFormat, "Nav OutlineCountFormat", "%d items") \
    X(navOutlineCountOne, "Nav OutlineCountOne", "%d item") \
    X(navOutlineDragHint, "Nav OutlineDragHint", "Drag to reorder · double-click to rename") \
    X(navOutlineTargetPage, "Nav OutlineTargetPage", "Target page") \
    X(navSearchSummaryFormat, "Nav SearchSummaryFormat", "%d results · %d pages") \
    X(navSearchSummaryOnePageFormat, "Nav SearchSummaryOnePageFormat", "%d results · %d page") \
    X(navSearchSummaryOneFormat, "Nav SearchSummaryOneFormat", "%d result · %d page") \
    X(navSearchPrevTip, "Nav SearchPrevTip", "Previous result") \
    X(navSearchNextTip, "Nav SearchNextTip", "Next result") \
    X(navSearchEmptyHint, "Nav SearchEmptyHint", "Type a word to find it in this document.") \
    X(navSearchNoResultsHint, "Nav SearchNoResultsHint", "No matches. Check the spelling or try another word.") \
    X(navSearchSearching, "Nav SearchSearching", "Searching…") \


// pageManagerExportHeaderFormat has no space before its %@; the two suffix rows bring their own at
// the front. With 3 pages, " selected" gives "Export 3 page(s) selected" and " (all)" gives
// "Export 3 page(s) (all)". Trimming the suffixes, or losing that space in a translation, would
// run the words together. pageManagerPdfPagesLeftOut takes the file first and the pages second,
// both as text, so a translation that turns them round needs %2$@ and %1$@. The last rows have
// keys starting with "Share", and shareEmailUnavailable quotes the labels of shareCopyFile and
// shareShowInFolder, so reword those together.
#define DAVU_STRINGS_PAGE_MANAGER(X) \
    X(pageManagerAdd, "PageManager Add", "Add Page") \
    X(pageManagerRotate, "PageManager Rotate", "Rotate") \
    X(pageManagerDuplicate, "PageManager Duplicate", "Duplicate") \
    X(pageManagerDelete, "PageManager Delete", "Delete") \
    X(pageManagerExport, "PageManager Export", "Export") \
    X(pageManagerAddBlank, "PageManager AddBlank", "Blank Page") \
    X(pageManagerAddImage, "PageManager AddImage", "From Image…") \
    X(pageManagerAddPDF, "PageManager AddPDF", "From Another PDF…") \
    X(pageManagerAddImagePrompt, "PageManager AddImagePrompt", "Add Image") \
    X(pageManagerAddPDFPrompt, "PageManager AddPDFPrompt", "Add PDF") \
    X(pageManagerExportHeaderFormat, "PageManager ExportHeaderFormat", "Export %d page(s)%@") \
    X(pageManagerExportHeaderAll, "PageManager ExportHeaderAll", " (all)") \
    X(pageManagerExportHeaderSelected, "PageManager ExportHeaderSelected", " selected") \
    X(pageManagerExportPDF, "PageManager ExportPDF", "Export PDF…") \
    X(pageManagerExportPNG, "PageManager ExportPNG", "Export PNG Images…") \
    X(pageManagerExportPDFToDocs, "PageManager ExportPDFToDocs", "PDF → My Documents") \
    X(pageManagerExportPNGToDocs, "PageManager ExportPNGToDocs", "PNG Images → My Documents") \
    X(pageManagerChooseImageFolder, "PageManager ChooseImageFolder", "Choose Folder for Images") \
    X(pageManagerDone, "PageManager Done", "Done") \
    X(pageManagerExportDoneTitle, "PageManager ExportDoneTitle", "Done") \
    X(pageManagerExportedPDFFormat, "PageManager ExportedPDFFormat", "Exported PDF (%d pages) to My Documents.") \
    X(pageManagerExportedPDFOne, "PageManager ExportedPDFOne", "Exported PDF (%d page) to My Documents.") \
    X(pageManagerExportedPNGFormat, "PageManager ExportedPNGFormat", "Exported %d PNG images to My Documents.") \
    X(pageManagerExportedPNGOne, "PageManager ExportedPNGOne", "Exported %d PNG image to My Documents.") \
    X(pageManagerRevealInFinder, "PageManager RevealInFinder", "Show in Folder") \
    X(pageManagerExportFailTitle, "PageManager ExportFailTitle", "Export Failed") \
    X(pageManagerExportFailMsg, "PageManager ExportFailMsg", "Please try again.") \
    X(pageManagerSegmentAll, "PageManager SegmentAll", "All Pages") \
    X(pageManagerSegmentAnnotated, "PageManager SegmentAnnotated", "Annotated") \
    X(pageManagerEmpty, "PageManager Empty", "No annotated pages") \
    X(pageManagerPageCountSingularFormat, "PageManager PageCountSingularFormat", "%d Page") \
    X(pageManagerPageCountPluralFormat, "PageManager PageCountPluralFormat", "%d Pages") \
    X(pageManagerSelectedFormat, "PageManager SelectedFormat", "%d Selected") \
    X(pageManagerSelectedCountFormat, "PageManager SelectedCountFormat", "%d pages selected") \
    X(pageManagerSelectedCountOne, "PageManager SelectedCountOne", "%d page selected") \
    X(pageManagerCannotDelete, "PageManager CannotDelete", "Cannot Delete") \
    X(pageManagerCannotDeleteMsg, "PageManager CannotDeleteMsg", "A document must keep at least one page.") \
    X(pageManagerDeleteTitleFormat, "PageManager DeleteTitleFormat", "Delete %d Page(s)?") \
    X(pageManagerDeleteMsg, "PageManager DeleteMsg", "The selected pages will be removed from the document.") \
    X(pageManagerSelectAll, "PageManager SelectAll", "Select All") \
    X(pageManagerDeselectAll, "PageManager DeselectAll", "Deselect All") \
    X(pageManagerExtractImages, "PageManager ExtractImages", "Extract as Images") \
    X(pageManagerExtractPDF, "PageManager ExtractPDF", "Extract as PDF") \
    X(pageManagerNavTitle, "PageManager NavTitle", "Manage Pages") \
    X(pageManagerOpenHint, "PageManager OpenHint", "Click to select · double-click to open the page") \
    X(pageManagerShare, "PageManager Share", "Share") \
    X(pageManagerUnreadableTitle, "PageManager UnreadableTitle", "Some Pages Cannot Be Read") \
    X(pageManagerUnreadableRefused, "PageManager UnreadableRefused", "These pages cannot be read, so they can be moved or deleted but not turned, duplicated or exported: %@.") \
    X(pageManagerPdfPagesLeftOut, "PageManager PdfPagesLeftOut", "Some pages of %@ cannot be read and were left out: %@.") \
    X(pageManagerNotArrangedTitle, "PageManager NotArrangedTitle", "Pages Not Changed") \
    X(pageManagerNotArrangedDamaged, "PageManager NotArrangedDamaged", "This file is damaged where it lists these pages of the document, and changing them there would make other apps read the file differently: %@. The document was left as it is.") \
    X(pageManagerNotArrangedHeld, "PageManager NotArrangedHeld", "The file's damage at these pages of the document keeps them where they are: %@. The document was left as it is.") \
    X(pageManagerNotArrangedGeneral, "PageManager NotArrangedGeneral", "This file is damaged, and its pages cannot be changed where it keeps them without other apps reading it differently. The document was left as it is.") \
    X(shareEmail, "Share Email", "Email…") \
    X(shareCopyFile, "Share CopyFile", "Copy File") \
    X(shareShowInFolder, "Share ShowInFolder", "Show in Folder") \
    X(shareEmailUnavailable, "Share EmailUnavailable", "No mail program could be started. Use Copy File or Show in Folder and attach the file to a message yourself.") \


// The page number is printed just as it is passed in. Code that holds a zero-based index has to
// add 1 first, as Strings::pageList() does: index 0 must go in as 1 to read "attached on page 1".
#define DAVU_STRINGS_FILE_PREVIEW(X) \
    X(filePreviewOpenExternal, "FilePreview OpenExternal", "Open in Another App") \
    X(filePreviewSaveCopy, "FilePreview SaveCopy", "Save a Copy") \
    X(filePreviewOnPageFormat, "FilePreview OnPageFormat", "attached on page %d") \


// The two page messages stand for different states and should stay distinct in translation: one
// page can't be read at all, the other took too long to draw and may be tried again. Only the
// second tells the user what to do, so that advice must survive a translation.
#define DAVU_STRINGS_READER(X) \
    X(readerDisplayOptions, "Reader DisplayOptions", "Display Options") \
    X(readerModeVertical, "Reader ModeVertical", "Vertical") \
    X(readerModeHorizontal, "Reader ModeHorizontal", "Horizontal") \
    X(readerModeBook, "Reader ModeBook", "Book") \
    X(readerPageUnreadable, "Reader PageUnreadable", "This page can't be read.") \
    X(readerPageStopped, "Reader PageStopped", "This page took too long to draw. Scroll away and back, or zoom, to try again.") \


// Captions and tips without placeholders. "Zoom Level" is only the heading: a number to show
// beside it must be formatted elsewhere, because a %d added to a translation alone makes lookup()
// fall back to the English text.
#define DAVU_STRINGS_EDITOR(X) \
    X(editorScrollDirectionCaption, "Editor ScrollDirectionCaption", "Scroll Direction") \
    X(editorBackgroundCaption, "Editor BackgroundCaption", "Background") \
    X(editorFitCaption, "Editor FitCaption", "Fit") \
    X(editorZoomCaption, "Editor ZoomCaption", "Zoom Level") \
    X(editorFitWidth, "Editor FitWidth", "Fit Width") \
    X(editorFitPage, "Editor FitPage", "Fit Page") \
    X(editorZoomOutTip, "Editor ZoomOutTip", "Zoom Out") \
    X(editorZoomInTip, "Editor ZoomInTip", "Zoom In") \


// These are names to show, not stored values. They change with the interface language, so code
// that saves or compares a theme must not use them for it.
#define DAVU_STRINGS_THEME(X) \
    X(themeWhite, "Theme White", "White") \
    X(themeSepia, "Theme Sepia", "Sepia") \
    X(themeBlack, "Theme Black", "Black") \


// The ellipsis is one character, not three full stops. It lies outside ASCII, as do the curly
// quotes, the arrows and the middle dots in the families above, so this file must keep its
// encoding when it is edited.
#define DAVU_STRINGS_HUD(X) \
    X(hudEditingText, "HUD EditingText", "Editing text…") \
    X(hudEditingImage, "HUD EditingImage", "Editing image…") \
    X(hudExporting, "HUD Exporting", "Exporting…") \


// A family of one row works like the longer ones. Its row also ends in a backslash, so the blank
// line below closes the macro; without it the next line would be drawn into the list.
#define DAVU_STRINGS_INLINE_EDIT(X) \
    X(inlineEditMove, "InlineEdit Move", "Drag to move") \


// Joins the families in the order that numbers the rows. The toolbar's 11 rows take 0 to 10, so
// saveNoPermissionMessageIndex is 11, and the 45 rows of the save family bring navPagesTabIndex to
// 56. The numbers are made anew at each build and stay inside this file, so families and rows may
// change places; translations hang on the keys. A new family must be added here as well, or its
// members are declared in Strings but never defined, and code that calls them fails to link.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_TOOLBAR(X) \
    DAVU_STRINGS_SAVE(X) \
    DAVU_STRINGS_NAV(X) \
    DAVU_STRINGS_PAGE_MANAGER(X) \
    DAVU_STRINGS_FILE_PREVIEW(X) \
    DAVU_STRINGS_READER(X) \
    DAVU_STRINGS_EDITOR(X) \
    DAVU_STRINGS_THEME(X) \
    DAVU_STRINGS_HUD(X) \
    DAVU_STRINGS_INLINE_EDIT(X) \


// Defines sectionEditorWindow(), which hands out a view of the table; the table is static, so the
// view stays valid after the call. No composed rows are passed, so the table and the slots both
// have 166 elements, and one index serves both: navPagesTab() reads slot 56 with entry 56. The
// slots are set up at compile time, which lets the members be called while other static objects
// are still being built. A key used twice is not noticed here, unlike a repeated member, which
// stops the build.
DAVU_STRINGS_DEFINE_SECTION(sectionEditorWindow, DAVU_STRINGS_SECTION)
