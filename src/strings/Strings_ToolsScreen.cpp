// Catalog entries: document tools: page, alerts, errors and output names.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Many messages state what happened to the output, so choose them by result: toolsErrNotMade and
// toolsErrPagesLost say nothing was saved, while the LeftOut, LeftBlank, Kept and
// WrittenWithoutParts rows describe a result that omits or retains unreadable parts. Argument
// order and type differ: toolsErrPageUnreadable takes page number then file name, toolsDoneMsgOne
// a name, toolsDoneMsgMany a count. In toolsResultSizeDelta the %% prints one percent sign, so "4
// MB", "1 MB" and 75 end in "(75% smaller)". toolsErrCropNothing holds a bare percent sign and
// must be shown as is, not run through a formatter.
#define DAVU_STRINGS_TOOLS(X) \
    X(toolsTitle, "Tools Title", "Tools") \
    X(toolsSearchPlaceholder, "Tools SearchPlaceholder", "Search tools…") \
    X(toolsPopular, "Tools Popular", "Popular") \
    X(toolsNoResults, "Tools NoResults", "No tools found") \
    X(toolsErrTitle, "Tools ErrTitle", "Error") \
    X(toolsErrCannotOpen, "Tools ErrCannotOpen", "Could not open this PDF file.") \
    X(toolsErrWrite, "Tools ErrWrite", "Could not write the output file.") \
    X(toolsErrNotMade, "Tools ErrNotMade", "The output could not be made from this PDF. Nothing was saved.") \
    X(toolsErrProtect, "Tools ErrProtect", "The output could not be protected as this PDF is, so nothing was saved.") \
    X(toolsErrRange, "Tools ErrRange", "Invalid page range.") \
    X(toolsErrRangeRequired, "Tools ErrRangeRequired", "Enter the pages to process.") \
    X(toolsErrDeleteAll, "Tools ErrDeleteAll", "Cannot delete every page of the document.") \
    X(toolsErrChunk, "Tools ErrChunk", "N must be at least 1.") \
    X(toolsErrMixNeedTwo, "Tools ErrMixNeedTwo", "Pick at least 2 PDF files.") \
    X(toolsErrCannotOpenNamed, "Tools ErrCannotOpenNamed", "Could not open \"%@\" as a PDF file. Nothing was made.") \
    X(toolsLeftOutFiles, "Tools LeftOutFiles", "Left out, not unlocked: %@") \
    X(toolsLeftOutUnreadable, "Tools LeftOutUnreadable", "Left out, could not be read: %@") \
    X(toolsLeftBlankUnreadable, "Tools LeftBlankUnreadable", "Left blank, could not be read: %@") \
    X(toolsKeptUnreadable, "Tools KeptUnreadable", "Kept as the file holds them, could not be read: %@") \
    X(toolsWrittenWithoutParts, "Tools WrittenWithoutParts", "Written without fonts, pictures or text that could not be read: %@") \
    X(toolsErrNoPictureRead, "Tools ErrNoPictureRead", "None of the chosen pictures could be read: %@") \
    X(toolsSuffixMerged, "Tools SuffixMerged", "merged") \
    X(toolsSuffixPart, "Tools SuffixPart", "part %d") \
    X(toolsSuffixExtracted, "Tools SuffixExtracted", "extracted") \
    X(toolsSuffixDeleted, "Tools SuffixDeleted", "pages removed") \
    X(toolsSuffixRotated, "Tools SuffixRotated", "rotated") \
    X(toolsSuffixReversed, "Tools SuffixReversed", "reversed") \
    X(toolsSuffixMixed, "Tools SuffixMixed", "mixed") \
    X(toolsPickPDF, "Tools PickPDF", "Choose a PDF") \
    X(toolsPickPDFs, "Tools PickPDFs", "Choose PDF files") \
    X(toolsComingSoon, "Tools ComingSoon", "This tool isn't available on Linux yet.") \
    X(toolsDoneTitle, "Tools DoneTitle", "Done") \
    X(toolsDoneMsgOne, "Tools DoneMsgOne", "Saved \"%@\" to your Documents folder.") \
    X(toolsDoneMsgMany, "Tools DoneMsgMany", "Saved %d files to your Documents folder.") \
    X(toolsRevealInFinder, "Tools RevealInFinder", "Show in Folder") \
    X(toolsPromptPassword, "Tools PromptPassword", "This PDF is locked. Enter its password:") \
    X(toolsErrNotLocked, "Tools ErrNotLocked", "This PDF has no password.") \
    X(toolsErrPwShort, "Tools ErrPwShort", "The password needs at least 4 characters.") \
    X(toolsErrPwMismatch, "Tools ErrPwMismatch", "The passwords don't match.") \
    X(toolsErrNoText, "Tools ErrNoText", "This PDF has no selectable text. For scans, run OCR first.") \
    X(toolsErrOCREmpty, "Tools ErrOCREmpty", "No text could be recognized in this document.") \
    X(toolsErrRepair, "Tools ErrRepair", "No pages could be recovered from this file.") \
    X(toolsErrRender, "Tools ErrRender", "Could not render this page.") \
    X(toolsErrPageUnreadable, "Tools ErrPageUnreadable", "Page %d of \"%@\" could not be read. Nothing was made.") \
    X(toolsErrCompressUnreadable, "Tools ErrCompressUnreadable", "Nothing was made: a compressed copy would lose pages of \"%@\" that could not be read here, though other programs may read them: %@.") \
    X(toolsErrPagesLost, "Tools ErrPagesLost", "The result held %d of its %d pages, so it was not saved.") \
    X(toolsErrCropTooMuch, "Tools ErrCropTooMuch", "The crop margins are too large — no page area remains.") \
    X(toolsErrCropNothing, "Tools ErrCropNothing", "Every margin is 0 %, so nothing would be cropped.") \
    X(toolsErrWatermarkEmpty, "Tools ErrWatermarkEmpty", "Enter the watermark text.") \
    X(toolsErrHFEmpty, "Tools ErrHFEmpty", "Enter at least one of the two fields.") \
    X(toolsErrNoBlank, "Tools ErrNoBlank", "No blank pages were detected.") \
    X(toolsErrTextRead, "Tools ErrTextRead", "Could not read the text file.") \
    X(toolsSuffixProtected, "Tools SuffixProtected", "protected") \
    X(toolsSuffixUnlocked, "Tools SuffixUnlocked", "unlocked") \
    X(toolsSuffixFlattened, "Tools SuffixFlattened", "flattened") \
    X(toolsSuffixRepaired, "Tools SuffixRepaired", "repaired") \
    X(toolsSuffixCompressed, "Tools SuffixCompressed", "compressed") \
    X(toolsSuffixImages, "Tools SuffixImages", "images") \
    X(toolsSuffixText, "Tools SuffixText", "text") \
    X(toolsSuffixWatermarked, "Tools SuffixWatermarked", "watermarked") \
    X(toolsSuffixNumbered, "Tools SuffixNumbered", "numbered") \
    X(toolsSuffixCropped, "Tools SuffixCropped", "cropped") \
    X(toolsSuffixNUp, "Tools SuffixNUp", "n-up") \
    X(toolsSuffixCombined, "Tools SuffixCombined", "one page") \
    X(toolsSuffixGrayscale, "Tools SuffixGrayscale", "greyscale") \
    X(toolsSuffixInverted, "Tools SuffixInverted", "inverted") \
    X(toolsSuffixRasterized, "Tools SuffixRasterized", "rasterized") \
    X(toolsSuffixHeaderFooter, "Tools SuffixHeaderFooter", "header-footer") \
    X(toolsSuffixBackground, "Tools SuffixBackground", "background") \
    X(toolsSuffixNoAnnots, "Tools SuffixNoAnnots", "no annotations") \
    X(toolsSuffixMeta, "Tools SuffixMeta", "metadata edited") \
    X(toolsSuffixNoMeta, "Tools SuffixNoMeta", "metadata removed") \
    X(toolsSuffixNoBlank, "Tools SuffixNoBlank", "blank pages removed") \
    X(toolsSuffixFixedSize, "Tools SuffixFixedSize", "resized") \
    X(toolsImageFileName, "Tools ImageFileName", "Page %03d") \
    X(toolsTxtPageHeader, "Tools TxtPageHeader", "— Page %d —") \
    X(toolsPageWordFormat, "Tools PageWordFormat", "Page %d") \
    X(toolsImagesPDFName, "Tools ImagesPDFName", "Images") \
    X(toolsHudWorking, "Tools HudWorking", "Working…") \
    X(toolsOpenInEditor, "Tools OpenInEditor", "Open in Editor") \
    X(toolsResultSizeDelta, "Tools ResultSizeDelta", "%@ → %@ (%d%% smaller)") \
    X(toolsResultKeptPassword, "Tools ResultKeptPassword", "Kept the original file's password") \
    X(toolsPwDifferTitle, "Tools PwDifferTitle", "Set a password for the result") \
    X(toolsPwDifferMessage, "Tools PwDifferMessage", "The selected files have different passwords. Enter a password to lock the result.") \
    X(toolsPwDifferLock, "Tools PwDifferLock", "Lock") \
    X(toolsPwDifferNone, "Tools PwDifferNone", "Don't set a password") \
    X(toolsResultNewPassword, "Tools ResultNewPassword", "Locked with the new password") \
    X(toolsPickImages, "Tools PickImages", "Choose images") \
    X(toolsPickText, "Tools PickText", "Choose a text file") \


// The suffix rows reached through this list are short lower-case words meant for output names, and
// toolsSuffixPart needs a number, so 2 gives "part 2". toolsImageFileName pads to three digits:
// page 7 becomes "Page 007" and page 1000 stays "Page 1000", so names sort in page order up to
// 999. toolsPageWordFormat is the unpadded form. toolsErrPwShort has its minimum of 4 characters
// typed into the sentence, so a change to that limit must be repeated in the text and its
// translations.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_TOOLS(X) \


// Takes the list by name, so it has to stay below all the definitions it expands. The rows become
// part of the catalog through this line alone; without it the macros above would produce nothing.
DAVU_STRINGS_DEFINE_SECTION(sectionToolsScreen, DAVU_STRINGS_SECTION)
