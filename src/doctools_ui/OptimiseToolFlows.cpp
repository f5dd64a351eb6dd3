/*
 * Takes one picked PDF and starts a run that compresses, cleans, resizes or repairs it, or
 * extracts its text. The annotation, metadata and page size flows share runSheetFlow, which picks
 * a file, shows a sheet and turns the submitted values into a job. Compress builds its own request
 * because its work and its end-of-run handler share an outcome flag, and repair works from a path
 * instead of an opened document. The row builders and the readers of the values are tied by string
 * ids such as "preset" and "target", so an id has to change on both sides together.
 */
#include "doctools_ui/OptimiseToolFlows.h"

#include "doctools/CompressionEngines.h"
#include "doctools/OutputNaming.h"
#include "doctools/PageImposition.h"
#include "doctools/SecurityEngines.h"
#include "doctools/TextConversions.h"
#include "doctools_ui/ToolFlowSupport.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace davu {

namespace {

using DocumentValuesWork = std::function<ToolStatus(ToolRun&, PdfDocument&, const QString& baseName)>;

// A sheet for the picked document whose submit runs `work` with the values;
// the input's password goes back on the output.
void runSheetFlow(ToolsRouter& router, const ToolTask& task,
                  std::function<std::vector<ToolOptionRow>(const ToolInput&)> rows, QString actionTitle,
                  std::function<DocumentValuesWork(const ToolOptionValues&)> work)
{
    // A QPointer turns null when the router is destroyed, which lets the submit closure find out
    // whether there is still a router to run on.
    QPointer<ToolsRouter> weak = &router;
    // Captures by copy, so the rows, title and work functions stay valid after this call's
    // parameters are gone.
    pickPDFThenOptions(router, task, [=](const ToolInput& input) {
        ToolOptionsRequest request;
        request.rows = rows(input);
        request.actionTitle = actionTitle;
        request.submit = [weak, input, work](const ToolOptionValues& values) {
            if (!weak)
                return;
            // work(values) is evaluated here, at submit, and returns a job with its options
            // already read out. The job itself is called later by the run and has no need of the
            // sheet's values.
            startDocumentRun(*weak, input, [job = work(values)](ToolRun& run, const ToolInput& in, const QString& base) {
                // The input arrives const while the jobs take a non-const PdfDocument, hence the
                // local copy.
                PdfDocument document = in.document; // a handle: only the run touches it now
                return job(run, document, base);
            });
        };
        return request;
    });
}

// Only a real string becomes field text. A missing entry, a date or a list gives an empty string
// instead of whatever QVariant would convert it to.
QString attributeText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// Clamps in 64 bits before narrowing to int, so a huge stored number cannot wrap into a wrong
// preset: 7 gives 2, -3 gives 0.
int initialCompressPreset(std::optional<qint64> stored)
{
    return stored ? int(std::clamp<qint64>(*stored, 0, 2)) : 1;
}

// The order of the segments is the meaning of the preset: 0 strong, 1 medium, 2 light. The same
// index goes on to compressPDFFile.
std::vector<ToolOptionRow> compressOptionRows(int preset)
{
    return {ToolOptionRow::segmented(QStringLiteral("preset"), Strings::toolsOptionCompressLevel(),
                                     {Strings::toolsCompressStrong(), Strings::toolsCompressMedium(),
                                      Strings::toolsCompressLight()},
                                     preset),
            ToolOptionRow::info(Strings::toolsCompressInfo())};
}

// Out-of-range values are treated differently from stored ones: a submitted 5 becomes 1, while
// initialCompressPreset would clamp a stored 5 to 2.
int compressPresetFromValues(const ToolOptionValues& values)
{
    const qint64 preset = values.integer(QStringLiteral("preset"), 0);
    return preset == 0 || preset == 2 ? int(preset) : 1;
}

// The false here matches the fallback runRemoveAnnotationsFlow uses when the value is missing;
// keep the two alike.
std::vector<ToolOptionRow> removeAnnotationsOptionRows()
{
    return {ToolOptionRow::toggle(QStringLiteral("keepLinks"), Strings::toolsOptionKeepLinks(), false)};
}

std::vector<ToolOptionRow> metadataOptionRows(const QVariantMap& attributes)
{
    const QVariant keywords = attributes.value(QStringLiteral("Keywords"));
    // Keywords may come as a list or as one string. A list is joined into the comma form the
    // placeholder shows, so {"tax", "draft"} is offered as "tax, draft".
    const QString keywordText = keywords.typeId() == QMetaType::QStringList ? keywords.toStringList().join(QStringLiteral(", "))
                                                                             : attributeText(keywords);
    return {ToolOptionRow::textField(QStringLiteral("title"), Strings::toolsOptionMetaTitle(), QString(),
                                     attributeText(attributes.value(QStringLiteral("Title")))),
            ToolOptionRow::textField(QStringLiteral("author"), Strings::toolsOptionMetaAuthor(), QString(),
                                     attributeText(attributes.value(QStringLiteral("Author")))),
            ToolOptionRow::textField(QStringLiteral("subject"), Strings::toolsOptionMetaSubject(), QString(),
                                     attributeText(attributes.value(QStringLiteral("Subject")))),
            ToolOptionRow::textField(QStringLiteral("keywords"), Strings::toolsOptionMetaKeywords(),
                                     QStringLiteral("a, b, c"), keywordText)};
}

std::vector<ToolOptionRow> removeMetadataOptionRows()
{
    return {ToolOptionRow::info(Strings::toolsRemoveMetaInfo())};
}

// The segment's index is what resizePagesToTarget receives: 0 A4 portrait, 1 A4 landscape, 2
// Letter, 3 largest. Reordering the labels would change what each one does.
std::vector<ToolOptionRow> fixPageSizeOptionRows()
{
    return {ToolOptionRow::segmented(QStringLiteral("target"), Strings::toolsOptionTargetSize(),
                                     {Strings::toolsPageA4Portrait(), Strings::toolsPageA4Landscape(),
                                      Strings::toolsSizeLetter(), Strings::toolsSizeLargest()},
                                     0)};
}

// The upper bound of 3 follows from the four segments in fixPageSizeOptionRows and has to grow
// with them.
int fixPageSizeTargetFromValues(const ToolOptionValues& values)
{
    const qint64 target = values.integer(QStringLiteral("target"), 0);
    return target >= 0 && target <= 3 ? int(target) : 0;
}

void runCompressFlow(ToolsRouter& router, const ToolTask& task)
{
    const std::optional<ToolInput> picked = router.pickAndUnlockPDF();
    if (!picked)
        return;
    const ToolInput input = *picked;
    // The size before is the file's size when the sheet opens; it is not read again.
    const qint64 sizeBefore = fileSizeAtURL(input.path);
    ToolOptionsRequest request;
    // The stored preset only decides where the sheet opens; the run takes its preset from the
    // submitted values.
    request.rows = compressOptionRows(initialCompressPreset(Settings::shared().integer(QStringLiteral("ToolsCompressPreset"))));
    request.actionTitle = Strings::toolsActionCompress();
    QPointer<ToolsRouter> weak = &router;
    request.submit = [weak, input, sizeBefore](const ToolOptionValues& values) {
        if (!weak)
            return;
        // A file already as small as it gets is no failure: the run ends
        // without an output and the user is told so in a notice.
        enum Outcome { running, compressed, noGain };
        // Held by both the work and the runEnded handler, so it lives as long as either needs it,
        // and atomic so that the two may be on different threads.
        auto outcome = std::make_shared<std::atomic_int>(running);
        ToolRunRequest run;
        run.work = [input, preset = compressPresetFromValues(values), outcome](ToolRun& job) -> ToolStatus {
            ToolStatus s = compressPDFFile(job, input.document, input.path, toolBaseName(input.path), preset);
            // Success without a staged file means nothing was gained. A failed run is stored as
            // compressed too: that marks the work as over without raising the no-gain notice. It
            // must not stay at running, or the handler below would ignore this run's end.
            outcome->store(s && job.stagedPaths().isEmpty() ? noGain : compressed);
            return s;
        };
        run.protection = PdfOutputProtection::like(input.document);
        run.sizeBefore = sizeBefore;
        // The end of a run whose work is over is this run's.
        auto ended = std::make_shared<QMetaObject::Connection>();
        *ended = QObject::connect(weak.data(), &ToolsRouter::runEnded, weak.data(), [weak, outcome, ended] {
            // The signal belongs to the router, not to one run. While the work has stored no
            // outcome, the signal is passed over and the connection kept.
            if (outcome->load() == running)
                return;
            // Disconnects so that later runs do not repeat the notice. The connection sits in a
            // shared pointer because the lambda has to exist before connect can return it.
            QObject::disconnect(*ended);
            if (weak && outcome->load() == noGain && weak->hooks.showNotice)
                weak->hooks.showNotice(Strings::reduceNoGain());
        });
        // Started after the connection is made, so even an end signalled from within startRun is
        // caught.
        weak->startRun(std::move(run));
    };
    router.makeOptionsSheet(task, std::move(request));
}

void runRemoveAnnotationsFlow(ToolsRouter& router, const ToolTask& task)
{
    runSheetFlow(
        router, task, [](const ToolInput&) { return removeAnnotationsOptionRows(); }, Strings::toolsActionRemoveAnnots(),
        [](const ToolOptionValues& values) -> DocumentValuesWork {
            const bool keepLinks = values.flag(QStringLiteral("keepLinks"), false);
            return [keepLinks](ToolRun& run, PdfDocument& document, const QString& base) {
                return stripAnnotations(run, document, base, keepLinks);
            };
        });
}

void runEditMetadataFlow(ToolsRouter& router, const ToolTask& task)
{
    // The rows depend on the picked document here, since its attributes prefill the fields.
    runSheetFlow(
        router, task, [](const ToolInput& input) { return metadataOptionRows(input.document.attributes()); },
        Strings::toolsActionSaveMeta(), [](const ToolOptionValues& values) -> DocumentValuesWork {
            const QString title = values.string(QStringLiteral("title"));
            const QString author = values.string(QStringLiteral("author"));
            const QString subject = values.string(QStringLiteral("subject"));
            const QString keywords = values.string(QStringLiteral("keywords"));
            // Copies the four texts into the job. They are passed on whether edited or not, and
            // the engine is not told which ones changed.
            return [=](ToolRun& run, PdfDocument& document, const QString& base) {
                return writeDocumentInfo(run, document, base, title, author, subject, keywords);
            };
        });
}

void runRemoveMetadataFlow(ToolsRouter& router, const ToolTask& task)
{
    runSheetFlow(
        router, task, [](const ToolInput&) { return removeMetadataOptionRows(); }, Strings::toolsActionRemoveMeta(),
        [](const ToolOptionValues&) -> DocumentValuesWork {
            return [](ToolRun& run, PdfDocument& document, const QString& base) {
                return stripDocumentInfo(run, document, base);
            };
        });
}

void runFixPageSizeFlow(ToolsRouter& router, const ToolTask& task)
{
    runSheetFlow(
        router, task, [](const ToolInput&) { return fixPageSizeOptionRows(); }, Strings::toolsActionFixSize(),
        [](const ToolOptionValues& values) -> DocumentValuesWork {
            const int target = fixPageSizeTargetFromValues(values);
            return [target](ToolRun& run, PdfDocument& document, const QString& base) {
                return resizePagesToTarget(run, document, base, target);
            };
        });
}

void runOCRFlow(ToolsRouter& router, const ToolTask&)
{
    if (const std::optional<ToolInput> input = router.pickAndUnlockPDF()) {
        // The password is handed on, but a text file is never protected.
        startDocumentRun(router, *input, [](ToolRun& run, const ToolInput& in, const QString& base) {
            return writeTextExtract(run, in.document, base);
        });
    }
}

// Chooses the protection and password first, then leaves the opening of the damaged file to
// repairPDF, which gets the path.
void runRepairFlow(ToolsRouter& router, const ToolTask&)
{
    // The file is not opened for the run here: it may be too damaged to
    // open. One that opens locked asks for its password, as every tool does,
    // and the repaired file gets that password back.
    const QStringList chosen = router.pickPDFs(false);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.front();
    QString password;
    ToolRunRequest request;
    // There are three cases: a locked file has to be unlocked first, one that opens freely lends
    // its protection to the output, and one that fails to open goes on with no protection set and
    // an empty password.
    if (const auto opened = PdfDocument::openFile(path); opened.ok() && opened.value().isLocked()) {
        const ToolInputs unlocked = router.unlockInputs({path});
        if (unlocked.inputs.empty())
            return; // cancelled, or the wrong password (already reported)
        password = unlocked.inputs.front().password.value_or(QString());
        request.protection = PdfOutputProtection::like(unlocked.inputs.front().document);
    } else if (opened.ok()) {
        // One that only restricts opens unlocked, and stays restricted.
        request.protection = PdfOutputProtection::like(opened.value());
    }
    // The password is empty unless the file was locked. Path and password are copied, so the work
    // does not depend on this function's locals.
    request.work = [path, password](ToolRun& run) { return repairPDF(run, path, toolBaseName(path), password); };
    router.startRun(std::move(request));
}

} // namespace davu
