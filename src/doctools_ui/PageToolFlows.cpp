/*
 * Splits, extracts, deletes, rotates, reverses or imposes the pages of one PDF. Apart from
 * reverse, which starts at once, the flows describe a sheet in a ToolOptionsRequest whose submit
 * turns the values into engine arguments and starts a document run. Where pages or split sizes are
 * typed in, validate checks the text first and submit parses it again. Both must therefore use the
 * same row ids and the same page count, which is captured when the sheet is built.
 */
#include "doctools_ui/PageToolFlows.h"

#include "doctools/PageImposition.h"
#include "doctools/PageOrganisation.h"
#include "doctools/PageRanges.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "strings/Strings.h"

namespace davu {

namespace {

// Shared by the row, validate and submit of the extract, delete and rotate sheets, so that they
// name the same field.
const QString rangeID = QStringLiteral("range");

using RangeWork = ToolStatus (*)(ToolRun&, const PdfDocument&, const QString&, const QList<int>&);

// Common path of extract and delete. They differ in the button title, in whether an empty field is
// refused (required) and in the engine called through work.
void runPageRangeFlow(ToolsRouter& router, const ToolTask& task, const QString& actionTitle, bool required,
                      RangeWork work)
{
    pickPDFThenOptions(router, task, [&router, actionTitle, required, work](const ToolInput& input) {
        const int pageCount = input.document.pageCount();
        ToolOptionsRequest request;
        // Delete, the one tool that refuses an empty field, asks for the
        // pages rather than offering all of them.
        request.rows.push_back(ToolOptionRow::pageRange(rangeID, Strings::toolsOptionPages(), pageCount,
                                                        required ? Strings::toolsRangeHintDelete() : QString()));
        request.actionTitle = actionTitle;
        // Uses the same page count as the row and as submit, so a range is judged against the
        // document it will be applied to.
        request.validate = [pageCount, required](const ToolOptionValues& values) {
            return pageRangeError(values.string(rangeID), pageCount, required);
        };
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input, pageCount, work](const ToolOptionValues& values) {
            // The text is parsed at submit, and the run carries the finished indexes. Text that
            // gives no result becomes an empty list.
            const QList<int> indexes = parsePageRange(values.string(rangeID), pageCount).value_or(QList<int>());
            startDocumentRun(*weak, input, [work, indexes](ToolRun& run, const ToolInput& in, const QString& base) {
                return work(run, in.document, base, indexes);
            });
        };
        return request;
    });
}

// Gives the engine the exact RangeWork signature, so it can be passed as a plain function pointer.
ToolStatus extractWork(ToolRun& run, const PdfDocument& document, const QString& baseName, const QList<int>& indexes)
{
    return extractPagesToFile(run, document, baseName, indexes);
}

// Here the indexes name the pages to leave out, the reverse of extractWork.
ToolStatus deleteWork(ToolRun& run, const PdfDocument& document, const QString& baseName, const QList<int>& indexes)
{
    return writeWithoutPages(run, document, baseName, indexes);
}

} // namespace

// Gives a usable mode for whatever it is handed, since errors are reported separately by
// splitOptionsError. The mode numbers are the segment positions in runSplitFlow, and both switches
// have to agree with them.
SplitMode splitModeFromValues(const ToolOptionValues& values, int pageCount)
{
    switch (values.integer(QStringLiteral("mode"), 0)) {
    case 1: {
        const std::optional<qint64> chunk = parseWholeNumber(values.string(QStringLiteral("chunk")));
        // Unreadable text and numbers below 1 fall back to 2. The cap keeps the cast to int in
        // range: "5" gives 5, "0" gives 2 and "3000000000" gives 2147483647.
        const qint64 size = chunk && *chunk >= 1 ? std::min<qint64>(*chunk, std::numeric_limits<int>::max()) : 2;
        return SplitMode{SplitMode::chunks{int(size)}};
    }
    case 2:
        // Ranges that do not parse become an empty list here; splitOptionsError is where they are
        // turned into a message.
        return SplitMode{SplitMode::ranges{
            parseSplitRanges(values.string(QStringLiteral("ranges")), pageCount).value_or(QList<QList<int>>())}};
    default:
        return SplitMode{SplitMode::everyPage{}};
    }
}

// Checks just the field of the chosen mode, so bad text left in a field that is now hidden does
// not block the sheet. No value means no error.
std::optional<QString> splitOptionsError(const ToolOptionValues& values, int pageCount)
{
    switch (values.integer(QStringLiteral("mode"), 0)) {
    case 1: {
        const std::optional<qint64> chunk = parseWholeNumber(values.string(QStringLiteral("chunk")));
        // There is no upper limit here: a very large number is accepted, and splitModeFromValues
        // caps it.
        if (!chunk || *chunk < 1)
            return Strings::toolsErrChunk();
        return std::nullopt;
    }
    case 2:
        if (!parseSplitRanges(values.string(QStringLiteral("ranges")), pageCount))
            return Strings::toolsErrRange();
        return std::nullopt;
    // Splitting into single pages reads no field, so there is nothing to refuse.
    default:
        return std::nullopt;
    }
}

void runSplitFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        const int pageCount = input.document.pageCount();
        ToolOptionsRequest request;
        // Each mode shows only its own field: N for "Every N pages", the
        // ranges and their explanation for "Custom ranges".
        const auto shownIn = [](ToolOptionRow row, int mode) {
            row.shownWithRow = QStringLiteral("mode");
            row.shownWithOptions = {mode};
            return row;
        };
        // The segment order defines the numbers 0, 1 and 2 used by shownIn and by both switches
        // above.
        request.rows = {
            ToolOptionRow::segmented(QStringLiteral("mode"), Strings::toolsOptionSplitMode(),
                                     {Strings::toolsSplitEvery(), Strings::toolsSplitChunk(), Strings::toolsSplitCustom()},
                                     0),
            shownIn(ToolOptionRow::textField(QStringLiteral("chunk"), Strings::toolsOptionChunkSize(),
                                             QStringLiteral("2"), QStringLiteral("2")),
                    1),
            shownIn(ToolOptionRow::pageRange(QStringLiteral("ranges"), Strings::toolsOptionCustomRanges(), pageCount), 2),
            shownIn(ToolOptionRow::info(Strings::toolsSplitInfo()), 2),
        };
        request.actionTitle = Strings::toolsActionSplit();
        request.validate = [pageCount](const ToolOptionValues& values) { return splitOptionsError(values, pageCount); };
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input, pageCount](const ToolOptionValues& values) {
            // The mode is worked out before the run starts, so the run carries a finished
            // SplitMode and not the sheet's values.
            const SplitMode mode = splitModeFromValues(values, pageCount);
            startDocumentRun(*weak, input, [mode](ToolRun& run, const ToolInput& in, const QString& base) {
                return splitPDF(run, in.document, base, mode);
            });
        };
        return request;
    });
}

// Passing false lets the page field stay empty.
void runExtractPagesFlow(ToolsRouter& router, const ToolTask& task)
{
    runPageRangeFlow(router, task, Strings::toolsActionExtract(), false, &extractWork);
}

// Passing true makes an empty field an error, so a deletion needs its pages named.
void runDeletePagesFlow(ToolsRouter& router, const ToolTask& task)
{
    runPageRangeFlow(router, task, Strings::toolsActionDelete(), true, &deleteWork);
}

// The index is a position in the angle segments of runRotatePagesFlow; reordering those requires
// the same change here.
int rotationDegreesFromIndex(qint64 index)
{
    return index == 1 ? 180 : index == 2 ? 270 : 90;
}

void runRotatePagesFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        const int pageCount = input.document.pageCount();
        ToolOptionsRequest request;
        request.rows = {
            ToolOptionRow::segmented(QStringLiteral("angle"), Strings::toolsOptionAngle(),
                                     {QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")}, 0),
            ToolOptionRow::pageRange(rangeID, Strings::toolsOptionPages(), pageCount),
        };
        request.actionTitle = Strings::toolsActionRotate();
        request.validate = [pageCount](const ToolOptionValues& values) {
            // An empty field is not refused for rotation, unlike for deletion.
            return pageRangeError(values.string(rangeID), pageCount, false);
        };
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input, pageCount](const ToolOptionValues& values) {
            const int degrees = rotationDegreesFromIndex(values.integer(QStringLiteral("angle"), 0));
            const QList<int> indexes = parsePageRange(values.string(rangeID), pageCount).value_or(QList<int>());
            startDocumentRun(*weak, input, [degrees, indexes](ToolRun& run, const ToolInput& in, const QString& base) {
                // Turns the pages of the document opened for this run; the file stays as it is.
                PdfDocument document = in.document;
                return rotatePagesToFile(run, document, base, indexes, degrees);
            });
        };
        return request;
    });
}

// The result is still a layout index, not a number of pages per sheet, and nUpPDF receives it as
// it is. An unknown index such as 5 becomes 1.
int nUpLayoutFromIndex(std::optional<qint64> index)
{
    if (!index || *index == 0)
        return 0;
    return *index == 2 ? 2 : 1;
}

void runNUpFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        ToolOptionsRequest request;
        // The layout row is given segment 1, four per sheet, whereas a value missing at submit
        // counts as 0, two per sheet.
        request.rows = {
            ToolOptionRow::segmented(QStringLiteral("layout"), Strings::toolsOptionNUpLayout(),
                                     {Strings::toolsNUp2(), Strings::toolsNUp4(), Strings::toolsNUp9()}, 1),
            ToolOptionRow::segmented(QStringLiteral("paper"), Strings::toolsOptionPaper(),
                                     {Strings::toolsPageA4Portrait(), Strings::toolsPageA4Landscape()}, 0),
        };
        request.actionTitle = Strings::toolsActionNUp();
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input](const ToolOptionValues& values) {
            // Looks into the map directly, so that a missing layout reaches nUpLayoutFromIndex as
            // absent and the choice of default stays in that function.
            const auto layoutValue = values.ints.contains(QStringLiteral("layout"))
                                         ? std::optional<qint64>(values.ints.value(QStringLiteral("layout")))
                                         : std::nullopt;
            const int layout = nUpLayoutFromIndex(layoutValue);
            // Segment 1 is landscape; a missing or other value means portrait.
            const bool landscape = values.integer(QStringLiteral("paper"), 0) == 1;
            startDocumentRun(*weak, input, [layout, landscape](ToolRun& run, const ToolInput& in, const QString& base) {
                return nUpPDF(run, in.document, base, layout, landscape);
            });
        };
        return request;
    });
}

// The sheet holds an explanation and a button but no input, which is why submit ignores its
// values.
void runCombineSinglePageFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = {ToolOptionRow::info(Strings::toolsCombineInfo())};
        request.actionTitle = Strings::toolsActionCombine();
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input](const ToolOptionValues&) {
            startDocumentRun(*weak, input, [](ToolRun& run, const ToolInput& in, const QString& base) {
                return combineToSinglePage(run, in.document, base);
            });
        };
        return request;
    });
}

// With no options to ask for, the run starts as soon as a document is picked and unlocked. Without
// one, nothing happens.
void runReversePagesFlow(ToolsRouter& router, const ToolTask&)
{
    if (const std::optional<ToolInput> input = router.pickAndUnlockPDF()) {
        startDocumentRun(router, *input, [](ToolRun& run, const ToolInput& in, const QString& base) {
            return writeReversedPages(run, in.document, base);
        });
    }
}

} // namespace davu
