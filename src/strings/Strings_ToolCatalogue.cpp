// Catalog entries: document-tool catalogue and categories.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Category headings only. Nothing in these rows ties a tool to a category, so adding a tool below
// does not place it under a heading, and a new heading here stays empty until code refers to it.
// SignFill is one word in the member and the key, although the English text has three parts.
#define DAVU_STRINGS_TOOL_CAT(X) \
    X(toolCatOrganize, "ToolCat Organize", "Organize") \
    X(toolCatConvert, "ToolCat Convert", "Convert") \
    X(toolCatEdit, "ToolCat Edit", "Edit") \
    X(toolCatSignFill, "ToolCat SignFill", "Sign & Fill") \
    X(toolCatSecurity, "ToolCat Security", "Security") \
    X(toolCatOptimize, "ToolCat Optimize", "Optimize") \


// Member and key name the task, while the English is free to differ: toolTaskEditText shows "Edit
// Content", toolTaskAddImage shows "Insert Image" and toolTaskSign shows "eSign". Go by the member
// when looking for code and by the default when looking for what the user sees. Identifiers spell
// Grayscale while the visible text says "Greyscale", so a search for one spelling misses the
// other. These names are in title case; the matching toolsAction labels on the option sheets are
// mostly in sentence case.
#define DAVU_STRINGS_TOOL_TASK(X) \
    X(toolTaskMerge, "ToolTask Merge", "Merge PDF") \
    X(toolTaskSplit, "ToolTask Split", "Split PDF") \
    X(toolTaskExtractPages, "ToolTask ExtractPages", "Extract Pages") \
    X(toolTaskDeletePages, "ToolTask DeletePages", "Delete Pages") \
    X(toolTaskRotatePages, "ToolTask RotatePages", "Rotate Pages") \
    X(toolTaskOrganizePages, "ToolTask OrganizePages", "Organize Pages") \
    X(toolTaskPdfToWord, "ToolTask PdfToWord", "PDF to Word") \
    X(toolTaskPdfToImage, "ToolTask PdfToImage", "PDF to Image") \
    X(toolTaskImageToPdf, "ToolTask ImageToPdf", "Image to PDF") \
    X(toolTaskScanToPdf, "ToolTask ScanToPdf", "Scan to PDF") \
    X(toolTaskWordToPdf, "ToolTask WordToPdf", "Word to PDF") \
    X(toolTaskEditText, "ToolTask EditText", "Edit Content") \
    X(toolTaskAnnotate, "ToolTask Annotate", "Annotate") \
    X(toolTaskAddImage, "ToolTask AddImage", "Insert Image") \
    X(toolTaskWatermark, "ToolTask Watermark", "Watermark") \
    X(toolTaskPageNumbers, "ToolTask PageNumbers", "Page Numbers") \
    X(toolTaskCrop, "ToolTask Crop", "Crop Pages") \
    X(toolTaskSign, "ToolTask Sign", "eSign") \
    X(toolTaskFillForm, "ToolTask FillForm", "Fill Form") \
    X(toolTaskProtect, "ToolTask Protect", "Protect PDF") \
    X(toolTaskUnlock, "ToolTask Unlock", "Unlock PDF") \
    X(toolTaskRedact, "ToolTask Redact", "Redact") \
    X(toolTaskFlatten, "ToolTask Flatten", "Flatten PDF") \
    X(toolTaskCompress, "ToolTask Compress", "Compress PDF") \
    X(toolTaskOCR, "ToolTask OCR", "OCR") \
    X(toolTaskRepair, "ToolTask Repair", "Repair PDF") \
    X(toolTaskReversePages, "ToolTask ReversePages", "Reverse Pages") \
    X(toolTaskAlternateMix, "ToolTask AlternateMix", "Alternate & Mix") \
    X(toolTaskNUp, "ToolTask NUp", "N-up Pages") \
    X(toolTaskCombineSinglePage, "ToolTask CombineSinglePage", "Combine to One Page") \
    X(toolTaskPdfsToZip, "ToolTask PdfsToZip", "PDFs to ZIP") \
    X(toolTaskTextToPdf, "ToolTask TextToPdf", "Text to PDF") \
    X(toolTaskPdfToText, "ToolTask PdfToText", "PDF to Text") \
    X(toolTaskGrayscale, "ToolTask Grayscale", "Greyscale PDF") \
    X(toolTaskHeaderFooter, "ToolTask HeaderFooter", "Header & Footer") \
    X(toolTaskBackgroundColor, "ToolTask BackgroundColor", "Background Color") \
    X(toolTaskInvertColors, "ToolTask InvertColors", "Invert Colors") \
    X(toolTaskRemoveAnnotations, "ToolTask RemoveAnnotations", "Remove Annotations") \
    X(toolTaskEditMetadata, "ToolTask EditMetadata", "Edit Metadata") \
    X(toolTaskRemoveMetadata, "ToolTask RemoveMetadata", "Remove Metadata") \
    X(toolTaskRemoveBlankPages, "ToolTask RemoveBlankPages", "Remove Blank Pages") \
    X(toolTaskFixPageSize, "ToolTask FixPageSize", "Fix Page Size") \
    X(toolTaskRasterize, "ToolTask Rasterize", "Rasterize PDF") \


// Puts the categories before the tasks. Both groups receive the same X, so a macro applied to this
// list has to handle a heading and a tool name in the same way.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_TOOL_CAT(X) \
    DAVU_STRINGS_TOOL_TASK(X) \


// The first argument is the name under which this section is defined, so it must differ from the
// other section names. The second is the list above, passed without parentheses so that it is
// expanded inside the receiving macro.
DAVU_STRINGS_DEFINE_SECTION(sectionToolCatalogue, DAVU_STRINGS_SECTION)
