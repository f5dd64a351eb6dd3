/*
 * Carries an editor's document to its file or to a printer, asking the user wherever a save could
 * destroy something. The save paths, from the command or from closing, end in saveInPlace(), which
 * settles the signature question, picks a target, writes through putDocument() and only then
 * updates the session's path, stamp and edit state. Flags set around a close or quit change how
 * failures are answered deeper down. Printing works on separate bytes and leaves the session's
 * file alone.
 */
#include "editor/EditorSaveController.h"
#include "platform/core/Paths.h"

#include "editor/EditorDocumentSession.h"
#include "editor/EditorPrintJob.h"
#include "editor/EditorPrintSheet.h"
#include "interchange/SaveErrorText.h"
#include "model/RedactAnnotation.h"
#include "platform/core/FileBookmarks.h"
#include "platform/core/Log.h"
#include "platform/core/SaveScratchFile.h"
#include "strings/Strings.h"
#include "tools/export/PDFExportService.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <algorithm>
#include <cerrno>

namespace davu {

EditorSaveController::EditorSaveController(EditorDocumentSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

EditorSaveController::~EditorSaveController() = default;

void EditorSaveController::setPrompts(std::unique_ptr<EditorSavePrompts> prompts)
{
    m_prompts = std::move(prompts);
}

namespace {

// The one error for every question answered "no"; fail() returns this reason without an alert or a
// log entry.
const SaveError cancelled{SaveErrorReason::Cancelled, {}};

} // namespace

SaveError EditorSaveController::saveErrorOf(const FileError& error)
{
    return {.reason = FileBookmarks::isFilePermissionError(error) ? SaveErrorReason::PermissionDenied
                                                                  : SaveErrorReason::WriteFailed,
            .detail = error.description,
            .systemError = error.systemError};
}

// The order of the tests matters: a cancel stays silent, closing hands the alert to
// closeUnwritten(), which asks its own question, and only then is the failure logged and either
// kept in the sidecar or shown.
SaveStatus EditorSaveController::fail(const QString& message, const SaveError& error)
{
    if (error.reason == SaveErrorReason::Cancelled)
        return SaveStatus::failure(error);
    const FailureAlert alert{message, saveErrorText(error), error.detail, error.reason};
    if (m_closing)
        return closeUnwritten(alert, error);
    davuLog("[Editor]", "%s %s", qPrintable(message), qPrintable(error.detail));
    // Quitting, nothing is asked and the edits cannot stay in the window.
    if (m_quitting)
        keepEditsInSidecar();
    else if (m_prompts)
        m_prompts->showFailure(alert);
    return SaveStatus::failure(error);
}

SaveStatus EditorSaveController::saveCommand()
{
    emit finishTextRequested();
    // An untitled document goes on to the save even without edits, since it has no file yet; an
    // unedited one with a path is only reported as settled and nothing is written.
    if (!edited() && !m_session.pdfFileURL.isEmpty()) {
        emit editsSettled();
        return {};
    }
    if (!confirmSignedSave({}))
        return SaveStatus::failure(cancelled);
    if (hasRedactions())
        return confirmRedactionsBeforeSave();
    return saveInPlace();
}

bool EditorSaveController::hasRedactions() const
{
    const auto& all = m_session.store->annotations();
    return std::any_of(all.begin(), all.end(), [](const AnyAnnotation& a) { return a.is<RedactAnnotation>(); });
}

SaveStatus EditorSaveController::confirmRedactionsBeforeSave()
{
    // Without prompts the answer is cancel, so redaction marks are neither applied nor thrown away
    // unasked.
    switch (m_prompts ? m_prompts->askRedactionChoice() : RedactionChoice::cancel) {
    case RedactionChoice::apply:
        return saveApplyingRedactions();
    case RedactionChoice::discard: {
        // The ids are gathered first so that the loop does not walk the store's annotations while
        // removeAnnotation() changes them.
        std::vector<QUuid> ids;
        for (const AnyAnnotation& a : m_session.store->annotations()) {
            if (a.is<RedactAnnotation>())
                ids.push_back(a.id());
        }
        for (const QUuid& id : ids)
            m_session.store->removeAnnotation(id, true);
        return saveInPlace();
    }
    case RedactionChoice::cancel:
        break;
    }
    return SaveStatus::failure(cancelled);
}

SaveStatus EditorSaveController::saveApplyingRedactions()
{
    if (m_session.pdfDocument.isNull())
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, QStringLiteral("no document")});
    std::vector<AnyAnnotation> redactions;
    std::vector<AnyAnnotation> others;
    // Splits the annotations in two: the redactions are burned into the pages, the others survive
    // as annotations. With two redactions and three notes, the flattening gets two and the store
    // keeps three.
    for (const AnyAnnotation& a : m_session.store->annotations())
        (a.is<RedactAnnotation>() ? redactions : others).push_back(a);
    SaveResult<PdfDocument> flattened = PDFExportService::redactedOutputDocument(
        m_session.pdfDocument, redactions, m_session.imageService.get(), m_session.currentUserPassword);
    if (!flattened)
        return fail(Strings::redactFailTitle(), flattened.error());
    // The flattened document can come back encrypted like its source, so it is unlocked with the
    // user's password before it becomes the session's document.
    if (m_session.currentUserPassword && flattened.value().isLocked())
        flattened.value().unlock(*m_session.currentUserPassword);
    m_session.pdfDocument = flattened.value();
    // Listeners get the new pages before the store drops the redactions. A failed flattening
    // returns earlier, leaving both document and store as they were.
    emit documentReplaced(m_session.pdfDocument);
    m_session.store->replaceAllAnnotations(std::move(others));
    return saveInPlace();
}

bool EditorSaveController::confirmClose()
{
    emit finishTextRequested();
    if (!edited())
        return true;
    bool discarded = false;
    // confirmSignedSave() returns false both for cancel and for discard; the callback's flag tells
    // them apart. Cancel keeps the window open, discard settles the edits and lets it close.
    if (!confirmSignedSave([&discarded] { discarded = true; })) {
        if (!discarded)
            return false;
        emit editsSettled();
        davuLog("[Editor]", "Signed PDF — closed without saving (session edits discarded)");
        return true;
    }
    // A save that cannot keep every change keeps them in the sidecar and
    // says so once; the window then closes, unless the user chose a copy
    // or a repair, which need it.
    m_closing = true;
    // Both answers are reset for each attempt, as the save below reports through them and a value
    // left from an earlier close would decide this one.
    m_stayOpen = false;
    m_closeAnyway = false;
    const SaveStatus saved = hasRedactions() ? confirmRedactionsBeforeSave() : saveInPlace();
    m_closing = false;
    if (m_stayOpen)
        return false;
    // A failed save can still close the window: when pages are unreadable and the edits were kept
    // in the sidecar, the status is a failure but m_closeAnyway is true, so this returns true.
    return saved.ok() || m_closeAnyway;
}

bool EditorSaveController::confirmSignedSave(const std::function<void()>& discard)
{
    // Only an undecided signed document with a file is asked about. Once the state is allowed this
    // returns at once, which is why saveCommand() and saveInPlace() can both call it without
    // asking twice.
    if (m_session.signedSaveState != SignedSaveState::undecided || m_session.pdfFileURL.isEmpty())
        return true;
    // The prompt is told whether a discard callback exists; in this file only confirmClose()
    // passes one. Without prompts the decision is cancel.
    const int decision = m_prompts ? m_prompts->askSignedDecision(bool(discard)) : SignedSaveGate::decisionCancel;
    if (decision == SignedSaveGate::decisionCancel)
        return false;
    if (decision == SignedSaveGate::decisionDiscard) {
        if (discard)
            discard();
        return false;
    }
    if (decision == SignedSaveGate::decisionSaveCopy) {
        const std::optional<QString> copy = m_prompts ? m_prompts->chooseCopyPath(m_session.pdfFileURL) : std::nullopt;
        if (!copy || copy->isEmpty())
            return false;
        // If the chosen path is the document's own file, nothing is copied and the save goes on
        // over that file.
        if (Paths::standardizedPath(*copy) != Paths::standardizedPath(m_session.pdfFileURL)) {
            // The signed file itself stays untouched: the copy gets its bytes,
            // and every later save of this editor goes to the copy.
            const Status<FileError> written = SaveScratchFile::publishCopy(m_session.pdfFileURL, *copy);
            if (!written.ok()) {
                fail(Strings::saveAsCopyFailed(), saveErrorOf(written.error()));
                return false;
            }
            // Path and stamp move together, and only after the copy succeeded, so a failed copy
            // leaves the editor on the signed file.
            m_session.pdfFileURL = *copy;
            m_session.knownFile = StampedPath::of(*copy);
            emit documentMoved(*copy);
            emit savedTo(*copy);
            emit noticeRequested(Strings::format(Strings::signedDocCopySaved(), QFileInfo(*copy).fileName()));
        }
    }
    m_session.signedSaveState = SignedSaveState::allowed;
    return true;
}

void EditorSaveController::saveSidecarOnly()
{
    if (m_session.pdfFileURL.isEmpty())
        return;
    m_session.keepAnnotationsInSidecar();
    davuLog("[Editor]", "Signed PDF — sidecar-only save (PDF untouched)");
}

std::optional<QString> EditorSaveController::saveTargetURL()
{
    if (!m_session.pdfFileURL.isEmpty())
        return m_session.pdfFileURL;
    std::optional<QString> chosen = m_prompts ? m_prompts->askUntitledSavePath() : std::nullopt;
    if (chosen && !chosen->isEmpty()) {
        m_session.pdfFileURL = *chosen;
        return chosen;
    }
    return std::nullopt;
}

// Writes the document to the path and reports how it went: monostate for success, FileError when
// the target is refused up front, SaveError when the export fails. A caller checking for a
// permission problem therefore has to look at both error types.
EditorSaveController::Put EditorSaveController::putDocument(const QString& path, QList<int>& unwritten,
                                                            QString* sidecarKey)
{
    // As a replacing write refuses it: a file its owner made read-only is
    // not renamed over.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isWritable())
        return Put{FileError{QFileDevice::PermissionsError,
                             QStringLiteral("the file %1 is not writable").arg(existing.fileName()), EACCES}};
    // The document's one write replaces the file: written beside it, checked,
    // put on the disk and renamed over it. Large documents pass through the
    // disk once, never whole through memory.
    if (SaveStatus exported = m_session.exportPDFFile(path, true, EditorDocumentSession::ExportInto::replacement,
                                                      PdfLostPages::refused, nullptr, &unwritten, sidecarKey);
        !exported)
        return Put{exported.error()};
    return Put{};
}

SaveStatus EditorSaveController::saveInPlace()
{
    // Covers callers that come here directly; after saveCommand() or confirmClose() the decision
    // is already made.
    if (!confirmSignedSave({}))
        return SaveStatus::failure(cancelled);
    std::optional<QString> target = saveTargetURL();
    if (!target)
        return SaveStatus::failure(cancelled);
    // The two cases exclude each other: if the file the document reads from no longer stands, the
    // document has to be opened again before it can be written, whereas a file that merely changed
    // only needs a decision on where to write.
    if (!m_session.documentFileStands()) {
        SaveResult<QString> over = targetOverRewrittenFile(*target);
        if (!over && over.error().reason == SaveErrorReason::SourceChanged)
            return failReopening(over.error());
        if (!over)
            return fail(Strings::saveFailed(), over.error());
        target = over.value();
    } else if (m_session.fileChangedElsewhere(*target)) {
        target = targetOverChangedFile(*target);
        if (!target || target->isEmpty())
            return SaveStatus::failure(cancelled);
    }
    QList<int> unwritten;
    QString writtenKey;
    Put put = putDocument(*target, unwritten, &writtenKey);
    const FileError* refused = std::get_if<FileError>(&put);
    const SaveError* failedSave = std::get_if<SaveError>(&put);
    // A permission refusal can arrive from the check before the write or from the export itself,
    // and both lead to the question for another place.
    if ((refused && FileBookmarks::isFilePermissionError(*refused))
        || (failedSave && failedSave->reason == SaveErrorReason::PermissionDenied)) {
        std::optional<QString> other = m_prompts ? m_prompts->askWritableSavePath(*target) : std::nullopt;
        if (!other)
            return SaveStatus::failure(cancelled);
        // There is one retry only. The target changes just when it succeeds; otherwise the new
        // failure goes through the same checks below as a first one.
        put = putDocument(*other, unwritten, &writtenKey);
        if (std::holds_alternative<std::monostate>(put))
            target = other;
    }
    // The special failures come before the general one: unreadable pages get a choice of copy or
    // repair, damage gets the repair offer, and what remains gets a plain alert.
    if (const SaveError* failed = std::get_if<SaveError>(&put);
        failed && failed->reason == SaveErrorReason::PagesUnreadable)
        return offerInsteadOfLosingPages(*failed);
    if (const SaveError* failed = std::get_if<SaveError>(&put); failed && repairMayHelp(*failed))
        return failOfferingRepair(*failed);
    if (const SaveError* failed = std::get_if<SaveError>(&put))
        return fail(Strings::saveFailed(), *failed);
    if (const FileError* failed = std::get_if<FileError>(&put))
        return fail(Strings::saveFailed(), saveErrorOf(*failed));
    // Written elsewhere (a copy, a place the user may write): the document
    // is that file's now.
    if (Paths::standardizedPath(*target) != Paths::standardizedPath(m_session.pdfFileURL)) {
        m_session.pdfFileURL = *target;
        emit documentMoved(*target);
    }
    // The stamp is taken after the write and after the path was moved, so it describes the file
    // just written. Taken earlier, it would describe the replaced file.
    m_session.knownFile = StampedPath::of(m_session.pdfFileURL);
    m_session.knownFileKey = writtenKey;
    // The file holds what the document held in itself.
    m_session.documentChanges = {};
    FileBookmarks::rememberFileBookmark(*target);
    emit savedTo(*target);
    // Never "Saved" over a change the file does not hold: the sidecar the
    // write recorded keeps it, and the document stays edited.
    if (!unwritten.isEmpty()) {
        // The write itself succeeded, so this returns success and a close may go on, but
        // editsSettled() is not sent.
        sayChangesKept({unwritten, true, m_closing});
        return {};
    }
    emit editsSettled();
    return {};
}

// Renames the session's idea of its file without writing anything. The stamp follows only if it
// belonged to the old path; an untitled document or an empty path is ignored.
void EditorSaveController::fileMoved(const QString& path)
{
    if (m_session.pdfFileURL.isEmpty() || path.isEmpty())
        return;
    // The file itself is as it was: only its name changed.
    if (m_session.knownFile && m_session.knownFile->path == m_session.pdfFileURL)
        m_session.knownFile->path = path;
    m_session.pdfFileURL = path;
    emit documentMoved(path);
}

SaveStatus EditorSaveController::offerInsteadOfLosingPages(const SaveError& error)
{
    // Never "Saved" over a loss: the file stays as it was, and the user
    // chooses what to do instead.
    davuLog("[Editor]", "%s %s", qPrintable(Strings::saveFailed()), qPrintable(error.detail));
    // Closing or quitting, the edits go to the sidecar of the file as it
    // stays, and closing goes on after one alert.
    if (m_closing || m_quitting) {
        // The edits are moved to the sidecar whether closing or quitting. If they could be kept
        // nowhere, closing asks the user, while quitting carries on.
        if (keepEditsInSidecar() == KeptWhere::nowhere && m_closing)
            return closeUnwritten({Strings::saveFailed(), saveErrorText(error), error.detail, error.reason}, error);
        // True only when closing, where it lets confirmClose() return true despite the failure
        // returned here.
        m_closeAnyway = m_closing;
        sayChangesKept({error.pages, false, m_closing});
        return SaveStatus::failure(error);
    }
    const bool asking = m_prompts && !m_quitting;
    switch (asking ? m_prompts->askAboutLostPages(error.pages) : LostPagesChoice::cancel) {
    case LostPagesChoice::saveCopy:
        emit saveCopyRequested();
        break;
    case LostPagesChoice::repair:
        emit repairRequested();
        break;
    case LostPagesChoice::cancel:
        break;
    }
    return SaveStatus::failure(error);
}

SaveStatus EditorSaveController::printDocument(QWidget* parent)
{
    // The sheet covers the window while a print runs; this guards the rest.
    if (isPrinting())
        return {};
    SaveResult<QByteArray> bytes = m_session.exportPDFData(false);
    // When the annotated export fails, the open document's own bytes are tried. If those fail too,
    // the result still holds the export's error, and that is the one returned.
    if (!bytes && !m_session.pdfDocument.isNull()) {
        if (auto data = m_session.pdfDocument.writeToData())
            bytes = std::move(data).value();
    }
    if (!bytes)
        return SaveStatus::failure(bytes.error());
    // Opening the bytes again gives the print job a document of its own, separate from the one the
    // editor goes on showing. It starts locked if the bytes are encrypted, hence the unlock below.
    auto opened = PdfDocument::openData(bytes.value());
    if (!opened)
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, opened.error().message});
    PdfDocument document = std::move(opened).value();
    if (document.isLocked() && m_session.currentUserPassword)
        document.unlock(*m_session.currentUserPassword);
    if (document.isLocked())
        return SaveStatus::failure({SaveErrorReason::DocumentLocked, QStringLiteral("no password for printing")});
    const int pageCount = document.pageCount();
    if (pageCount < 1)
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, QStringLiteral("no pages to print")});

    // The dialog runs here, on the UI thread; the printer it set up then
    // goes to the worker with the document, which nothing here touches again.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    preparePrinter(*printer);
    // A dismissed dialog returns success without starting a job, so printFinished() is not sent
    // for it.
    if (!m_prompts || !m_prompts->askPrint(*printer, pageCount, parent))
        return {};
    // The page choice is read after the dialog has set it and before the printer is moved into the
    // job; after the move the pointer here is empty.
    std::vector<int> pages = EditorPrintJob::chosenPages(*printer, pageCount);
    auto* job = new EditorPrintJob(std::move(printer), std::move(document), std::move(pages), this);
    m_printJob = job;
    // The sheet may outlive the job, to say that a Cancel came too late.
    auto* sheet = new EditorPrintSheet(this);
    connect(sheet, &EditorPrintSheet::closed, sheet, &QObject::deleteLater);
    sheet->follow(*job, parent);
    // Connected after follow(), so the sheet's own handling of the end runs before this. The job
    // is released with deleteLater() because it is still emitting the signal at this point.
    connect(job, &EditorPrintJob::finished, this, [this, job](const SaveStatus& status) {
        job->deleteLater();
        if (!status.ok() && status.error().reason != SaveErrorReason::Cancelled) {
            davuLog("[Editor]", "%s %s", qPrintable(Strings::printFailed()), qPrintable(status.error().detail));
            if (m_prompts)
                m_prompts->showPrintFailure(status.error());
        }
        emit printFinished(status);
    });
    job->start();
    // Success here means only that the print started; its outcome comes later through
    // printFinished().
    return {};
}

bool EditorSaveController::isPrinting() const
{
    // The guarded pointer turns null once the finished job is deleted, so the test holds before,
    // during and after a print.
    return m_printJob && m_printJob->isRunning();
}

void EditorSaveController::preparePrinter(QPrinter& printer) const
{
    // Only the last suffix is dropped: "report.v2.pdf" prints as "report.v2".
    printer.setDocName(m_session.pdfFileURL.isEmpty() ? Strings::toolbarUntitled()
                                                      : QFileInfo(m_session.pdfFileURL).completeBaseName());
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
}

void EditorSaveController::runPageSetup(QWidget* parent)
{
    // This printer exists only to supply a starting layout, which is the kept one if there is any.
    // Dismissing the panel leaves the kept layout unchanged.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    std::optional<QPageLayout> chosen;
    if (m_prompts)
        chosen = m_prompts->askPageSetup(printer.pageLayout(), parent);
    if (chosen)
        m_pageLayout = *chosen;
}

bool EditorSaveController::edited() const
{
    return m_session.hasEdits;
}

} // namespace davu
