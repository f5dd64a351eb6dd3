/*
 * Checks that the string catalog and the readers in Strings agree on keys, member names and texts.
 * StringCatalog::entries() supplies the raw side (key, UTF-8 English, optional member name), the
 * Strings functions supply what callers get, and handwritten tables state what both must yield.
 * entriesByKey turns the raw side into a map for lookup by key, while memberNameFor derives a
 * reader's name from its key. Some tests compare addresses instead of characters, because repeated
 * reads must hand out one kept QString. There is no fixture, yet the tests share the process-wide
 * lookup counter and kept texts, so the threaded test needs an entry that nothing has read before
 * it.
 */
#include "strings/StringCatalog.h"
#include "strings/Strings.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <latch>
#include <map>
#include <set>
#include <thread>

namespace davu {
namespace {

using Reader = const QString& (*)();

// One expectation that ties three independent things together: the key in the catalog, the reader
// function that should serve that key, and the English text both must produce. A wrong pairing of
// key and reader shows up when their texts differ.
struct Sample {
    // Converted with fromLatin1 wherever it is used, so it has to stay within Latin-1; it also
    // labels failures.
    const char* key;
    Reader member;
    // A UTF-16 literal, so the expected text does not pass through the narrow encoding used for
    // the catalog's own text. It is read up to its terminating zero. Write out the actual wording
    // rather than deriving it from the key: "Tool Highlighter" reads "Marker", while "Tool Marker"
    // reads "Brush".
    const char16_t* english;
};

// Entries from every family: the first and last of each, and those whose text
// is easy to get wrong (typographic characters, line breaks, placeholders,
// leading blanks, straight quotes, the texts reworded for this platform).
const Sample samples[] = {
    {"Common Cancel", &Strings::commonCancel, u"Cancel"},
    {"Common Saved", &Strings::commonSaved, u"Saved"},
    {"Tool Select", &Strings::toolSelect, u"Select"},
    {"Tool Highlighter", &Strings::toolHighlighter, u"Marker"},
    {"Tool Marker", &Strings::toolMarker, u"Brush"},
    {"Tool Chart", &Strings::toolChart, u"Chart"},
    {"Shape Rectangle", &Strings::shapeRectangle, u"Rectangle"},
    {"Shape PolyClosed", &Strings::shapePolyClosed, u"Polygon"},
    {"Markup Highlight", &Strings::markupHighlight, u"Highlight"},
    {"Markup Squiggly", &Strings::markupSquiggly, u"Squiggly"},
    {"Category Annotate", &Strings::categoryAnnotate, u"Annotate"},
    {"Category FillSign", &Strings::categoryFillSign, u"Fill & Sign"},
    {"Category FillSignShort", &Strings::categoryFillSignShort, u"Sign"},
    {"Category Chart", &Strings::categoryChart, u"Chart"},
    {"Border Solid", &Strings::borderSolid, u"Solid"},
    {"Border DashDotDot", &Strings::borderDashDotDot, u"Dash Dot Dot"},
    {"Hatch None", &Strings::hatchNone, u"None"},
    {"Hatch Dots", &Strings::hatchDots, u"Dots"},
    {"Arrow None", &Strings::arrowNone, u"No Arrow"},
    {"Arrow Double", &Strings::arrowDouble, u"Double"},
    {"NoteIcon Comment", &Strings::noteIconComment, u"Comment"},
    {"NoteIcon Question", &Strings::noteIconQuestion, u"Question"},
    {"NoteIcon Bell", &Strings::noteIconBell, u"Reminder"},
    {"NoteIcon Done", &Strings::noteIconDone, u"Done"},
    {"Signature Hint", &Strings::signatureHint, u"Sign above the line"},
    {"Signature Rotate90", &Strings::signatureRotate90, u"Rotate 90°"},
    {"Signature ImageNoBackground", &Strings::signatureImageNoBackground, u"Can't separate the background: the image has a multicolored background. Turn off “Remove white background” to keep the image as is, or retake it on white paper."},
    {"Signature LibraryFullFormat", &Strings::signatureLibraryFullFormat, u"The library already has %d signatures — delete some to save more"},
    {"Signature ImageFormatsMac", &Strings::signatureImageFormatsMac, u"or drag an image here, paste with Ctrl+V · PNG, JPG, HEIC or the first page of a PDF"},
    {"Signature Color", &Strings::signatureColor, u"Color"},
    {"TextEdit Title", &Strings::textEditTitle, u"Edit Text"},
    {"TextEdit HintClickHold", &Strings::textEditHintClickHold, u"Click to edit • Hold empty space to add text"},
    {"TextEdit RotatedUnsupported", &Strings::textEditRotatedUnsupported, u"Scanned page is rotated — text editing not supported yet"},
    {"TextEdit OCRNeedMacOS14", &Strings::textEditOCRNeedMacOS14, u"Vietnamese recognition requires the Vietnamese text-recognition language data to be installed"},
    {"TextEdit OCRNoText", &Strings::textEditOCRNoText, u"No text found on the scanned page"},
    {"ImageEdit HintClick", &Strings::imageEditHintClick, u"Click an image in an orange frame to move, resize, replace or delete it"},
    {"ImageEdit InspectorHint", &Strings::imageEditInspectorHint, u"Click the orange frame around an ORIGINAL page image to edit it in place: drag/resize, Replace… (previewed) or Delete, then click Done to apply (Cancel to discard)."},
    {"EraseText Hint", &Strings::eraseTextHint, u"Drag a box over the page's original text to erase it"},
    {"EraseText NoText", &Strings::eraseTextNoText, u"No original text found in this region"},
    {"Image EditFailTitle", &Strings::imageEditFailTitle, u"Edit Image"},
    {"Image EditFailMsg", &Strings::imageEditFailMsg, u"Couldn't edit the image. The file was left unchanged."},
    {"Password OpenTitle", &Strings::passwordOpenTitle, u"Password"},
    {"Password StrengthFormat", &Strings::passwordStrengthFormat, u"%@ · %d characters"},
    {"Password NoRecoveryWarning", &Strings::passwordNoRecoveryWarning, u"Davu ROR can't recover the document if you forget this password."},
    {"Password ProtectedDesc", &Strings::passwordProtectedDesc, u"Anyone opening this file must enter the password."},
    {"Redact ApplyTitle", &Strings::redactApplyTitle, u"Apply Redactions?"},
    {"Redact FailTitle", &Strings::redactFailTitle, u"Couldn't Apply Redactions"},
    {"Link Title", &Strings::linkTitle, u"Link"},
    {"Link Remove", &Strings::linkRemove, u"Remove Link"},
    {"Note NewTitle", &Strings::noteNewTitle, u"New Note"},
    {"Note Placeholder", &Strings::notePlaceholder, u"Write a comment…"},
    {"Comment Author Title", &Strings::commentAuthorTitle, u"Display name for comments"},
    {"Comment Author Desc", &Strings::commentAuthorDesc, u"Saved in the comments and markups you add. Leave empty to stay anonymous."},
    {"FreeText NewTitle", &Strings::freeTextNewTitle, u"Add Text"},
    {"FreeText Placeholder", &Strings::freeTextPlaceholder, u"Type text…"},
    {"FreeText StyleHint", &Strings::freeTextStyleHint, u"Change font, size and color in the Properties panel on the right. Ctrl+Enter to finish."},
    {"StampPicker Title", &Strings::stampPickerTitle, u"Stamps"},
    {"StickerPicker Title", &Strings::stickerPickerTitle, u"Stickers"},
    {"Picker NoResults", &Strings::pickerNoResults, u"No results found"},
    {"Picker SearchStamps", &Strings::pickerSearchStamps, u"Search stamps…"},
    {"Picker SearchStickers", &Strings::pickerSearchStickers, u"Search stickers…"},
    {"Picker StampCountFormat", &Strings::pickerStampCountFormat, u"%d stamps"},
    {"Picker StickerHintFormat", &Strings::pickerStickerHintFormat, u"Click to place · %d packs, %d stickers"},
    {"Measure ScaleTitle", &Strings::measureScaleTitle, u"Scale"},
    {"Measure HintPoly", &Strings::measureHintPoly, u"Click to add points · click the first point or double-click to finish (Esc to cancel)"},
    {"Measure SelfIntersect", &Strings::measureSelfIntersect, u"The outline crosses itself — the area may be wrong."},
    {"Measure DocScaleSubtitle", &Strings::measureDocScaleSubtitle, u"Document scale · used for new measurements"},
    {"Measure StartCalibration", &Strings::measureStartCalibration, u"Start Calibration"},
    {"Toolbar AllTools", &Strings::toolbarAllTools, u"All tools"},
    {"Toolbar More", &Strings::toolbarMore, u"More"},
    {"Save NoPermissionMessage", &Strings::saveNoPermissionMessage, u"Davu ROR doesn't have permission to save this file here. Click Save to allow replacing it, or choose another location."},
    {"Nav PagesTab", &Strings::navPagesTab, u"Pages"},
    {"Nav OutlinePageFormat", &Strings::navOutlinePageFormat, u"Page %d"},
    {"Nav SearchPlaceholder", &Strings::navSearchPlaceholder, u"Search in document…"},
    {"Nav SearchResultPageFormat", &Strings::navSearchResultPageFormat, u"Page %d"},
    {"Nav SearchSummaryFormat", &Strings::navSearchSummaryFormat, u"%d results · %d pages"},
    {"Nav SearchNoResultsHint", &Strings::navSearchNoResultsHint, u"No matches. Check the spelling or try another word."},
    {"PageManager Add", &Strings::pageManagerAdd, u"Add Page"},
    {"PageManager AddImage", &Strings::pageManagerAddImage, u"From Image…"},
    {"PageManager AddPDF", &Strings::pageManagerAddPDF, u"From Another PDF…"},
    {"PageManager ExportHeaderFormat", &Strings::pageManagerExportHeaderFormat, u"Export %d page(s)%@"},
    {"PageManager ExportHeaderAll", &Strings::pageManagerExportHeaderAll, u" (all)"},
    {"PageManager ExportHeaderSelected", &Strings::pageManagerExportHeaderSelected, u" selected"},
    {"PageManager RevealInFinder", &Strings::pageManagerRevealInFinder, u"Show in Folder"},
    {"PageManager Share", &Strings::pageManagerShare, u"Share"},
    {"FilePreview OpenExternal", &Strings::filePreviewOpenExternal, u"Open in Another App"},
    {"FilePreview OnPageFormat", &Strings::filePreviewOnPageFormat, u"attached on page %d"},
    {"Reader DisplayOptions", &Strings::readerDisplayOptions, u"Display Options"},
    {"Reader ModeBook", &Strings::readerModeBook, u"Book"},
    {"Reader PageStopped", &Strings::readerPageStopped, u"This page took too long to draw. Scroll away and back, or zoom, to try again."},
    {"Editor ScrollDirectionCaption", &Strings::editorScrollDirectionCaption, u"Scroll Direction"},
    {"Editor ZoomInTip", &Strings::editorZoomInTip, u"Zoom In"},
    {"Theme White", &Strings::themeWhite, u"White"},
    {"Theme Black", &Strings::themeBlack, u"Black"},
    {"HUD EditingText", &Strings::hudEditingText, u"Editing text…"},
    {"HUD EditingImage", &Strings::hudEditingImage, u"Editing image…"},
    {"HUD Exporting", &Strings::hudExporting, u"Exporting…"},
    {"InlineEdit Move", &Strings::inlineEditMove, u"Drag to move"},
    {"Inspector Title", &Strings::inspectorTitle, u"Properties"},
    {"Inspector TitleForFormat", &Strings::inspectorTitleForFormat, u"Properties: %@"},
    {"Inspector CustomColorTip", &Strings::inspectorCustomColorTip, u"Custom color…"},
    {"Inspector EmptyTitle", &Strings::inspectorEmptyTitle, u"Nothing selected"},
    {"Anno Ink", &Strings::annoInk, u"Ink"},
    {"Anno Annotation", &Strings::annoAnnotation, u"Annotation"},
    {"Align Left", &Strings::alignLeft, u"Left"},
    {"Align Bottom", &Strings::alignBottom, u"Bottom"},
    {"AnnList Title", &Strings::annListTitle, u"Annotations (%d)"},
    {"AnnList PageFmt", &Strings::annListPageFmt, u"p. %d"},
    {"AnnList AudioFmt", &Strings::annListAudioFmt, u"Voice %ds"},
    {"AnnList ToPage", &Strings::annListToPage, u"→ page %d"},
    {"AnnList GroupChart", &Strings::annListGroupChart, u"Chart"},
    {"Selection SizeFormat", &Strings::selectionSizeFormat, u"%1$d × %2$d pt"},
    {"Selection AngleFormat", &Strings::selectionAngleFormat, u"%d°"},
    {"Selection RotateLeft", &Strings::selectionRotateLeft, u"Left 90°"},
    {"Selection RotateRight", &Strings::selectionRotateRight, u"Right 90°"},
    {"Selection KeysHint", &Strings::selectionKeysHint, u"Arrow keys: move 1 pt · Shift + arrow: 10 pt\nShift + drag corner: keep proportions · Alt + drag: from center\nShift + rotate: snap 15° · Esc: deselect"},
    {"Selection ImageFileName", &Strings::selectionImageFileName, u"%1$@-annotation-%2$d"},
    {"Selection DistributeV", &Strings::selectionDistributeV, u"Distribute Vertically"},
    {"Ctx EditText", &Strings::ctxEditText, u"Edit Text…"},
    {"Ctx EditNote", &Strings::ctxEditNote, u"Edit Note…"},
    {"Ctx EditLink", &Strings::ctxEditLink, u"Edit Link…"},
    {"Ctx EditChart", &Strings::ctxEditChart, u"Edit Chart…"},
    {"Ctx DeleteCountFormat", &Strings::ctxDeleteCountFormat, u"Delete %d Items"},
    {"Ctx DeleteCountOne", &Strings::ctxDeleteCountOne, u"Delete %d Item"},
    {"Audio RecorderTitle", &Strings::audioRecorderTitle, u"Voice Recording"},
    {"Audio RecordIdle", &Strings::audioRecordIdle, u"● Record"},
    {"Audio RecordStop", &Strings::audioRecordStop, u"■ Stop"},
    {"Audio RecordFailFormat", &Strings::audioRecordFailFormat, u"Couldn't record: %@"},
    {"Audio Resume", &Strings::audioResume, u"Resume"},
    {"More Share", &Strings::moreShare, u"Share"},
    {"More AnnotationList", &Strings::moreAnnotationList, u"Annotation List"},
    {"SaveAsCopy Success", &Strings::saveAsCopySuccess, u"Copy saved"},
    {"SaveAsCopy Failed", &Strings::saveAsCopyFailed, u"Could not save the copy."},
    {"SignedDoc Banner", &Strings::signedDocBanner, u"Digitally signed document — saving to this file will invalidate the signature"},
    {"SignedDoc Discard", &Strings::signedDocDiscard, u"Don’t Save"},
    {"SignedDoc CopySaved", &Strings::signedDocCopySaved, u"Saved as a copy “%@”"},
    {"SignedDoc DismissBanner", &Strings::signedDocDismissBanner, u"Dismiss"},
    {"GoToPage OfPages", &Strings::goToPageOfPages, u"of %d pages"},
    {"GoToPage Last", &Strings::goToPageLast, u"Last page"},
    {"Reduce CurrentSize", &Strings::reduceCurrentSize, u"Current size"},
    {"Reduce NoGain", &Strings::reduceNoGain, u"This file is already optimized — it can’t be reduced further."},
    {"Reduce SmallestDesc", &Strings::reduceSmallestDesc, u"Smallest file — images drop to low resolution; text stays selectable."},
    {"Reduce BalancedDesc", &Strings::reduceBalancedDesc, u"Sharp enough to read and print — recommended."},
    {"Reduce SharpestDesc", &Strings::reduceSharpestDesc, u"Keeps high quality, shrinks less."},
    {"Export Failed", &Strings::exportFailed, u"Could not export the file."},
    {"Print Failed", &Strings::printFailed, u"Could not print the document."},
    {"Tools Title", &Strings::toolsTitle, u"Tools"},
    {"Tools SearchPlaceholder", &Strings::toolsSearchPlaceholder, u"Search tools…"},
    {"Tools SuffixPart", &Strings::toolsSuffixPart, u"part %d"},
    {"Tools ComingSoon", &Strings::toolsComingSoon, u"This tool isn't available on Linux yet."},
    {"Tools DoneMsgOne", &Strings::toolsDoneMsgOne, u"Saved \"%@\" to your Documents folder."},
    {"Tools RevealInFinder", &Strings::toolsRevealInFinder, u"Show in Folder"},
    {"Tools ImageFileName", &Strings::toolsImageFileName, u"Page %03d"},
    {"Tools TxtPageHeader", &Strings::toolsTxtPageHeader, u"— Page %d —"},
    {"Tools ResultSizeDelta", &Strings::toolsResultSizeDelta, u"%@ → %@ (%d%% smaller)"},
    {"Tools PickText", &Strings::toolsPickText, u"Choose a text file"},
    {"ToolCat Organize", &Strings::toolCatOrganize, u"Organize"},
    {"ToolCat Optimize", &Strings::toolCatOptimize, u"Optimize"},
    {"ToolTask Merge", &Strings::toolTaskMerge, u"Merge PDF"},
    {"ToolTask Sign", &Strings::toolTaskSign, u"eSign"},
    {"ToolTask Grayscale", &Strings::toolTaskGrayscale, u"Greyscale PDF"},
    {"ToolTask Rasterize", &Strings::toolTaskRasterize, u"Rasterize PDF"},
    {"Menu About", &Strings::menuAbout, u"About %@"},
    {"Menu CheckForUpdates", &Strings::menuCheckForUpdates, u"Check for Updates…"},
    {"Menu Hide", &Strings::menuHide, u"Hide %@"},
    {"Menu Quit", &Strings::menuQuit, u"Quit %@"},
    {"Menu FAQ", &Strings::menuFAQ, u"Frequently Asked Questions"},
    {"Mac MenuTools", &Strings::macMenuTools, u"Tools"},
    {"Mac MenuPageManager", &Strings::macMenuPageManager, u"Manage Pages…"},
    {"Mac MenuPassword", &Strings::macMenuPassword, u"Password…"},
    {"Dash RecentTitle", &Strings::dashRecentTitle, u"Recently Opened"},
    {"Dash SearchPlaceholder", &Strings::dashSearchPlaceholder, u"Search documents by name…"},
    {"Dash NoMatchFormat", &Strings::dashNoMatchFormat, u"No documents match “%@”."},
    {"Dash TodayFormat", &Strings::dashTodayFormat, u"'Today,' HH:mm"},
    {"Dash YesterdayFormat", &Strings::dashYesterdayFormat, u"'Yesterday,' HH:mm"},
    {"Home MenuMain", &Strings::homeMenuMain, u"MAIN MENU"},
    {"Home StarredMsg", &Strings::homeStarredMsg, u"Star your documents — coming soon."},
    {"Home SecurityMsg", &Strings::homeSecurityMsg, u"Manage passwords & signatures — coming soon."},
    {"FB Back", &Strings::fbBack, u"Back"},
    {"FB NewFolderEllipsis", &Strings::fbNewFolderEllipsis, u"New Folder…"},
    {"FB AddFolder", &Strings::fbAddFolder, u"Add Folder…"},
    {"FB EmptyHome", &Strings::fbEmptyHome, u"No documents yet.\nClick “New Document” to create one, or “Add Folder…” to pin a folder."},
    {"FB FileCountFormat", &Strings::fbFileCountFormat, u"%d items"},
    {"FM InfoSize", &Strings::fmInfoSize, u"Size"},
    {"FM InfoKindGeneric", &Strings::fmInfoKindGeneric, u"%@ file"},
    {"FM ExportFlattened", &Strings::fmExportFlattened, u"Export Flattened…"},
    {"FM Share", &Strings::fmShare, u"Share…"},
    {"FM InfoPageCountFormat", &Strings::fmInfoPageCountFormat, u"%d pages"},
    {"ST Website", &Strings::stWebsite, u"Davu ROR Website"},
    {"ST Title", &Strings::stTitle, u"Settings"},
    {"ST ShareText", &Strings::stShareText, u"Check out Davu ROR – read, edit & sign PDFs: %@"},
    {"ST MenuSettings", &Strings::stMenuSettings, u"Settings…"},
    {"ST VersionFormat", &Strings::stVersionFormat, u"Version %@"},
    {"ST ScrollDesc", &Strings::stScrollDesc, u"When opening a document — change it quickly with the editor’s Display button"},
    {"ST SignaturesDesc", &Strings::stSignaturesDesc, u"Reuse them when signing (Fill & Sign ▸ Signature). Stored on this computer only."},
    {"ST AddSignature", &Strings::stAddSignature, u"Add Signature…"},
    {"Chart NewTitle", &Strings::chartNewTitle, u"New chart"},
    {"Chart FmtPercent", &Strings::chartFmtPercent, u"%"},
    {"Chart FmtCurrency", &Strings::chartFmtCurrency, u"₫"},
    {"Chart SearchTemplates", &Strings::chartSearchTemplates, u"Search templates…"},
    {"Chart AddSeriesFull", &Strings::chartAddSeriesFull, u"Add series"},
    {"CT MonthPrefix", &Strings::ctMonthPrefix, u"M"},
    {"CT Axis MillionVND", &Strings::ctAxisMillionVND, u"M ₫"},
    {"CT Axis BillionVND", &Strings::ctAxisBillionVND, u"B ₫"},
    {"CT Axis Value", &Strings::ctAxisValue, u"Value"},
    {"ChartKind Line", &Strings::chartKindLine, u"Line"},
    {"ChartKind Radar", &Strings::chartKindRadar, u"Radar"},
    {"ChartFamily All", &Strings::chartFamilyAll, u"All"},
    {"ChartFamily Other", &Strings::chartFamilyOther, u"Other"},
    {"Tools OptionPages", &Strings::toolsOptionPages, u"Pages"},
    {"Tools RangeHint", &Strings::toolsRangeHint, u"%d pages · leave empty for all pages"},
    {"Tools SplitInfo", &Strings::toolsSplitInfo, u"Custom ranges: \"1-3,5\" creates one file with pages 1-3 and one with page 5."},
    {"Tools ImagesPickedInfo", &Strings::toolsImagesPickedInfo, u"%d images selected."},
    {"Tools ActionFixSize", &Strings::toolsActionFixSize, u"Fix page size"},
};

// Indexes the catalog by key for the tests that look up single entries. The map is built anew on
// each call and holds copies of the entries, so callers keep it in a local variable for as long as
// they use its iterators.
std::map<QString, CatalogEntry> entriesByKey()
{
    std::map<QString, CatalogEntry> byKey;
    // emplace leaves an existing key alone, so with duplicate keys the first entry would stay and
    // later ones would vanish without a sign. Uniqueness is therefore checked on the raw entries
    // in KeysAreUniqueWellFormedAndNameTheirMembers, not on this map.
    for (const CatalogEntry& e : StringCatalog::entries())
        byKey.emplace(QString::fromLatin1(e.key), e);
    return byKey;
}

// Compares each sample along two paths: through the reader, as callers see the text, and straight
// from the catalog entry. Checking both separates a reader tied to the wrong key from an entry
// with the wrong text. The first path expects English, so it holds only while the readers yield
// that language.
TEST(StringsCatalog, MembersYieldTheirKeysEnglishTextByteForByte)
{
    const auto byKey = entriesByKey();
    for (const Sample& s : samples) {
        // Adds the key to the message of any check that fails in this round; without it a failure
        // would not say which row of the long table it came from.
        SCOPED_TRACE(s.key);
        const QString expected = QString::fromUtf16(s.english);
        EXPECT_EQ(s.member(), expected);
        EXPECT_EQ(s.member().toUtf8(), expected.toUtf8());
        const auto it = byKey.find(QString::fromLatin1(s.key));
        // ASSERT rather than EXPECT, because the next line dereferences the iterator and end()
        // must not be dereferenced. A missing key thus ends the whole test, and the samples after
        // it are not checked in that run.
        ASSERT_NE(it, byKey.end());
        // Works on the stored bytes without decoding them first, so a catalog text saved in
        // another encoding fails here. The degree sign in "Rotate 90°", for instance, has to be
        // the two bytes C2 B0; a single B0 would not match.
        EXPECT_EQ(QByteArray(it->second.english), expected.toUtf8());
    }
}

// The naming rule: the family word lower-cased whole when it is all capitals,
// else only its first letter; the further words appended as written.
QString memberNameFor(const QString& key)
{
    // Splitting always yields at least one part, even for an empty key, so takeFirst has something
    // to take. "CT Axis MillionVND" gives the family "CT" and leaves "Axis" and "MillionVND" in
    // words.
    QStringList words = key.split(u' ');
    QString family = words.takeFirst();
    // Equality with its own upper-case form is the test for all capitals: "HUD" becomes "hud",
    // while "SaveAsCopy" differs from "SAVEASCOPY" and becomes "saveAsCopy". An empty family also
    // equals its upper-case form and takes this branch, which keeps the indexing of character 0
    // below away from an empty string.
    if (family == family.toUpper())
        family = family.toLower();
    else
        family[0] = family[0].toLower();
    // The remaining words are joined with no separator and keep their case, so "CT Axis
    // MillionVND" ends as "ctAxisMillionVND" and "FB Back" as "fbBack".
    return family + words.join(QString());
}

// Walks the raw entries instead of the map from entriesByKey, since the map would already have
// dropped duplicates. All checks are EXPECT, so one bad entry does not hide the others and a
// single run reports every offender.
TEST(StringsCatalog, KeysAreUniqueWellFormedAndNameTheirMembers)
{
    // Requires a family word of letters and digits followed by one or two more words, each
    // starting with a capital and separated by exactly one space. "Common Cancel" and "Comment
    // Author Title" pass; "Common" alone, a key of four words or "Common cancel" do not.
    // memberNameFor relies on these single spaces and capitals to give a readable camel-case name.
    const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9]+( [A-Z][A-Za-z0-9]*){1,2}$"));
    std::set<QString> keys;
    std::set<QString> members;
    for (const CatalogEntry& e : StringCatalog::entries()) {
        const QString key = QString::fromLatin1(e.key);
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(keyForm.match(key).hasMatch());
        // insert reports in second whether the key was new, so the later entry of a duplicate pair
        // is the one that fails. The comparison is case-sensitive.
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        // A null pointer fails here as well as an empty text, because a QByteArray made from null
        // is empty.
        EXPECT_FALSE(QByteArray(e.english).isEmpty());
        // A null member marks an entry that has no reader of its own, such as the stamp and
        // sticker titles looked up by composed keys. Such an entry has no name to compare, but the
        // checks above still apply to it.
        if (e.member) {
            EXPECT_EQ(QString::fromLatin1(e.member), memberNameFor(key));
            // Distinct keys do not guarantee distinct names, because joining the words loses where
            // they were split: "ToolTask Merge" and "Tool Task Merge" would both give
            // "toolTaskMerge". Hence the second set.
            EXPECT_TRUE(members.insert(QString::fromLatin1(e.member)).second) << "duplicate member";
        }
    }
}

// A reader for a format entry returns the template itself, with its placeholders still in place;
// putting values in is a separate step, as in deleteCount and countText. The three texts cover
// plain, numbered and object placeholders.
TEST(StringsCatalog, FormatEntriesComeBackUnfilled)
{
    EXPECT_EQ(Strings::ctxDeleteCountOne(), u"Delete %d Item");
    EXPECT_EQ(Strings::selectionSizeFormat(), u"%1$d × %2$d pt");
    // The doubled percent sign must arrive doubled. Collapsing it to one belongs to the filling
    // step, and doing it here would leave a stray "%" in front of " smaller" for that step to
    // misread.
    EXPECT_EQ(Strings::toolsResultSizeDelta(), u"%@ → %@ (%d%% smaller)");
}

// Compares addresses, not characters: two reads of an entry must refer to the same QString object.
// A reader that built an equal string on each call would fail.
TEST(StringsCatalog, ReadsHandOutTheKeptText)
{
    // Has to be bound as a reference. A plain QString here would be a copy with its own address,
    // and the comparison below would fail however the reader behaves.
    const QString& first = Strings::commonOK();
    EXPECT_EQ(&first, &Strings::commonOK());
}

// Composed at run time by the pickers; they have no members but belong to the
// catalog so translations can carry them.
TEST(StringsCatalog, PickerTitlesComeFromComposedKeys)
{
    // Spells out whole keys, prefix included, while the title functions called further down take
    // only the last word, such as "Seal" for "StampStyle Seal".
    const struct {
        const char* key;
        const char16_t* english;
    } composed[] = {
        {"StampStyle Label", u"Label"},
        {"StampStyle Seal", u"Seal"},
        {"StickerGroup Reactions", u"Reactions"},
        {"StickerGroup Food", u"Food"},
    };
    const auto byKey = entriesByKey();
    for (const auto& c : composed) {
        SCOPED_TRACE(c.key);
        const auto it = byKey.find(QString::fromLatin1(c.key));
        ASSERT_NE(it, byKey.end());
        // Confirms that these entries are deliberately without a reader, which is also why the
        // naming check skips them.
        EXPECT_EQ(it->second.member, nullptr);
        EXPECT_EQ(QString::fromUtf8(it->second.english), QString::fromUtf16(c.english));
    }
    // The title equals the name both when an entry is found and when the function falls back to
    // the name, so these calls check what callers see, and the map lookups above are what prove
    // that entries exist.
    for (const char* style : {"Label", "Classic", "Modern", "Seal"})
        EXPECT_EQ(Strings::stampStyleTitle(QString::fromLatin1(style)), QString::fromLatin1(style));
    for (const char* group : {"Reactions", "Weather", "Food"})
        EXPECT_EQ(Strings::stickerGroupTitle(QString::fromLatin1(group)), QString::fromLatin1(group));
    // A registry name without an entry shows the name itself.
    EXPECT_EQ(Strings::stampStyleTitle(QStringLiteral("Vintage")), u"Vintage");
    EXPECT_EQ(Strings::stickerGroupTitle(QStringLiteral("Space")), u"Space");
}

// Pins the choice of form to equality with one. Zero takes the plural, and so does -1, so a test
// on "less than two" or on the absolute value would fail. The number is filled in with its sign:
// -1 gives "Delete -1 Items".
TEST(StringsCatalog, DeleteCountChoosesSingularOnlyForOne)
{
    const struct {
        qint64 count;
        const char16_t* caption;
    } cases[] = {
        {1, u"Delete 1 Item"},
        {0, u"Delete 0 Items"},
        {2, u"Delete 2 Items"},
        {12, u"Delete 12 Items"},
        {-1, u"Delete -1 Items"},
    };
    // The count is streamed into the message because there is no scoped trace in this loop to tell
    // the rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(Strings::deleteCount(c.count), QString::fromUtf16(c.caption)) << c.count;
}

// Checks countText together with the catalog pairs meant for it. For fbFileCountFormat, whose text
// is "%d items", a count of 2 has to give "2 items", while a count of 1 has to take the other
// template and give "1 item".
TEST(StringsCatalog, CountTextsUseTheSingularForOne)
{
    using Reader = const QString& (*)();
    // Each row pairs a singular entry with its plural partner, followed by the finished texts for
    // counts 1 and 2. A new pair of count texts is covered only once it has a row here.
    const struct {
        Reader one;
        Reader other;
        const char16_t* atOne;
        const char16_t* atTwo;
    } cases[] = {
        {&Strings::navOutlineCountOne, &Strings::navOutlineCountFormat, u"1 item", u"2 items"},
        {&Strings::fbFileCountOne, &Strings::fbFileCountFormat, u"1 item", u"2 items"},
        {&Strings::fmInfoPageCountOne, &Strings::fmInfoPageCountFormat, u"1 page", u"2 pages"},
        {&Strings::pageManagerSelectedCountOne, &Strings::pageManagerSelectedCountFormat, u"1 page selected",
         u"2 pages selected"},
        {&Strings::pageManagerExportedPDFOne, &Strings::pageManagerExportedPDFFormat,
         u"Exported PDF (1 page) to My Documents.", u"Exported PDF (2 pages) to My Documents."},
        {&Strings::pageManagerExportedPNGOne, &Strings::pageManagerExportedPNGFormat,
         u"Exported 1 PNG image to My Documents.", u"Exported 2 PNG images to My Documents."},
        {&Strings::goToPageOfOnePage, &Strings::goToPageOfPages, u"of 1 page", u"of 2 pages"},
        {&Strings::toolsImagesPickedOne, &Strings::toolsImagesPickedInfo, u"1 image selected.", u"2 images selected."},
    };
    for (const auto& c : cases) {
        // Both templates are passed in each call, so the choice lies with countText and not with
        // the caller. Running both counts also exposes swapped entries: with the pair reversed, a
        // count of 1 would pick the plural wording.
        EXPECT_EQ(Strings::countText(1, c.one(), c.other()), QString::fromUtf16(c.atOne));
        EXPECT_EQ(Strings::countText(2, c.one(), c.other()), QString::fromUtf16(c.atTwo));
    }
}

// Maps the identifiers of chart kinds, written in camel case, to their catalog names. The table is
// kept by hand, so a new kind is checked only after a row is added for it.
TEST(StringsCatalog, ChartKindNamesCoverEveryKind)
{
    // A null english means the row checks only which entry is returned, not its wording; some of
    // those texts, such as the one for "radar", are checked in the samples table instead.
    const struct {
        const char16_t* kind;
        Reader entry;
        const char16_t* english;
    } cases[] = {
        {u"line", &Strings::chartKindLine, u"Line"},
        {u"bar", &Strings::chartKindBar, u"Bar"},
        {u"horizontalBar", &Strings::chartKindHorizontalBar, nullptr},
        {u"stackedBar", &Strings::chartKindStackedBar, nullptr},
        {u"groupedBar", &Strings::chartKindGroupedBar, nullptr},
        {u"area", &Strings::chartKindArea, nullptr},
        {u"pie", &Strings::chartKindPie, u"Pie"},
        {u"doughnut", &Strings::chartKindDoughnut, u"Doughnut"},
        {u"scatter", &Strings::chartKindScatter, nullptr},
        {u"radar", &Strings::chartKindRadar, nullptr},
    };
    for (const auto& c : cases) {
        const QString& name = Strings::chartKindName(QStringView(c.kind));
        // Identity is stricter than equal text: chartKindName must hand out the very object the
        // matching reader keeps, so a copy or a second entry with the same words fails. It works
        // only because name is a reference.
        EXPECT_EQ(&name, &c.entry()) << QString::fromUtf16(c.kind).toStdString();
        if (c.english) {
            EXPECT_EQ(name, QString::fromUtf16(c.english));
        }
    }
    // Matching is case-sensitive: "doughnut" is a kind, "Doughnut" is its display name and is not
    // accepted as one. Unlike the stamp and sticker titles, an unknown kind gives an empty string
    // instead of echoing the input.
    EXPECT_TRUE(Strings::chartKindName(u"Doughnut").isEmpty());
    EXPECT_TRUE(Strings::chartKindName(u"").isEmpty());
}

// Lets several threads race for an entry's very first read and demands that the catalog is
// searched once and that all of them get the same object. An earlier read of this entry in the
// process would already have done the search, leaving a difference of 0 instead of 1, so no other
// test may use it.
TEST(StringsCatalog, FirstReadFromManyThreadsLooksUpOnce)
{
    // This entry is read nowhere else in this test program.
    constexpr int readers = 8;
    // The latch opens when its count reaches zero, and only the reader threads arrive at it. Its
    // count must therefore equal the number of threads started: with fewer, those already waiting
    // would block for good and the joins below would never return.
    std::latch start(readers);
    // Each thread writes only its own slot, so the array needs no lock. The slots start as null,
    // so one that was never filled cannot pass for a result.
    const QString* seen[readers] = {};
    // Taken before the first thread starts. The counter covers the whole process, so the test
    // works with the difference and is not affected by lookups made in earlier tests.
    const std::uint64_t before = StringCatalog::lookupCount();
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        // i is captured by value because the loop changes it while threads are already running; by
        // reference, threads could write to the wrong slot or past the end. The latch and the
        // array are captured by reference and outlive the threads, since all are joined before the
        // function returns.
        threads.emplace_back([&, i] {
            // Holds every thread until the last has arrived, so the reads below start as close
            // together as possible. Without it, the first thread could finish its read before the
            // next one exists, and there would be no race to test.
            start.arrive_and_wait();
            // Stores the address, not a copy, so the loop at the end can tell one shared object
            // from several equal ones.
            seen[i] = &Strings::fmInfoMegapixels();
        });
    }
    // Joining must come before the checks: it makes the writes to seen visible to this thread and
    // ensures that no lookup is still under way when the counter is read. It is also required for
    // cleanup, as destroying a thread that is still joinable terminates the program.
    for (auto& t : threads)
        t.join();
    // Eight readers may cost one lookup between them. A larger difference means that several
    // threads searched for the same entry.
    EXPECT_EQ(StringCatalog::lookupCount() - before, 1u);
    for (const QString* text : seen) {
        EXPECT_EQ(text, seen[0]);
        EXPECT_EQ(*text, u"Resolution");
    }
}

// English has to be the first language in the list, not merely one of them, so reordering the list
// fails this test just as removing English would.
TEST(StringsCatalog, EnglishIsAlwaysAvailable)
{
    const QStringList languages = Strings::availableLanguages();
    // Stops the test on an empty list, because first() requires at least one element.
    ASSERT_FALSE(languages.isEmpty());
    EXPECT_EQ(languages.first(), u"en");
}

} // namespace
} // namespace davu
