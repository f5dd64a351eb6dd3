// Catalog entries: home window, dashboard and library.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Rows for the dashboard, held as a list macro: the caller passes the name of a row macro as X,
// and each line becomes one call of it with member, key and default. Nothing separates the rows
// but white space, so X must supply any comma or semicolon itself. Commas inside the quotes, as in
// "Add text, images & symbols", do not split the arguments. In the two date patterns the single
// quotes mark literal text, so 14:05 gives "Today, 14:05"; unquoted letters would be read as date
// fields. Noon and afternoon greetings share an English text but keep separate keys, so they can
// differ in a translation.
#define DAVU_STRINGS_DASH(X) \
    X(dashRecentTitle, "Dash RecentTitle", "Recently Opened") \
    X(dashSearchPlaceholder, "Dash SearchPlaceholder", "Search documents by name…") \
    X(dashSubtitle, "Dash Subtitle", "What would you like to do with your PDFs today?") \
    X(dashPopularTools, "Dash PopularTools", "Popular Tools") \
    X(dashDropTitle, "Dash DropTitle", "Drag & drop a PDF here") \
    X(dashDropSubtitle, "Dash DropSubtitle", "Upload a file to start editing, signing, converting or combining.") \
    X(dashChooseFile, "Dash ChooseFile", "Choose File from Computer") \
    X(dashNewDocTitle, "Dash NewDocTitle", "New Document") \
    X(dashNewDocSub, "Dash NewDocSub", "Create a blank PDF to get started") \
    X(dashEditTitle, "Dash EditTitle", "Edit PDF") \
    X(dashEditSub, "Dash EditSub", "Add text, images & symbols") \
    X(dashMergeTitle, "Dash MergeTitle", "Merge Files") \
    X(dashMergeSub, "Dash MergeSub", "Combine PDFs (in Manage Pages)") \
    X(dashSplitTitle, "Dash SplitTitle", "Split PDF") \
    X(dashSplitSub, "Dash SplitSub", "Split / export pages (in Manage Pages)") \
    X(dashSignTitle, "Dash SignTitle", "E-Sign") \
    X(dashSignSub, "Dash SignSub", "Add a signature to a document") \
    X(dashColName, "Dash ColName", "DOCUMENT NAME") \
    X(dashColDate, "Dash ColDate", "DATE OPENED") \
    X(dashColSize, "Dash ColSize", "SIZE") \
    X(dashSearchResults, "Dash SearchResults", "Search Results") \
    X(dashNoRecent, "Dash NoRecent", "No documents opened recently.") \
    X(dashNoMatchFormat, "Dash NoMatchFormat", "No documents match “%@”.") \
    X(dashGreetMorning, "Dash GreetMorning", "Good morning!") \
    X(dashGreetNoon, "Dash GreetNoon", "Good afternoon!") \
    X(dashGreetAfternoon, "Dash GreetAfternoon", "Good afternoon!") \
    X(dashGreetEvening, "Dash GreetEvening", "Good evening!") \
    X(dashTodayFormat, "Dash TodayFormat", "'Today,' HH:mm") \
    X(dashYesterdayFormat, "Dash YesterdayFormat", "'Yesterday,' HH:mm") \


// The last row also ends in a backslash, so the blank line after it belongs to the macro and
// closes it. Without that blank line the next #define would be pulled into this body. A note
// between rows must use the block comment form, because a line comment ending in a backslash would
// swallow the row below it.
#define DAVU_STRINGS_HOME(X) \
    X(homeMenuMain, "Home MenuMain", "MAIN MENU") \
    X(homeQuickAccess, "Home QuickAccess", "QUICK ACCESS") \
    X(homeDashboard, "Home Dashboard", "Home") \
    X(homeTools, "Home Tools", "Tools") \
    X(homeRecent, "Home Recent", "Recent") \
    X(homeStarred, "Home Starred", "Starred") \
    X(homeStarredMsg, "Home StarredMsg", "Star your documents — coming soon.") \
    X(homeSecurity, "Home Security", "Security & Signatures") \
    X(homeSecurityMsg, "Home SecurityMsg", "Manage passwords & signatures — coming soon.") \


// Counts come in pairs that both take an integer: 1 with fbFileCountOne gives "1 item", and 5 with
// fbFileCountFormat gives "5 items". The copy suffixes differ in that only the second takes a
// number, so 2 gives "copy 2" while fbCopySuffix is used as it stands. The %@ in fbInvalidName
// takes the rejected name as an object, and the curly quotes around it need no escaping as
// straight ones would. The row shareCopy keeps its own "Share" key prefix although it sits in this
// list, so look rows up by key and not by group.
#define DAVU_STRINGS_FB(X) \
    X(fbBack, "FB Back", "Back") \
    X(fbNewFolder, "FB NewFolder", "New Folder") \
    X(fbNewFolderEllipsis, "FB NewFolderEllipsis", "New Folder…") \
    X(fbAddFolder, "FB AddFolder", "Add Folder…") \
    X(fbNewDocument, "FB NewDocument", "New Document") \
    X(fbLibrary, "FB Library", "Library") \
    X(fbEmptyHome, "FB EmptyHome", "No documents yet.\nClick “New Document” to create one, or “Add Folder…” to pin a folder.") \
    X(fbEmptyFolder, "FB EmptyFolder", "This folder is empty.") \
    X(fbRecentlyEdited, "FB RecentlyEdited", "Recently Edited") \
    X(fbFolders, "FB Folders", "Folders") \
    X(fbAddPrompt, "FB AddPrompt", "Add") \
    X(fbAddMessage, "FB AddMessage", "Choose a folder to add to the Library") \
    X(fbFolderName, "FB FolderName", "Folder name:") \
    X(fbRefresh, "FB Refresh", "Refresh") \
    X(shareCopy, "Share Copy", "Copy") \
    X(fbOpenFolder, "FB OpenFolder", "Open Folder") \
    X(fbRemoveFromLibrary, "FB RemoveFromLibrary", "Remove from Library") \
    X(fbRenameEllipsis, "FB RenameEllipsis", "Rename…") \
    X(fbDuplicate, "FB Duplicate", "Duplicate") \
    X(fbMoveToTrash, "FB MoveToTrash", "Move to Trash") \
    X(fbNewName, "FB NewName", "New name:") \
    X(fbCopySuffix, "FB CopySuffix", "copy") \
    X(fbCopySuffixFormat, "FB CopySuffixFormat", "copy %d") \
    X(fbSearchPlaceholder, "FB SearchPlaceholder", "Search this folder…") \
    X(fbSort, "FB Sort", "Sort by") \
    X(fbSortName, "FB SortName", "Name") \
    X(fbSortModified, "FB SortModified", "Date Modified") \
    X(fbSortSize, "FB SortSize", "Size") \
    X(fbViewGrid, "FB ViewGrid", "Grid") \
    X(fbViewList, "FB ViewList", "List") \
    X(fbDocuments, "FB Documents", "Documents") \
    X(fbFileCountFormat, "FB FileCountFormat", "%d items") \
    X(fbFileCountOne, "FB FileCountOne", "%d item") \
    X(fbInvalidName, "FB InvalidName", "The name “%@” can’t be used. A name can’t contain “/” or be “.” or “..”.") \


// Several rows show the same English under different keys, such as "PDF document" for both
// fmInfoKindPDF and fmInfoPDFSection, or "Folder" for both fmInfoKindFolder and fmInfoPath.
// Merging them would force one wording on both uses. fmInfoKindGeneric needs a type name, so "CSV"
// gives "CSV file", whereas an empty name would leave " file" with a leading space; fmInfoKindFile
// takes no argument. The page counts form a pair like the item counts: 1 gives "1 page" and 12
// gives "12 pages".
#define DAVU_STRINGS_FM(X) \
    X(fmInfoSize, "FM InfoSize", "Size") \
    X(fmInfoCreated, "FM InfoCreated", "Created") \
    X(fmInfoModified, "FM InfoModified", "Modified") \
    X(fmInfoPages, "FM InfoPages", "Pages") \
    X(fmInfoTitle, "FM InfoTitle", "File Info") \
    X(fmInfoOverview, "FM InfoOverview", "Overview") \
    X(fmInfoKind, "FM InfoKind", "Kind") \
    X(fmInfoKindFolder, "FM InfoKindFolder", "Folder") \
    X(fmInfoKindPDF, "FM InfoKindPDF", "PDF document") \
    X(fmInfoKindImage, "FM InfoKindImage", "Image") \
    X(fmInfoKindZip, "FM InfoKindZip", "ZIP archive") \
    X(fmInfoKindWord, "FM InfoKindWord", "Word document") \
    X(fmInfoKindText, "FM InfoKindText", "Plain text") \
    X(fmInfoKindFile, "FM InfoKindFile", "File") \
    X(fmInfoKindGeneric, "FM InfoKindGeneric", "%@ file") \
    X(fmInfoFolderBadge, "FM InfoFolderBadge", "FOLDER") \
    X(fmInfoContents, "FM InfoContents", "Contents") \
    X(fmInfoFiles, "FM InfoFiles", "Files") \
    X(fmInfoSubfolders, "FM InfoSubfolders", "Subfolders") \
    X(fmInfoPDFSection, "FM InfoPDFSection", "PDF document") \
    X(fmInfoPageSize, "FM InfoPageSize", "Page size") \
    X(fmInfoVersion, "FM InfoVersion", "PDF version") \
    X(fmInfoProtected, "FM InfoProtected", "Password protected") \
    X(fmInfoAllowsPrint, "FM InfoAllowsPrint", "Printing allowed") \
    X(fmInfoAllowsCopy, "FM InfoAllowsCopy", "Copying allowed") \
    X(fmInfoOutline, "FM InfoOutline", "Table of contents") \
    X(fmInfoAnnotations, "FM InfoAnnotations", "Annotations") \
    X(fmInfoLockedHint, "FM InfoLockedHint", "Details") \
    X(fmInfoLockedMsg, "FM InfoLockedMsg", "Unlock the file to view page details") \
    X(fmInfoYes, "FM InfoYes", "Yes") \
    X(fmInfoNo, "FM InfoNo", "No") \
    X(fmInfoMetaSection, "FM InfoMetaSection", "Metadata") \
    X(fmInfoMetaTitle, "FM InfoMetaTitle", "Title") \
    X(fmInfoMetaAuthor, "FM InfoMetaAuthor", "Author") \
    X(fmInfoMetaSubject, "FM InfoMetaSubject", "Subject") \
    X(fmInfoMetaKeywords, "FM InfoMetaKeywords", "Keywords") \
    X(fmInfoMetaCreator, "FM InfoMetaCreator", "Created with") \
    X(fmInfoMetaProducer, "FM InfoMetaProducer", "Producer") \
    X(fmInfoImageSection, "FM InfoImageSection", "Image") \
    X(fmInfoDimensions, "FM InfoDimensions", "Dimensions") \
    X(fmInfoMegapixels, "FM InfoMegapixels", "Resolution") \
    X(fmInfoLocation, "FM InfoLocation", "Location") \
    X(fmInfoPath, "FM InfoPath", "Folder") \
    X(fmMyFiles, "FM MyFiles", "My Documents") \
    X(fmExportFlattened, "FM ExportFlattened", "Export Flattened…") \
    X(fmShare, "FM Share", "Share…") \
    X(fmGetInfo, "FM GetInfo", "Get Info") \
    X(fmInfoPageCountFormat, "FM InfoPageCountFormat", "%d pages") \
    X(fmInfoPageCountOne, "FM InfoPageCountOne", "%d page") \


// Joins the group lists into one by handing the same X down to each. With a row macro F, the
// expansion starts at F(dashRecentTitle, ...) and runs through the home, FB and FM rows in that
// order. A new group list contributes nothing until it is named here.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_DASH(X) \
    DAVU_STRINGS_HOME(X) \
    DAVU_STRINGS_FB(X) \
    DAVU_STRINGS_FM(X) \


// DAVU_STRINGS_SECTION is passed without parentheses, so the preprocessor hands over its name
// instead of expanding it, and the macro from StringSection.h can apply it to a row macro of its
// own. The lists must be defined above this line, since they are looked up when it is expanded.
DAVU_STRINGS_DEFINE_SECTION(sectionHomeLibrary, DAVU_STRINGS_SECTION)
