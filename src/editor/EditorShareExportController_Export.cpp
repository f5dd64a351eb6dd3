// Export Flattened and Reduce File Size: new files made from the document,
// which itself stays as it is. The heavy parts run off the UI thread on bytes
// and documents of their own.
#include "editor/EditorShareExportController.h"

#include "editor/EditorDocumentSession.h"

#include "editor/SVProgressLite.h"
#include "doctools/CompressionEngines.h"
#include "doctools/FlattenedExport.h"
#include "doctools/OutputNaming.h"
#include "doctools/SecurityEngines.h"
#include "doctools_ui/ToolResultReport.h"
#include "doctools_ui/ToolRunController.h"
#include "doctools_ui/ToolsRouter.h"
#include "editor/ExportTexts.h"
#include "editor/RepairedCopyChanges.h"
#include "editor/sheets/ReduceFileSizeSheetController.h"
#include "interchange/SaveErrorText.h"
#include "model/AnnotationStore.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>

#include <memory>

namespace davu {

namespace {
const QString compressPresetKey = QStringLiteral("ToolsCompressPreset");

int storedCompressPreset()
{
    const std::optional<qint64> stored = Settings::shared().integer(compressPresetKey);
    return stored ? int(std::clamp<qint64>(*stored, 0, 2)) : 1;
}
} // namespace

void EditorShareExportController::exportFlattened()
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    emit pendingWorkFinishRequested();
    const QString name = QFileInfo(m_session.pdfFileURL).completeBaseName();
    // A copy written out leaves out a page it cannot read: such a page
    // stops the export here, named.
    if (const QList<int> unreadable = m_session.pdfDocument.unreadablePages(); !unreadable.isEmpty()) {
        runExportAlert(Strings::exportFailed(),
                       Strings::format(Strings::toolsErrPageUnreadable(), unreadable.first() + 1, name), {});
        return;
    }
    // The copy below reads the document's file: another program may have
    // written into it since, which must be proven to leave what it read.
    if (!m_session.documentFileStands()) {
        runExportAlert(Strings::exportFailed(), saveErrorText(SaveErrorReason::SourceChanged), {});
        return;
    }
    SVProgressLite hud = SVProgressLite::show(m_host, Strings::hudExporting());
    // The drawing works on a copy of the document (unlocked like it) and of
    // the annotations, off the UI thread. Other programs' annotations, as
    // they were read, are drawn from their own appearances: a highlight that
    // multiplies shows the text under it, as on the canvas.
    PdfResult<FlattenedExport::Request> made =
        FlattenedExport::editorRequest(m_session.pdfDocument, m_session.store->annotations(), m_session.originals);
    if (!made.ok()) {
        hud.dismiss();
        runExportAlert(Strings::exportFailed(), saveErrorText(SaveErrorReason::EncodeFailed), {});
        return;
    }
    FlattenedExport::Request request = made.value();
    request.protection = m_session.outputProtection();
    request.documentName = name;
    QPointer<EditorShareExportController> self(this);
    Dispatch::async(
        this, [request = std::move(request)] { return FlattenedExport::make(request); },
        [self, hud](ToolResult<FlattenedExport::Output> result) mutable {
            hud.dismiss();
            if (!self)
                return;
            if (!result) {
                self->runExportAlert(Strings::exportFailed(), result.error().localizedDescription(), {});
                return;
            }
            self->saveFlattenedExport(std::move(result).value());
        });
}

void EditorShareExportController::saveFlattenedExport(FlattenedExport::Output copy)
{
    if (!m_host->window()->isVisible()) {
        runExportAlert(Strings::exportFailed(), QString(), {});
        return;
    }
    const QString folder =
        m_session.pdfFileURL.isEmpty() ? Paths::documentsFolder() : QFileInfo(m_session.pdfFileURL).absolutePath();
    const QString proposed = QDir(folder).filePath(ExportTexts::flattenedFileName(m_session.pdfFileURL));
    const std::optional<QString> chosen = exportPrompts.chooseSavePath(Strings::moreExportFlattened(), proposed);
    if (!chosen)
        return; // the copy was never on disk: nothing to clean up
    // Written once, off the UI thread, in the chosen folder: a file being
    // replaced stays whole until the new one is complete and checked.
    SVProgressLite hud = SVProgressLite::show(m_host, Strings::hudExporting());
    QPointer<EditorShareExportController> self(this);
    Dispatch::async(
        this, [copy = std::move(copy), path = *chosen] { return FlattenedExport::write(copy, path); },
        [self, hud, path = *chosen](ToolStatus written) mutable {
            hud.dismiss();
            if (!self)
                return;
            if (!written) {
                self->runExportAlert(Strings::exportFailed(), written.error().localizedDescription(), {});
                return;
            }
            self->exportPrompts.revealInFolder(path);
        });
}

ReduceFileSizeSheetController* EditorShareExportController::showReduceFileSizeSheet()
{
    if (m_session.pdfDocument.isNull())
        return nullptr;
    const qint64 size = m_session.pdfFileURL.isEmpty() ? 0 : fileSizeAtURL(m_session.pdfFileURL);
    QPointer<EditorShareExportController> self(this);
    auto* sheet = new ReduceFileSizeSheetController(ExportTexts::sizeText(size), storedCompressPreset(),
                                                    [self](int preset) {
                                                        if (self)
                                                            self->runReduceFileSize(preset);
                                                    },
                                                    m_host);
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(m_host->window());
    return sheet;
}

void EditorShareExportController::runReduceFileSize(int preset)
{
    if (m_session.pdfDocument.isNull())
        return;
    wireExportPrompts();
    emit pendingWorkFinishRequested();
    preset = preset == 0 || preset == 2 ? preset : 1;
    // The file itself when it holds everything; else the document as it
    // would be saved, written once into a private file of the job's own and
    // read from there.
    QString sourcePath;
    std::shared_ptr<QTemporaryFile> exported;
    if (!m_session.hasEdits && !m_session.pdfFileURL.isEmpty() && fileSizeAtURL(m_session.pdfFileURL) >= 1) {
        sourcePath = m_session.pdfFileURL;
    } else {
        exported = Paths::makeTemporaryFile(QStringLiteral("reduce_"), QStringLiteral(".pdf"));
        if (exported)
            exported->close();
        const SaveStatus written =
            exported ? m_session.exportPDFFile(exported->fileName(), false, EditorDocumentSession::ExportInto::privateFile)
                     : SaveStatus::failure({SaveErrorReason::WriteFailed, QStringLiteral("no private file")});
        if (!written) {
            runExportAlert(Strings::exportFailed(), saveErrorText(written.error()), {});
            return;
        }
        sourcePath = exported->fileName();
    }
    const qint64 sizeBefore = fileSizeAtURL(sourcePath);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(sourcePath);
    if (!opened.ok()) {
        runExportAlert(Strings::toolsErrCannotOpen(), QString(), {});
        return;
    }
    PdfDocument source = opened.value();
    const QString password = m_session.currentUserPassword.value_or(QString());
    if (source.isLocked() && !password.isEmpty())
        source.unlock(password);

    ToolRunRequest request;
    request.work = [source, sourcePath, exported, preset,
                    base = ExportTexts::documentBaseName(m_session.pdfFileURL)](ToolRun& run) {
        return compressPDFFile(run, source, sourcePath, base, preset);
    };
    // The run protects the copy in its private folder before it reaches
    // Documents: as the source it reduces is protected (the file, or the
    // document as a save writes it).
    request.protection = source.isEncrypted() ? PdfOutputProtection::like(source) : m_session.outputProtection();
    request.sizeBefore = sizeBefore;
    auto* runner = new ToolRunController(m_host);
    QPointer<EditorShareExportController> self(this);
    runner->onFinished = [self, runner, sizeBefore](const ToolResultFacts& facts) {
        runner->deleteLater();
        if (self)
            self->finishReduceFileSize(facts.outputs, sizeBefore, facts.passwordReapplied);
    };
    runner->onFailed = [self, runner](const QString& message) {
        runner->deleteLater();
        if (self)
            self->runExportAlert(message, QString(), {});
    };
    runner->start(std::move(request), m_host);
}

void EditorShareExportController::finishReduceFileSize(const QStringList& outputs, qint64 sizeBefore, bool passwordKept)
{
    if (outputs.isEmpty()) {
        showReduceNoGainAlert();
        return;
    }
    // Measured after the password was put back.
    showReduceResult(sizeBefore, fileSizeAtURL(outputs.front()), outputs.front(), passwordKept);
}

void EditorShareExportController::showReduceResult(qint64 sizeBefore, qint64 sizeAfter, const QString& outputPath,
                                            bool passwordKept)
{
    if (sizeBefore < 1 || sizeAfter < 1 || ExportTexts::percentSmaller(sizeBefore, sizeAfter) < 1) {
        QFile::remove(outputPath);
        showReduceNoGainAlert();
        return;
    }
    const QString text = ExportTexts::reduceResultDetail(sizeBefore, sizeAfter, passwordKept) + QStringLiteral("\n\n")
                         + Strings::reduceSavedHint();
    const int pressed = runExportAlert(Strings::reduceResultTitle(), text,
                                       {Strings::toolsOpenInEditor(), Strings::toolsRevealInFinder(),
                                        Strings::commonDone()});
    if (pressed == 0)
        openResultCopy(outputPath);
    else if (pressed == 1)
        exportPrompts.revealInFolder(outputPath);
}

void EditorShareExportController::repairFile()
{
    if (m_session.pdfFileURL.isEmpty())
        return;
    wireExportPrompts();
    emit pendingWorkFinishRequested();
    const QString path = m_session.pdfFileURL;
    const QString password = m_session.currentUserPassword.value_or(QString());
    // Where each page went, so that the editor's changes follow their pages
    // into the copy.
    auto repaired = std::make_shared<RepairedPages>();
    ToolRunRequest request;
    request.work = [path, password, repaired](ToolRun& run) {
        return repairPDF(run, path, toolBaseName(path), password, repaired.get());
    };
    // A protected file comes back protected as it was.
    if (m_session.pdfDocument.isEncrypted())
        request.protection = PdfOutputProtection::like(m_session.pdfDocument);
    auto* runner = new ToolRunController(m_host);
    QPointer<EditorShareExportController> self(this);
    runner->onFinished = [self, runner, repaired](const ToolResultFacts& facts) {
        runner->deleteLater();
        if (self)
            self->finishRepair(facts, *repaired);
    };
    runner->onFailed = [self, runner](const QString& message) {
        runner->deleteLater();
        if (self)
            self->runExportAlert(message, QString(), {});
    };
    runner->start(std::move(request), m_host);
}

void EditorShareExportController::finishRepair(const ToolResultFacts& facts, const RepairedPages& repaired)
{
    std::optional<ToolResultReport> report = ToolResultReport::make(facts);
    if (!report)
        return;
    const QString copy = facts.outputs.front();
    // The changes the file could not take go into the copy, on the pages
    // Repair read again; those it could not read either are named.
    if (!m_session.store->annotations().empty()) {
        QList<int> notPlaced;
        if (const SaveStatus put = RepairedCopyChanges::put(m_session, repaired, copy, notPlaced); !put) {
            davuLog("[Editor]", "The changes could not go into the repaired copy: %s", qPrintable(put.error().detail));
            report->text +=
                QLatin1Char('\n') + Strings::repairChangesNotCarried() + QLatin1Char(' ') + saveErrorText(put.error());
        } else if (!notPlaced.isEmpty()) {
            report->text +=
                QLatin1Char('\n') + Strings::format(Strings::repairChangesNotPlaced(), Strings::pageList(notPlaced));
        } else {
            report->text += QLatin1Char('\n') + Strings::repairChangesCarried();
        }
    }
    const int pressed =
        runExportAlert(report->title, report->text,
                       {Strings::toolsOpenInEditor(), Strings::toolsRevealInFinder(), Strings::commonDone()});
    if (pressed == 0)
        openResultCopy(copy);
    else if (pressed == 1)
        exportPrompts.revealInFolder(copy);
}

void EditorShareExportController::showReduceNoGainAlert()
{
    runExportAlert(Strings::moreReduceSize(), Strings::reduceNoGain(), {});
}

} // namespace davu
