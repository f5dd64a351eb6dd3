/*
 * Picks one PDF, asks for a resolution and starts a run that redraws its pages as pictures at that
 * scale.
 */
#include "doctools_ui/RedrawToolFlows.h"

#include "doctools/ImageConversions.h"
#include "doctools_ui/ConversionToolFlows.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "strings/Strings.h"

namespace davu {

// The slider's value is a scale, with dpiLabel supplying its text. A PDF point is 1/72 inch, so a
// scale of 2 means 144 pixels per inch.
std::vector<ToolOptionRow> rasterizeOptionRows()
{
    return {ToolOptionRow::slider(QStringLiteral("scale"), Strings::toolsOptionResolution(), 1, 4, 2, &dpiLabel),
            ToolOptionRow::info(Strings::toolsRasterizeNote())};
}

// The fallback of 0 lies outside the slider's range of 1 to 4.
double rasterizeScaleFromValues(const ToolOptionValues& values)
{
    return values.number(QStringLiteral("scale"), 0);
}

void runRasterizeFlow(ToolsRouter& router, const ToolTask& task)
{
    QPointer<ToolsRouter> weak = &router;
    pickPDFThenOptions(router, task, [weak](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = rasterizeOptionRows();
        request.actionTitle = Strings::toolsActionRasterize();
        request.submit = [weak, input](const ToolOptionValues& values) {
            if (!weak)
                return;
            startDocumentRun(*weak, input,
                             [scale = rasterizeScaleFromValues(values)](ToolRun& run, const ToolInput& in, const QString& base) {
                                 return rasterizePDF(run, in.document, base, scale);
                             });
        };
        return request;
    });
}

} // namespace davu
