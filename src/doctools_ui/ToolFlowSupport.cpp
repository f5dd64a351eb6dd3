#include "doctools_ui/ToolFlowSupport.h"

#include "doctools/PageRanges.h"
#include "strings/Strings.h"

#include <algorithm>

namespace davu {

void startDocumentRun(ToolsRouter& router, const ToolInput& input, DocumentWork work, bool keepProtection)
{
    ToolRunRequest request;
    request.work = [input, work = std::move(work), baseName = toolBaseName(input.path)](ToolRun& run) {
        return work(run, input, baseName);
    };
    // The outputs take the input's own protection (owner password and
    // permissions too, also where no password was typed).
    if (keepProtection)
        request.protection = PdfOutputProtection::like(input.document);
    router.startRun(std::move(request));
}

void pickPDFThenOptions(ToolsRouter& router, const ToolTask& task, const DocumentSheetBuilder& build)
{
    if (const std::optional<ToolInput> input = router.pickAndUnlockPDF())
        router.makeOptionsSheet(task, build(*input));
}

std::optional<QString> pageRangeError(const QString& text, int pageCount, bool required)
{
    // Blank is spaces and tabs only, as the range parser reads it.
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    if (required && blank)
        return Strings::toolsErrRangeRequired();
    if (!parsePageRange(text, pageCount))
        return Strings::toolsErrRange();
    return std::nullopt;
}

} // namespace davu
