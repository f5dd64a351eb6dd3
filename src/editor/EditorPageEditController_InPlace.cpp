// In-page edits of a damaged document, made in the document itself. Written
// anew, a damaged file would be what MuPDF's repair read of it, which other
// readers may read otherwise (pages moved, swapped or lost); so the edit
// runs on a copy that keeps the document's object numbers, and only the
// objects it wrote go into the document, whose saves then append them to
// its file.
#include "editor/EditorPageEditController.h"

#include "editor/EditorDocumentSession.h"
#include "editor/SVProgressLite.h"
#include "model/AnnotationStore.h"
#include "strings/Strings.h"

#include <QPointer>

namespace davu {

namespace {

using EditResult = Result<QByteArray, InPageEditFailure>;

// The document unprotected, each object under its own number, laid out as
// the edit engines read it. Written so, the damaged document itself would
// have what MuPDF cannot read in it taken as empty, which its saves would
// then append; written as its saves write it, it is its file with its
// changes appended and stays as it is: the copy is made from that, read again.
QByteArray numberedCopy(const PdfDocument& document)
{
    const PdfResult<QByteArray> appended = document.writeToData();
    PdfResult<PdfDocument> reread =
        appended.ok() ? PdfDocument::openData(appended.value()) : PdfResult<PdfDocument>::failure(appended.error());
    if (!reread.ok())
        return {};
    PdfDocument copy = reread.value();
    if (copy.isLocked() && !copy.unlockLike(document))
        return {};
    PdfWriteOptions options;
    options.encryption = PdfEncryption::None;
    options.keepObjectNumbers = true;
    options.layout = PdfLayout::Classic;
    auto bytes = copy.writeToData(options);
    return bytes.ok() ? bytes.value() : QByteArray();
}

} // namespace

void EditorPageEditController::runEditMaybeInPlace(const InPageEditRunner::Edit& edit, PageEditKind kind)
{
    const PdfDocument document = m_session.pdfDocument;
    if (document.isNull())
        return;
    auto job = std::make_shared<InPlaceJob>();
    job->inPlace = m_inPlace;
    // Asked once per edit, on the edits' thread: the first answer may read
    // every object of the document.
    const auto inPlace = [job, document] {
        if (!job->inPlace)
            job->inPlace = document.isDamaged();
        return *job->inPlace;
    };
    InPageEditRunner::Source source = [inPlace, document, shown = m_shownBytes, loadedFile = m_loadedFile] {
        if (!shown.isEmpty())
            return shown;
        return inPlace() ? numberedCopy(document) : bytesToEdit(document, loadedFile);
    };
    // Rewritten, the edited copy takes the document's own protection again
    // before anything else sees it (see runPageEdit); made in the document,
    // its objects are protected with the document's keys when it is written.
    const PdfOutputProtection protection = PdfOutputProtection::like(document);
    InPageEditRunner::Edit made = [edit, inPlace, job, protection](const QByteArray& current) {
        const bool itself = inPlace();
        EditResult edited = edit(current);
        if (!edited.ok())
            return edited;
        if (itself) {
            job->changes = ChangedObjects::between(current, edited.value());
            if (!job->changes)
                return EditResult::failure({InPageEditFailure::Kind::failed,
                                            QStringLiteral("the objects the edit wrote cannot be told apart")});
            return edited;
        }
        PdfResult<QByteArray> kept = protection.protectData(edited.value());
        if (!kept.ok())
            return EditResult::failure(
                {InPageEditFailure::Kind::failed,
                 QStringLiteral("the edited copy cannot be protected: ") + kept.error().message});
        return EditResult(kept.value());
    };
    auto progress = std::make_shared<SVProgressLite>(SVProgressLite::show(
        m_host, kind == PageEditKind::image ? Strings::hudEditingImage() : Strings::hudEditingText()));
    QPointer<EditorPageEditController> self(this);
    const int generation = m_documentGeneration;
    runner().enqueue(
        source, m_session.currentUserPassword, made,
        [self, progress, kind, generation, job](const Result<InPageEditOutcome, InPageEditFailure>& result) {
            progress->dismiss();
            if (!self || self->m_documentGeneration != generation)
                return;
            if (job->inPlace)
                self->m_inPlace = job->inPlace;
            if (job->inPlace.value_or(false))
                self->finishInPlace(result, *job, kind);
            else
                self->finishPageEdit(result, kind);
        });
}

void EditorPageEditController::finishInPlace(const Result<InPageEditOutcome, InPageEditFailure>& result,
                                             const InPlaceJob& job, PageEditKind kind)
{
    if (!result.ok()) {
        reportFailure(result.error(), kind);
        return;
    }
    const InPageEditOutcome& outcome = result.value();
    const ObjectsState edited{outcome.after, job.changes->written};
    const ObjectsState undone{outcome.before, job.changes->earlier};
    if (!putObjects(edited)) {
        // Later edits must not build on what the document does not hold.
        forgetEditedBytes();
        reportFailure({InPageEditFailure::Kind::failed, QStringLiteral("the edited objects cannot be set")}, kind);
        return;
    }
    QPointer<EditorPageEditController> self(this);
    UndoManager& undo = m_session.store->undoManager();
    undo.registerUndo([self, undone, edited] {
        if (self)
            self->restoreObjects(undone, edited);
    });
    undo.setActionName(Strings::textEditTitle());
}

bool EditorPageEditController::putObjects(const ObjectsState& state)
{
    PdfDocument document = m_session.pdfDocument;
    if (document.isNull() || !document.replaceObjects(state.bytes, state.numbers).ok())
        return false;
    m_shownBytes = state.bytes;
    m_session.documentChanges.pageContent = true;
    // The same document, its pages drawn again.
    emit documentReplaced(document);
    documentDidChange();
    emit edited();
    return true;
}

void EditorPageEditController::restoreObjects(const ObjectsState& to, const ObjectsState& back)
{
    // Registered while undoing (or redoing), this step becomes the redo (or undo).
    QPointer<EditorPageEditController> self(this);
    m_session.store->undoManager().registerUndo([self, to, back] {
        if (self)
            self->restoreObjects(back, to);
    });
    m_session.store->undoManager().setActionName(Strings::textEditTitle());
    const int generation = m_documentGeneration;
    // In order with the edits still running, which then start from `to`.
    runner().restore(to.bytes, std::nullopt,
                     [self, to, generation](const Result<InPageEditOutcome, InPageEditFailure>& result) {
                         if (!self || !result.ok() || self->m_documentGeneration != generation)
                             return;
                         if (!self->putObjects(to))
                             self->forgetEditedBytes();
                     });
    m_shownBytes = to.bytes;
}

} // namespace davu
