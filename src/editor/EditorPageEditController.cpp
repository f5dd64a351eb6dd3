#include "editor/EditorPageEditController.h"

#include "editor/EditorDocumentSession.h"
#include "editor/SVProgressLite.h"
#include "interchange/SaveErrorText.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "model/AnnotationStore.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditToolController.h"
#include "platform/core/Log.h"
#include "strings/Strings.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace davu {

EditorPageEditController::EditorPageEditController(EditorDocumentSession& session, QWidget* host)
    : m_session(session), m_host(host)
{
}

EditorPageEditController::~EditorPageEditController() = default;

void EditorPageEditController::documentDidChange()
{
    if (TextEditToolController* tool = textEditController ? textEditController() : nullptr)
        tool->documentDidChange();
}

InPageEditRunner& EditorPageEditController::runner()
{
    if (!m_pageEdits)
        m_pageEdits = std::make_unique<InPageEditRunner>(QString::number(quintptr(m_host), 16));
    return *m_pageEdits;
}

void EditorPageEditController::rememberLoadedFile()
{
    forgetEditedBytes(); // a document loaded again starts afresh
    if (m_session.pdfFileURL.isEmpty() || m_session.pdfDocument.isNull())
        return;
    // As it was before the document was opened, where that is known.
    const std::optional<StampedPath>& known = m_session.knownFile;
    m_loadedFile = known && known->path == m_session.pdfFileURL ? known : StampedPath::of(m_session.pdfFileURL);
}

QByteArray EditorPageEditController::documentBytes()
{
    if (!m_shownBytes.isEmpty())
        return m_shownBytes;
    // The text-edit tool reads these for the pages' pictures as it starts.
    if (!fileStands(std::nullopt))
        return {};
    return bytesToEdit(m_session.pdfDocument, m_loadedFile);
}

bool EditorPageEditController::fileStands(std::optional<PageEditKind> kind)
{
    if (m_session.documentFileStands())
        return true;
    davuLog("Editor", "In-page editing refused: another program rewrote the file the document reads");
    const bool image = kind == PageEditKind::image;
    const QString reason = saveErrorText(SaveErrorReason::SourceChanged);
    QMessageBox box(QMessageBox::Warning, image ? Strings::imageEditFailTitle() : Strings::textEditTitle(),
                    !kind ? reason : image ? Strings::imageEditFailMsg() : Strings::textEditFailMsg(),
                    QMessageBox::Ok, m_host->window());
    if (kind)
        box.setInformativeText(reason);
    box.exec();
    return false;
}

QByteArray EditorPageEditController::bytesToEdit(const PdfDocument& document,
                                                 const std::optional<StampedPath>& loadedFile)
{
    if (document.isNull())
        return {};
    // The file as it was read, so an edit adds to it rather than rewriting it;
    // not when another file took its name or it has changed since.
    if (QFile file(loadedFile ? loadedFile->path : QString()); loadedFile && file.open(QIODevice::ReadOnly)) {
        const std::optional<FileStamp> now = FileStamp::of(file.handle());
        if (now && loadedFile->stamp.sameContents(*now)) {
            QByteArray bytes = file.readAll();
            if (bytes.size() == loadedFile->stamp.size)
                return bytes;
        }
    }
    // The edit engines read the bytes with the raw layer, which reads no
    // object streams.
    PdfWriteOptions classic;
    classic.layout = PdfLayout::Classic;
    auto bytes = document.writeToData(classic);
    return bytes.ok() ? bytes.value() : QByteArray();
}

void EditorPageEditController::commitTextEdits(const PageTextBlock& block, const TextEditCommitResult& result)
{
    // The page's other text, which the new text must not cover: the blocks
    // the tool read from the page the edited one came from.
    TextEditSurroundings around;
    if (TextEditToolController* tool = textEditController ? textEditController() : nullptr) {
        const PdfPage page = m_session.pdfDocument.isNull() ? PdfPage() : m_session.pdfDocument.page(block.pageIndex);
        around = textEditSurroundings(block, tool->blocksForPage(block.pageIndex),
                                      page.isNull() ? QRectF() : page.cropBox());
    }
    const std::optional<PDFTextEditEngine::EditRequest> request = makeTextEditRequest(block, result, around);
    if (!request)
        return;
    runPageEdit(textEditJob(*request, m_session.currentUserPassword), PageEditKind::text);
}

void EditorPageEditController::eraseText(int pageIndex, const QRectF& rect)
{
    PDFTextEditEngine::EditRequest request;
    request.pageIndex = pageIndex;
    request.removeRegions = {rect};
    runPageEdit(textEditJob(request, m_session.currentUserPassword), PageEditKind::erase);
}

void EditorPageEditController::commitImageEdit(const PageImageEditAction& action,
                                               const PDFImageEditEngine::LocatedImage& image, int pageIndex)
{
    runPageEdit(imageEditJob(action, image, pageIndex, m_session.currentUserPassword), PageEditKind::image);
}

void EditorPageEditController::runPageEdit(const InPageEditRunner::Edit& edit, PageEditKind kind)
{
    // The document's own annotations reach the store first: the edited
    // document leaves them out, and a load after the edit would find none and
    // empty the undo history that holds this edit.
    emit pendingLoadFinishRequested();
    if (!fileStands(kind))
        return;
    // Until an edit has asked, or for a damaged document, whether the edit
    // goes into the document itself is asked on the edits' thread.
    if (m_inPlace.value_or(true)) {
        runEditMaybeInPlace(edit, kind);
        return;
    }
    const QByteArray bytes = documentBytes();
    if (bytes.isEmpty())
        return;
    // The engines work on the document decrypted, in memory; the edited copy
    // takes the document's own protection again before anything else sees
    // it, so it stays exactly as protected (owner password and permissions
    // too) and is never held, shown or saved plain.
    const PdfOutputProtection protection = PdfOutputProtection::like(m_session.pdfDocument);
    InPageEditRunner::Edit protectedEdit = [edit, protection](const QByteArray& current) {
        Result<QByteArray, InPageEditFailure> edited = edit(current);
        if (!edited.ok())
            return edited;
        PdfResult<QByteArray> kept = protection.protectData(edited.value());
        if (!kept.ok())
            return Result<QByteArray, InPageEditFailure>::failure(
                {InPageEditFailure::Kind::failed,
                 QStringLiteral("the edited copy cannot be protected: ") + kept.error().message});
        return Result<QByteArray, InPageEditFailure>(kept.value());
    };
    auto progress = std::make_shared<SVProgressLite>(SVProgressLite::show(
        m_host, kind == PageEditKind::image ? Strings::hudEditingImage() : Strings::hudEditingText()));
    QPointer<EditorPageEditController> self(this);
    const int generation = m_documentGeneration;
    runner().enqueue(bytes, m_session.currentUserPassword, protectedEdit,
                     [self, progress, kind, generation](const Result<InPageEditOutcome, InPageEditFailure>& result) {
                         progress->dismiss();
                         // Made on a document that has since been replaced some other
                         // way (pages rearranged, redactions applied): it no longer fits.
                         if (self && self->m_documentGeneration == generation)
                             self->finishPageEdit(result, kind);
                     });
}

void EditorPageEditController::reportFailure(const InPageEditFailure& failure, PageEditKind kind)
{
    if (kind == PageEditKind::image) {
        davuLog("Editor", "ImageEdit FAILED: %s", qUtf8Printable(failure.description));
        QMessageBox::warning(m_host->window(), Strings::imageEditFailTitle(), Strings::imageEditFailMsg());
    } else if (kind == PageEditKind::erase && failure.kind == InPageEditFailure::Kind::fontUnsupported) {
        emit toastRequested(Strings::eraseTextNoText());
    } else {
        davuLog("Editor", "TextEdit FAILED: %s", qUtf8Printable(failure.description));
        QMessageBox::warning(m_host->window(), Strings::textEditTitle(),
                             failure.kind == InPageEditFailure::Kind::fontUnsupported ? Strings::textEditFailFontMsg()
                                                                                      : Strings::textEditFailMsg());
    }
}

void EditorPageEditController::finishPageEdit(const Result<InPageEditOutcome, InPageEditFailure>& result,
                                              PageEditKind kind)
{
    if (!result.ok()) {
        reportFailure(result.error(), kind);
        return;
    }
    const InPageEditOutcome& outcome = result.value();
    QPointer<EditorPageEditController> self(this);
    const QByteArray before = outcome.before;
    UndoManager& undo = m_session.store->undoManager();
    undo.registerUndo([self, before] {
        if (self)
            self->restoreDocumentData(before);
    });
    undo.setActionName(Strings::textEditTitle());
    applyEditedDocument(outcome.document, outcome.after);
}

void EditorPageEditController::restoreDocumentData(const QByteArray& bytes)
{
    // Registered while undoing (or redoing), this step becomes the redo (or undo).
    const QByteArray current = documentBytes();
    if (!current.isEmpty()) {
        QPointer<EditorPageEditController> self(this);
        m_session.store->undoManager().registerUndo([self, current] {
            if (self)
                self->restoreDocumentData(current);
        });
        m_session.store->undoManager().setActionName(Strings::textEditTitle());
    }
    QPointer<EditorPageEditController> self(this);
    const int generation = m_documentGeneration;
    runner().restore(bytes, m_session.currentUserPassword,
                     [self, bytes, generation](const Result<InPageEditOutcome, InPageEditFailure>& result) {
                         if (!self || !result.ok() || self->m_documentGeneration != generation)
                             return;
                         self->applyEditedDocument(result.value().document, bytes);
                     });
    m_shownBytes = bytes;
}

void EditorPageEditController::applyEditedDocument(const PdfDocument& editedDocument, const QByteArray& bytes)
{
    PdfDocument document = editedDocument;
    if (document.isNull())
        return;
    // Only the canvas draws the editor's annotations, as after a load; what
    // the load left on the pages (no model holds it) stays there.
    const EditorDocumentSession& session = m_session;
    NativePDFAnnotationConverter::removeManagedAnnotations(
        document, [&session](const PdfAnnotation& a) { return session.takesFromRewrittenCopy(a); });
    // The edited copy's bytes have a classic table (the edit engines write
    // no other); saved, it is laid out as the document it was made from.
    document.takeLayoutOf(m_session.pdfDocument);
    m_session.pdfDocument = document;
    m_session.documentChanges.pageContent = true;
    emit documentReplaced(document);
    m_shownBytes = bytes;
    documentDidChange();
    emit edited();
}

void EditorPageEditController::forgetEditedBytes()
{
    // Later edits start from the new document; edits still running on the
    // old one are dropped when they end.
    ++m_documentGeneration;
    m_shownBytes.clear();
    m_inPlace.reset();
    m_loadedFile.reset();
    if (m_pageEdits)
        m_pageEdits->forgetBytes();
    documentDidChange();
}

} // namespace davu
