/*
 * Takes each conversion from picking files to starting the run. The flows that read a PDF through
 * a sheet give pickPDFThenOptions a builder that turns the picked input into a sheet request,
 * while the flows that create a PDF pick their files here and open the sheet with
 * makeOptionsSheet. A request's submit reads the values under the same ids its rows were given, so
 * the ids must match in both places. Text extraction has no sheet and starts its run at once.
 */
#include "doctools_ui/ConversionToolFlows.h"

#include "doctools/ImageConversions.h"
#include "doctools/PageRanges.h"
#include "doctools/TextConversions.h"
#include "doctools/WordDocumentWriter.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include <QImageReader>

#include <array>

namespace davu {

// A PDF page measures 72 points to the inch, so scale 1 means 72 dpi and 1.5 means 108 dpi. The
// result is rounded to a whole number for display only; the run gets the unrounded scale.
QString dpiLabel(double scale)
{
    return QString::asprintf("%.0f dpi", scale * 72.0);
}

void runPdfToImageFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        const int pageCount = input.document.pageCount();
        ToolOptionsRequest request;
        // The scale runs from 1 to 3 and starts at 2, so dpiLabel shows 72 to 216 dpi. The format
        // ids are positions: PNG is 0 and JPG is 1, which submit relies on.
        request.rows = {
            ToolOptionRow::segmented(QStringLiteral("format"), Strings::toolsOptionFormat(),
                                     {QStringLiteral("PNG"), QStringLiteral("JPG")}, 0),
            ToolOptionRow::slider(QStringLiteral("scale"), Strings::toolsOptionResolution(), 1, 3, 2, &dpiLabel),
            ToolOptionRow::pageRange(QStringLiteral("range"), Strings::toolsOptionPages(), pageCount),
        };
        request.actionTitle = Strings::toolsActionConvert();
        // Checks the range against the same page count that submit parses it with, so both judge
        // the text alike.
        request.validate = [pageCount](const ToolOptionValues& values) {
            return pageRangeError(values.string(QStringLiteral("range")), pageCount, false);
        };
        QPointer<ToolsRouter> weak = &router;
        request.submit = [weak, input, pageCount](const ToolOptionValues& values) {
            const PageImageFormat format =
                values.integer(QStringLiteral("format"), 0) == 0 ? PageImageFormat::png : PageImageFormat::jpeg;
            const double scale = values.number(QStringLiteral("scale"), 0);
            // A range that does not parse becomes an empty list here instead of an error; telling
            // the user about it is the job of validate above.
            const QList<int> indexes =
                parsePageRange(values.string(QStringLiteral("range")), pageCount).value_or(QList<int>());
            startDocumentRun(*weak, input, [format, scale, indexes](ToolRun& run, const ToolInput& in, const QString& base) {
                return exportPageImages(run, in.document, base, indexes, format, 0.9, scale);
            });
        };
        return request;
    });
}

void runImageToPdfFlow(ToolsRouter& router, const ToolTask& task)
{
    QStringList filters;
    // Qt lists bare suffixes, so "png" becomes "*.png"; joined with spaces they form the one
    // filter of the file dialog.
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(suffix);
    const QStringList chosen =
        router.pickFiles({Strings::toolsPickImages(), QStringLiteral("Images (%1)").arg(filters.join(QLatin1Char(' '))),
                          true});
    if (chosen.isEmpty())
        return;
    // Only the files that read as images go in, in the chosen order.
    QStringList images;
    for (const QString& path : chosen) {
        // The size is asked for without decoding the whole image. A format that cannot report its
        // size gives an invalid one, which counts as empty, so such a file is left out too.
        QImageReader reader(path);
        if (reader.canRead() && !reader.size().isEmpty())
            images << path;
    }
    // An error appears only when no file is usable. If some are, the others drop out without an
    // alert, and the sheet's count covers just the images kept.
    if (images.isEmpty()) {
        router.showError(Strings::toolsErrRender());
        return;
    }
    ToolOptionsRequest request;
    request.rows = {
        ToolOptionRow::segmented(QStringLiteral("mode"), Strings::toolsOptionPageSize(),
                                 {Strings::toolsPageFitImage(), Strings::toolsPageA4Portrait(),
                                  Strings::toolsPageA4Landscape()},
                                 0),
        ToolOptionRow::info(
            Strings::countText(images.size(), Strings::toolsImagesPickedOne(), Strings::toolsImagesPickedInfo())),
    };
    request.actionTitle = Strings::toolsActionCreatePDF();
    QPointer<ToolsRouter> weak = &router;
    request.submit = [weak, images](const ToolOptionValues& values) {
        // The segment's position selects the page size, so the order of the three choices above
        // must stay in step with imagePageSizeFromIndex.
        const ImagePageSize mode = imagePageSizeFromIndex(int(values.integer(QStringLiteral("mode"), 0)));
        ToolRunRequest run;
        // The job holds its own copies of the paths and the mode, since the locals of this flow
        // are gone by the time it may run.
        run.work = [images, mode](ToolRun& job) {
            return buildPDFFromImages(job, images, Strings::toolsImagesPDFName(), mode);
        };
        weak->startRun(std::move(run));
    };
    router.makeOptionsSheet(task, std::move(request));
}

void runTextToPdfFlow(ToolsRouter& router, const ToolTask& task)
{
    const QStringList chosen = router.pickFiles(
        {Strings::toolsPickText(), QStringLiteral("Text (*.txt *.text *.md *.csv *.log);;All files (*)"), false});
    if (chosen.isEmpty())
        return;
    // The picker was asked for a single file, so the first entry is the whole choice.
    const QString textPath = chosen.front();
    ToolOptionsRequest request;
    request.rows = {ToolOptionRow::slider(QStringLiteral("size"), Strings::toolsOptionFontSize(), 9, 24, 13,
                                          [](double v) { return QString::asprintf("%.0f pt", v); })};
    request.actionTitle = Strings::toolsActionCreatePDF();
    QPointer<ToolsRouter> weak = &router;
    request.submit = [weak, textPath](const ToolOptionValues& values) {
        const double size = values.number(QStringLiteral("size"), 0);
        ToolRunRequest run;
        run.work = [textPath, size](ToolRun& job) { return typesetTextToPDF(job, textPath, size); };
        weak->startRun(std::move(run));
    };
    router.makeOptionsSheet(task, std::move(request));
}

void runPdfToWordFlow(ToolsRouter& router, const ToolTask& task)
{
    pickPDFThenOptions(router, task, [&router](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = {ToolOptionRow::info(Strings::toolsPdfToWordInfo())};
        request.actionTitle = Strings::toolsActionConvert();
        QPointer<ToolsRouter> weak = &router;
        // The sheet holds only an info row, so there are no values to read.
        request.submit = [weak, input](const ToolOptionValues&) {
            startDocumentRun(*weak, input, [](ToolRun& run, const ToolInput& in, const QString& base) {
                return writeWordDocument(run, in.document, base);
            });
        };
        return request;
    });
}

void runPdfToTextFlow(ToolsRouter& router, const ToolTask&)
{
    // No input means nothing was picked or unlocked, and the flow ends without a run.
    if (const std::optional<ToolInput> input = router.pickAndUnlockPDF()) {
        startDocumentRun(router, *input, [](ToolRun& run, const ToolInput& in, const QString& base) {
            return writeTextExtract(run, in.document, base);
        });
    }
}

} // namespace davu
