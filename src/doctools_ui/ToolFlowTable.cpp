// Which flow runs each catalogue tool: one row per tool, in ToolTaskID order;
// a tool without a flow gets the "not available" alert.
#include "doctools_ui/ConversionToolFlows.h"
#include "doctools_ui/CropToolFlow.h"
#include "doctools_ui/DecorationToolFlows.h"
#include "doctools_ui/EditorToolFlows.h"
#include "doctools_ui/MultiFileToolFlows.h"
#include "doctools_ui/OptimiseToolFlows.h"
#include "doctools_ui/PageToolFlows.h"
#include "doctools_ui/RedrawToolFlows.h"
#include "doctools_ui/SecurityToolFlows.h"
#include "doctools_ui/SingleDocumentToolFlows.h"
#include "doctools_ui/ToolsRouter.h"

namespace davu {

namespace {

struct ToolFlowRow {
    ToolTaskID id;
    // Null marks a tool that is in the catalogue but has no flow; the row stays, because the order
    // check needs one for every id.
    ToolFlow flow;
};

using I = ToolTaskID;

// A new tool needs a row here as well as in the catalogue, at the position of its enumerator.
// Either table falling behind ToolTaskID breaks the build.
constexpr ToolFlowRow flowRows[] = {
    {I::merge, &runMergeFlow},
    {I::split, &runSplitFlow},
    {I::extractPages, &runExtractPagesFlow},
    {I::deletePages, &runDeletePagesFlow},
    {I::rotatePages, &runRotatePagesFlow},
    {I::organizePages, &runOrganizePagesFlow},
    {I::reversePages, &runReversePagesFlow},
    {I::alternateMix, &runAlternateMixFlow},
    {I::nUp, &runNUpFlow},
    {I::combineSinglePage, &runCombineSinglePageFlow},
    {I::pdfsToZip, &runZipFlow},
    {I::pdfToWord, &runPdfToWordFlow},
    {I::pdfToImage, &runPdfToImageFlow},
    {I::imageToPdf, &runImageToPdfFlow},
    {I::scanToPdf, nullptr}, // not available on this system
    {I::wordToPdf, nullptr}, // not available on this system
    {I::textToPdf, &runTextToPdfFlow},
    {I::pdfToText, &runPdfToTextFlow},
    {I::grayscale, &runGrayscaleFlow},
    {I::editText, &runEditTextFlow},
    {I::annotate, &runAnnotateFlow},
    {I::addImage, &runAddImageFlow},
    {I::watermark, &runWatermarkFlow},
    {I::pageNumbers, &runPageNumbersFlow},
    {I::crop, &runCropFlow},
    {I::headerFooter, &runHeaderFooterFlow},
    {I::backgroundColor, &runBackgroundColorFlow},
    {I::invertColors, &runInvertColorsFlow},
    {I::removeAnnotations, &runRemoveAnnotationsFlow},
    {I::editMetadata, &runEditMetadataFlow},
    {I::sign, &runSignFlow},
    {I::fillForm, &runFillFormFlow},
    {I::protect, &runProtectFlow},
    {I::unlock, &runUnlockFlow},
    {I::redact, &runRedactFlow},
    {I::flatten, &runFlattenFlow},
    {I::removeMetadata, &runRemoveMetadataFlow},
    {I::compress, &runCompressFlow},
    {I::ocr, &runOCRFlow},
    {I::repair, &runRepairFlow},
    {I::removeBlankPages, &runRemoveBlankPagesFlow},
    {I::fixPageSize, &runFixPageSizeFlow},
    {I::rasterize, &runRasterizeFlow},
};

// The same check as for the catalogue rows, here guarding which function runs: two swapped rows
// would otherwise start the wrong tool without any error.
constexpr bool flowRowsInIDOrder()
{
    for (int i = 0; i < int(std::size(flowRows)); ++i) {
        if (int(flowRows[i].id) != i)
            return false;
    }
    // With too few rows the loop alone would still pass, so the length is compared with the number
    // of ids too.
    return std::size(flowRows) == std::size_t(ToolTaskID::count);
}
static_assert(flowRowsInIDOrder(), "one flow row per ToolTaskID, in its order");

} // namespace

// A plain index into the table, valid for every id except `count`. The result may be null, as for
// scanToPdf and wordToPdf, so test it before calling.
ToolFlow ToolsRouter::flowFor(ToolTaskID id)
{
    return flowRows[std::size_t(id)].flow;
}

ToolFlow ToolsRouter::flowFor(const QString& toolID)
{
    // An unknown string and a known tool without a flow both give null, so the caller cannot tell
    // them apart: "scanToPdf" and "Merge" end the same way.
    const std::optional<ToolTaskID> id = toolTaskIDFromRawValue(toolID);
    return id ? flowFor(*id) : nullptr;
}

} // namespace davu
