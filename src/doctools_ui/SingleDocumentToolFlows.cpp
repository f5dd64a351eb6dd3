/*
 * Runs four tools that need no choices from the user. Grayscale and invert first show a sheet with
 * a note and share runRecolorFlow, differing in mode, title and file name suffix. Flatten and
 * blank page removal start straight after picking, through runAtOnce.
 */
#include "doctools_ui/SingleDocumentToolFlows.h"

#include "doctools/ImageConversions.h"
#include "doctools/SecurityEngines.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "strings/Strings.h"

namespace davu {

namespace {

// A one-line warning first: the pages become pictures.
void runRecolorFlow(ToolsRouter& router, const ToolTask& task, const QString& actionTitle, RecolorMode mode,
                    const QString& suffix)
{
    // Title, mode and suffix are copied into the closures because the sheet is submitted after
    // this call has set it up.
    pickPDFThenOptions(router, task, [&router, actionTitle, mode, suffix](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = {ToolOptionRow::info(Strings::toolsRasterizeNote())};
        request.actionTitle = actionTitle;
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input, mode, suffix](const ToolOptionValues&) {
            startDocumentRun(*weak, input, [mode, suffix](ToolRun& run, const ToolInput& in, const QString& base) {
                return recolorPDF(run, in.document, base, mode, suffix);
            });
        };
        return request;
    });
}

// Takes the engine as a plain function pointer, so another tool without options needs just a
// function of this signature. If no document is picked or unlocked, no run starts.
void runAtOnce(ToolsRouter& router, ToolStatus (*engine)(ToolRun&, const PdfDocument&, const QString&))
{
    if (const std::optional<ToolInput> input = router.pickAndUnlockPDF()) {
        startDocumentRun(router, *input, [engine](ToolRun& run, const ToolInput& in, const QString& base) {
            return engine(run, in.document, base);
        });
    }
}

} // namespace

void runGrayscaleFlow(ToolsRouter& router, const ToolTask& task)
{
    runRecolorFlow(router, task, Strings::toolsActionGrayscale(), RecolorMode::grayscale,
                   Strings::toolsSuffixGrayscale());
}

void runInvertColorsFlow(ToolsRouter& router, const ToolTask& task)
{
    runRecolorFlow(router, task, Strings::toolsActionInvert(), RecolorMode::invert, Strings::toolsSuffixInverted());
}

void runFlattenFlow(ToolsRouter& router, const ToolTask&)
{
    runAtOnce(router, &flattenPDF);
}

void runRemoveBlankPagesFlow(ToolsRouter& router, const ToolTask&)
{
    runAtOnce(router, &dropBlankPages);
}

} // namespace davu
