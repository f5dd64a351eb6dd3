// Which flow runs each catalogue tool. One line per tool; an id missing here
// gets the "not available" alert.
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

#include <map>

namespace davu {

ToolFlow ToolsRouter::flowFor(const QString& toolID)
{
    static const std::map<QString, ToolFlow> table = {
        {QStringLiteral("merge"), &runMergeFlow},
        {QStringLiteral("alternateMix"), &runAlternateMixFlow},
        {QStringLiteral("pdfsToZip"), &runZipFlow},
        {QStringLiteral("split"), &runSplitFlow},
        {QStringLiteral("extractPages"), &runExtractPagesFlow},
        {QStringLiteral("deletePages"), &runDeletePagesFlow},
        {QStringLiteral("rotatePages"), &runRotatePagesFlow},
        {QStringLiteral("nUp"), &runNUpFlow},
        {QStringLiteral("combineSinglePage"), &runCombineSinglePageFlow},
        {QStringLiteral("reversePages"), &runReversePagesFlow},
        {QStringLiteral("pdfToWord"), &runPdfToWordFlow},
        {QStringLiteral("pdfToImage"), &runPdfToImageFlow},
        {QStringLiteral("imageToPdf"), &runImageToPdfFlow},
        {QStringLiteral("textToPdf"), &runTextToPdfFlow},
        {QStringLiteral("pdfToText"), &runPdfToTextFlow},
        {QStringLiteral("grayscale"), &runGrayscaleFlow},
        {QStringLiteral("invertColors"), &runInvertColorsFlow},
        {QStringLiteral("protect"), &runProtectFlow},
        {QStringLiteral("unlock"), &runUnlockFlow},
        {QStringLiteral("organizePages"), &runOrganizePagesFlow},
        {QStringLiteral("sign"), &runSignFlow},
        {QStringLiteral("annotate"), &runAnnotateFlow},
        {QStringLiteral("editText"), &runEditTextFlow},
        {QStringLiteral("addImage"), &runAddImageFlow},
        {QStringLiteral("redact"), &runRedactFlow},
        {QStringLiteral("fillForm"), &runFillFormFlow},
        {QStringLiteral("flatten"), &runFlattenFlow},
        {QStringLiteral("removeBlankPages"), &runRemoveBlankPagesFlow},
        {QStringLiteral("watermark"), &runWatermarkFlow},
        {QStringLiteral("pageNumbers"), &runPageNumbersFlow},
        {QStringLiteral("headerFooter"), &runHeaderFooterFlow},
        {QStringLiteral("backgroundColor"), &runBackgroundColorFlow},
        {QStringLiteral("crop"), &runCropFlow},
        {QStringLiteral("compress"), &runCompressFlow},
        {QStringLiteral("removeAnnotations"), &runRemoveAnnotationsFlow},
        {QStringLiteral("editMetadata"), &runEditMetadataFlow},
        {QStringLiteral("removeMetadata"), &runRemoveMetadataFlow},
        {QStringLiteral("fixPageSize"), &runFixPageSizeFlow},
        {QStringLiteral("ocr"), &runOCRFlow},
        {QStringLiteral("repair"), &runRepairFlow},
        {QStringLiteral("rasterize"), &runRasterizeFlow},
    };
    const auto found = table.find(toolID);
    return found == table.end() ? nullptr : found->second;
}

} // namespace davu
