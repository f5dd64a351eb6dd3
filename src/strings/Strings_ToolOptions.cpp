// Catalog entries: document-tool option sheets.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// The ending Format is no guide to placeholders here: toolsOptionFormat and
// toolsOptionNumberFormat are plain labels, while toolsRangeHint, toolsRangeHintDelete,
// toolsZipInfo and both toolsImagesPicked rows need an integer. Use toolsImagesPickedOne for a
// count of 1 and toolsImagesPickedInfo otherwise. The two range hints state opposite rules for an
// empty field: normally it means all pages, but for deletion the pages must be entered.
// toolsSplitInfo gives the range syntax by example: "1-3,5" makes two files, one with three pages
// and one with a single page. Its inner quotes are escaped to stay in the literal.
#define DAVU_STRINGS_TOOLS(X) \
    X(toolsOptionPages, "Tools OptionPages", "Pages") \
    X(toolsRangePlaceholder, "Tools RangePlaceholder", "e.g. 1-3,5") \
    X(toolsRangeHint, "Tools RangeHint", "%d pages · leave empty for all pages") \
    X(toolsRangeHintDelete, "Tools RangeHintDelete", "%d pages · enter the pages to delete") \
    X(toolsOptionSplitMode, "Tools OptionSplitMode", "Split mode") \
    X(toolsSplitEvery, "Tools SplitEvery", "Every page") \
    X(toolsSplitChunk, "Tools SplitChunk", "Every N pages") \
    X(toolsSplitCustom, "Tools SplitCustom", "Custom ranges") \
    X(toolsOptionChunkSize, "Tools OptionChunkSize", "Pages per file (N)") \
    X(toolsOptionCustomRanges, "Tools OptionCustomRanges", "Ranges (one file per range)") \
    X(toolsSplitInfo, "Tools SplitInfo", "Custom ranges: \"1-3,5\" creates one file with pages 1-3 and one with page 5.") \
    X(toolsOptionAngle, "Tools OptionAngle", "Rotation") \
    X(toolsOptionFormat, "Tools OptionFormat", "Format") \
    X(toolsOptionResolution, "Tools OptionResolution", "Resolution") \
    X(toolsOptionPageSize, "Tools OptionPageSize", "Page size") \
    X(toolsPageFitImage, "Tools PageFitImage", "Fit image") \
    X(toolsPageA4Portrait, "Tools PageA4Portrait", "A4 portrait") \
    X(toolsPageA4Landscape, "Tools PageA4Landscape", "A4 landscape") \
    X(toolsImagesPickedInfo, "Tools ImagesPickedInfo", "%d images selected.") \
    X(toolsImagesPickedOne, "Tools ImagesPickedOne", "%d image selected.") \
    X(toolsPdfToWordInfo, "Tools PdfToWordInfo", "Extracts the text of every page into a Word document. Layout and images are not preserved yet.") \
    X(toolsOptionPassword, "Tools OptionPassword", "Password") \
    X(toolsOptionPasswordConfirm, "Tools OptionPasswordConfirm", "Confirm password") \
    X(toolsProtectInfo, "Tools ProtectInfo", "The file will require this password to open.") \
    X(toolsOptionCompressLevel, "Tools OptionCompressLevel", "Compression level") \
    X(toolsCompressStrong, "Tools CompressStrong", "Smallest") \
    X(toolsCompressMedium, "Tools CompressMedium", "Balanced") \
    X(toolsCompressLight, "Tools CompressLight", "Sharpest") \
    X(toolsCompressInfo, "Tools CompressInfo", "Only images are downsampled and recompressed — text, vector graphics, links and form fields stay intact.") \
    X(toolsOptionWatermarkText, "Tools OptionWatermarkText", "Watermark text") \
    X(toolsWatermarkDefault, "Tools WatermarkDefault", "CONFIDENTIAL") \
    X(toolsOptionColor, "Tools OptionColor", "Color") \
    X(toolsOptionFontSize, "Tools OptionFontSize", "Font size") \
    X(toolsOptionOpacity, "Tools OptionOpacity", "Opacity") \
    X(toolsOptionTiled, "Tools OptionTiled", "Repeat across the page") \
    X(toolsOptionPosition, "Tools OptionPosition", "Position") \
    X(toolsOptionNumberFormat, "Tools OptionNumberFormat", "Format") \
    X(toolsOptionCropTop, "Tools OptionCropTop", "Top margin") \
    X(toolsOptionCropBottom, "Tools OptionCropBottom", "Bottom margin") \
    X(toolsOptionCropLeft, "Tools OptionCropLeft", "Left margin") \
    X(toolsOptionCropRight, "Tools OptionCropRight", "Right margin") \
    X(toolsCropInfo, "Tools CropInfo", "The margins apply to every page.") \
    X(toolsPosTop, "Tools PosTop", "Top") \
    X(toolsPosBottom, "Tools PosBottom", "Bottom") \
    X(toolsPosLeft, "Tools PosLeft", "Left") \
    X(toolsPosCenter, "Tools PosCenter", "Center") \
    X(toolsPosRight, "Tools PosRight", "Right") \
    X(toolsOptionNUpLayout, "Tools OptionNUpLayout", "Layout") \
    X(toolsNUp2, "Tools NUp2", "2 per sheet") \
    X(toolsNUp4, "Tools NUp4", "4 per sheet") \
    X(toolsNUp9, "Tools NUp9", "9 per sheet") \
    X(toolsOptionPaper, "Tools OptionPaper", "Paper size") \
    X(toolsCombineInfo, "Tools CombineInfo", "All pages are stitched vertically into one long page.") \
    X(toolsZipInfo, "Tools ZipInfo", "Packs %d PDF files into one ZIP archive.") \
    X(toolsRasterizeNote, "Tools RasterizeNote", "Pages are converted to images — text will no longer be selectable.") \
    X(toolsOptionHeaderText, "Tools OptionHeaderText", "Header text") \
    X(toolsOptionFooterText, "Tools OptionFooterText", "Footer text") \
    X(toolsOptionAlignment, "Tools OptionAlignment", "Alignment") \
    X(toolsBackgroundInfo, "Tools BackgroundInfo", "The color is painted behind the content — scanned pages with an image background will not change.") \
    X(toolsOptionKeepLinks, "Tools OptionKeepLinks", "Keep links") \
    X(toolsOptionMetaTitle, "Tools OptionMetaTitle", "Title") \
    X(toolsOptionMetaAuthor, "Tools OptionMetaAuthor", "Author") \
    X(toolsOptionMetaSubject, "Tools OptionMetaSubject", "Subject") \
    X(toolsOptionMetaKeywords, "Tools OptionMetaKeywords", "Keywords") \
    X(toolsRemoveMetaInfo, "Tools RemoveMetaInfo", "Removes standard document properties (title, author, subject, keywords, creator).") \
    X(toolsOptionTargetSize, "Tools OptionTargetSize", "Target size") \
    X(toolsSizeLetter, "Tools SizeLetter", "Letter") \
    X(toolsSizeLargest, "Tools SizeLargest", "Largest page") \
    X(toolsFileOrderInfo, "Tools FileOrderInfo", "Processing order:") \
    X(toolsActionMerge, "Tools ActionMerge", "Merge PDF") \
    X(toolsActionSplit, "Tools ActionSplit", "Split PDF") \
    X(toolsActionExtract, "Tools ActionExtract", "Extract pages") \
    X(toolsActionDelete, "Tools ActionDelete", "Delete pages") \
    X(toolsActionRotate, "Tools ActionRotate", "Rotate pages") \
    X(toolsActionConvert, "Tools ActionConvert", "Convert") \
    X(toolsActionCreatePDF, "Tools ActionCreatePDF", "Create PDF") \
    X(toolsActionProtect, "Tools ActionProtect", "Protect PDF") \
    X(toolsActionCompress, "Tools ActionCompress", "Compress") \
    X(toolsActionWatermark, "Tools ActionWatermark", "Add watermark") \
    X(toolsActionPageNumbers, "Tools ActionPageNumbers", "Add page numbers") \
    X(toolsActionCrop, "Tools ActionCrop", "Crop pages") \
    X(toolsActionMix, "Tools ActionMix", "Alternate & mix") \
    X(toolsActionNUp, "Tools ActionNUp", "Combine pages") \
    X(toolsActionCombine, "Tools ActionCombine", "Combine") \
    X(toolsActionZip, "Tools ActionZip", "Create ZIP") \
    X(toolsActionGrayscale, "Tools ActionGrayscale", "Convert to greyscale") \
    X(toolsActionInvert, "Tools ActionInvert", "Invert colors") \
    X(toolsActionRasterize, "Tools ActionRasterize", "Rasterize") \
    X(toolsActionHeaderFooter, "Tools ActionHeaderFooter", "Add header/footer") \
    X(toolsActionBackground, "Tools ActionBackground", "Apply background") \
    X(toolsActionRemoveAnnots, "Tools ActionRemoveAnnots", "Remove annotations") \
    X(toolsActionSaveMeta, "Tools ActionSaveMeta", "Save metadata") \
    X(toolsActionRemoveMeta, "Tools ActionRemoveMeta", "Remove metadata") \
    X(toolsActionFixSize, "Tools ActionFixSize", "Fix page size") \


// DAVU_STRINGS_TOOLS means the option-sheet list only within this translation unit. The
// tools-screen section defines a macro of the same name with other rows, and its members and keys
// share the tools and "Tools " prefixes. Before adding a row, look through both lists so that a
// member or key is not used twice. The compression labels Smallest, Balanced and Sharpest also
// appear in the settings section under their own keys, so a change of wording has to be made in
// both places.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_TOOLS(X) \


// Expands the rows above into this section. The call has no semicolon after it, as in the other
// section files, so what the macro produces has to be complete on its own.
DAVU_STRINGS_DEFINE_SECTION(sectionToolOptions, DAVU_STRINGS_SECTION)
