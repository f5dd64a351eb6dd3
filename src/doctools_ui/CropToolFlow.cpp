/*
 * Builds the crop sheet, checks its margins and starts the run that crops the pages. The four
 * sliders give fractions, which cropMarginsFromValues gathers into one CropMargins for both the
 * check and the run, so the two cannot disagree. The run works on a copy of the picked document,
 * made when it executes.
 */
#include "doctools_ui/CropToolFlow.h"

#include "doctools_ui/ToolFlowSupport.h"
#include "doctools_ui/ToolOptionLabels.h"
#include "strings/Strings.h"

#include <cmath>

namespace davu {

// Each slider stops at 0.45, so two opposite margins take at most 0.9 and a tenth of the page's
// width or height remains. The ids are read back in cropMarginsFromValues and must be spelled the
// same there.
std::vector<ToolOptionRow> cropOptionRows()
{
    const auto margin = [](const char* id, const QString& title) {
        return ToolOptionRow::slider(QString::fromLatin1(id), title, 0, 0.45, 0, &ToolOptionLabels::formatPercent);
    };
    return {margin("cropTop", Strings::toolsOptionCropTop()), margin("cropBottom", Strings::toolsOptionCropBottom()),
            margin("cropLeft", Strings::toolsOptionCropLeft()), margin("cropRight", Strings::toolsOptionCropRight()),
            ToolOptionRow::info(Strings::toolsCropInfo())};
}

CropMargins cropMarginsFromValues(const ToolOptionValues& values)
{
    CropMargins margins;
    margins.top = values.number(QStringLiteral("cropTop"), 0);
    margins.bottom = values.number(QStringLiteral("cropBottom"), 0);
    margins.left = values.number(QStringLiteral("cropLeft"), 0);
    margins.right = values.number(QStringLiteral("cropRight"), 0);
    return margins;
}

std::optional<QString> cropOptionsError(const CropMargins& margins)
{
    // Margins the sheet shows as 0 % would give a copy that looks the same.
    const auto shownAsZero = [](double margin) { return std::lround(margin * 100) == 0; };
    // The rounding follows the percentage on the sheet: 0.004 becomes 0 and counts as nothing,
    // 0.006 becomes 1 and counts. One margin that shows at least 1 % is enough to pass.
    if (shownAsZero(margins.top) && shownAsZero(margins.bottom) && shownAsZero(margins.left)
        && shownAsZero(margins.right))
        return Strings::toolsErrCropNothing();
    return std::nullopt;
}

void runCropFlow(ToolsRouter& router, const ToolTask& task)
{
    QPointer<ToolsRouter> weak = &router;
    pickPDFThenOptions(router, task, [weak](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = cropOptionRows();
        request.actionTitle = Strings::toolsActionCrop();
        request.validate = [](const ToolOptionValues& values) { return cropOptionsError(cropMarginsFromValues(values)); };
        request.submit = [weak, input](const ToolOptionValues& values) {
            // The sheet may outlive the router; the QPointer is then null and submitting does
            // nothing.
            if (!weak)
                return;
            startDocumentRun(*weak, input,
                             [margins = cropMarginsFromValues(values)](ToolRun& run, const ToolInput& in, const QString& base) {
                                 // The picked document is this run's own: its pages are cropped in memory only.
                                 PdfDocument document = in.document;
                                 return cropPages(run, document, base, margins);
                             });
        };
        return request;
    });
}

} // namespace davu
