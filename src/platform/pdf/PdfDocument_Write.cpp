#include "PdfDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PdfAppendOutput.h"
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "PdfDocumentCall.h"
#include "PdfMemoryOutput.h"
#include "PdfTreeWalk.h"
#include "PdfWholeWrite.h"
#include "PdfWriteMending.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveLeftovers.h"

namespace davu {

namespace detail {
// Turns our own appearance drawings into /AP /N streams (PdfAnnotation_Appearance.cpp).
PdfStatus materialiseAppearances(PdfDocumentState& state);
// Keeps empty streams readable through an encrypted write (PdfDocument_EncryptedStreams.cpp).
void fillEmptyStreamsBeforeEncryptedWrite(fz_context* ctx, pdf_document* doc, const pdf_write_options* options);
} // namespace detail

namespace {

constexpr int maxPasswordBytes = 127; // MuPDF keeps no more and would truncate

// Writes `doc` into the file at `path`, created or emptied, streamed as it
// is written: no copy of the whole file is held in memory.
mu::Caught savePdf(fz_context* ctx, pdf_document* doc, const QByteArray& path, const pdf_write_options* options)
{
    return mu::guarded(ctx, [&] {
        detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, doc, options);
        pdf_save_document(ctx, doc, path.constData(), options);
    });
}

// Whether the page tree lists a kid that is no dictionary (an object that
// does not parse reads as null). Plain C-style: runs under fz_try.
int hasUnreadableKid(fz_context* ctx, pdf_document* doc)
{
    int found = 0;
    detail::walkPageTree(ctx, detail::pageTreeRoot(ctx, doc), [&](const detail::TreeStep& step) {
        found = step.kind == detail::TreeStep::Lost;
        return !found;
    });
    return found;
}

// Opens our own snapshot again (`head`, followed by `tail` when the update
// lies in a file of its own) and writes it in its final form to `target`.
// The pages the written document must hold: as many as the live document
// shows.
struct ExpectedPages {
    fz_context* ctx = nullptr;
    pdf_document* live = nullptr;

    int counted() const
    {
        int count = -1;
        if (live)
            mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, live); });
        return count;
    }
    bool heldBy(int written) const { return !live || written == counted(); }
};

mu::Caught rewritePdf(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                      const std::shared_ptr<PdfFileSource>& tail, const char* password,
                      const pdf_write_options* options, const QByteArray& target, const ExpectedPages& expected,
                      int* repaired = nullptr)
{
    mu::Caught caught;
    pdf_document* doc = nullptr;
    fz_stream* stream = nullptr;
    fz_var(doc);
    fz_var(stream);
    fz_try(ctx)
    {
        stream = PdfFileSource::openJoinedStream(ctx, head, tail);
        doc = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, doc) && !pdf_authenticate_password(ctx, doc, password))
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot re-open the written document");
        // A snapshot with damage left in it (the caller mends it another
        // way) is not written: collecting would turn unreadable pages into
        // null kids of the page tree.
        if (repaired)
            *repaired = doc->repair_attempted || hasUnreadableKid(ctx, doc);
        if (!repaired || !*repaired) {
            // Damage is mended here, in our own copy, never in the
            // document the user has open.
            detail::dropDanglingEncryption(ctx, doc);
            if (!detail::hasPageTree(ctx, doc))
                fz_throw(ctx, FZ_ERROR_GENERIC, "the document has no page tree to write");
            const int blanks = detail::blankUnreadablePages(ctx, doc, expected.counted());
            if (blanks < 0)
                fz_throw(ctx, FZ_ERROR_GENERIC, "the document's page tree cannot be mended");
            if (blanks > 0)
                davuLog("[PDF]", "%d unreadable page(s) written as empty pages", blanks);
            detail::settleStreams(ctx, doc);
            const int written = pdf_count_pages(ctx, doc);
            if (!expected.heldBy(written))
                fz_throw(ctx, FZ_ERROR_GENERIC, "the written document would hold %d pages, not as many as the document shows", written);
            detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, doc, options);
            pdf_save_document(ctx, doc, target.constData(), options);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_document(ctx, doc);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

// The same for a snapshot written whole into the file at `snapshot`. It is
// read through our own source: large reads that survive MuPDF's seeks, where
// its plain file stream reads a few KB after every seek.
mu::Caught rewritePdfFile(fz_context* ctx, const QByteArray& snapshot, const char* password,
                          const pdf_write_options* options, const QByteArray& target, const ExpectedPages& expected,
                          int* repaired = nullptr)
{
    QString error;
    const std::shared_ptr<PdfFileSource> source = PdfFileSource::open(QFile::decodeName(snapshot), &error);
    if (!source) {
        mu::Caught caught;
        caught.code = FZ_ERROR_GENERIC;
        std::snprintf(caught.message, sizeof caught.message, "cannot re-open the written document: %s",
                      error.toLocal8Bit().constData());
        return caught;
    }
    return rewritePdf(ctx, source, nullptr, password, options, target, expected, repaired);
}

PdfStatus failure(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

// After a failed write of a damaged document: the first object MuPDF cannot
// read back as the writer would (its dictionary, or its stream's bytes), so
// the error can say which part of the file stops the save.
QString unwritablePart(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    for (int num = 1; num < count && !caught.failed(); ++num) {
        fz_buffer* raw = nullptr;
        caught = mu::guarded(ctx, [&] {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            const int stream = pdf_is_stream(ctx, obj);
            pdf_drop_obj(ctx, obj);
            if (stream)
                raw = pdf_load_raw_stream_number(ctx, doc, num);
        });
        fz_drop_buffer(ctx, raw);
        if (caught.failed())
            return QStringLiteral("object %1 cannot be written: %2").arg(num).arg(QString::fromUtf8(caught.message));
    }
    return {};
}

PdfStatus writeFailure(fz_context* ctx, pdf_document* doc, const mu::Caught& caught)
{
    PdfError error = mu::toError(caught, PdfErrorCode::WriteFailed);
    if (error.code != PdfErrorCode::OutOfMemory) {
        const QString part = unwritablePart(ctx, doc);
        if (!part.isEmpty())
            error.message = part + QStringLiteral(" (") + error.message + QStringLiteral(")");
    }
    return PdfStatus::failure(error);
}

// Appends what changed since the document was opened to `out` as MuPDF
// appends updates, and closes it. Only the changes are serialised.
PdfStatus writeIncremental(fz_context* ctx, PdfDocumentState& state, fz_output* out)
{
    pdf_write_options opts = pdf_default_write_options;
    opts.do_incremental = 1;
    // Saving moves the document's notion of where its last cross-reference
    // section lies to the file just written; the next update is appended to
    // a fresh copy of the original bytes again, so it must point back into
    // those, not at a section only that file holds.
    const int64_t startxref = state.doc->startxref;
    const int64_t fileSize = state.doc->file_size;
    {
        // Whatever it meets, the write does not rebuild the open document
        // (MuPDF refuses to append to a repaired one, so only while the
        // streams are looked at).
        const detail::RepairsHeldOff unrepaired(state.doc);
        detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, state.doc, &opts);
    }
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_write_document(ctx, state.doc, out, &opts);
        fz_close_output(ctx, out);
    });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    state.doc->startxref = startxref;
    state.doc->file_size = fileSize;
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    return {};
}

// Writes into `file` (open, empty) the bytes the document was opened from,
// followed by what changed since, appended as MuPDF appends updates. The
// original bytes are copied as they are.
PdfStatus appendUpdate(fz_context* ctx, PdfDocumentState& state, QFile& file)
{
    // MuPDF appends updates only to a file it can read back, so the
    // original bytes go to the file first.
    if (state.file) {
        if (!state.file->copyTo(file) || !file.flush())
            return failure(PdfErrorCode::WriteFailed, file.errorString());
    } else {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, state.source, &data);
        if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
            return failure(PdfErrorCode::WriteFailed, file.errorString());
    }
    QString error;
    fz_output* out = openAppendOutput(ctx, QFile::encodeName(file.fileName()), &error);
    if (!out)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error);
    return writeIncremental(ctx, state, out);
}

// For a document read from a file: only what changed goes into `tail` (a
// private empty file), to be read after the document's own file as one.
// The original bytes, however large, are neither copied nor held.
PdfStatus writeUpdateAfterFile(fz_context* ctx, PdfDocumentState& state, const QString& tailPath,
                               std::shared_ptr<PdfFileSource>* tail)
{
    QString error;
    *tail = PdfFileSource::open(tailPath, &error);
    if (!*tail)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error);
    fz_output* out = openUpdateOutput(ctx, state.file, *tail, QFile::encodeName(tailPath), &error);
    if (!out)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error);
    return writeIncremental(ctx, state, out);
}

// The live document written whole as it stands, without collecting (which
// would renumber the objects our handles hold). Objects nothing can read are
// written as the null (or empty stream) every reader already takes them
// for; no page leaves the tree, so what the user has open stays as it is.
// The pages they leave empty are mended on the way to the target, in a copy
// of our own (rewritePdf).
PdfStatus wholeSnapshot(fz_context* ctx, PdfDocumentState& state, const QByteArray& path)
{
    // Whatever it meets, the write does not rebuild the open document.
    const detail::RepairsHeldOff unrepaired(state.doc);
    pdf_write_options plain = pdf_default_write_options;
    mu::Caught caught = savePdf(ctx, state.doc, path, &plain);
    if (caught.failed() && caught.code != FZ_ERROR_MEMORY) {
        const detail::UnreadableObjects taken = detail::takeUnreadableObjectsAsEmpty(ctx, state.doc);
        for (int num : taken.objects)
            davuLog("[PDF]", "object %d cannot be parsed; written as null", num);
        for (int num : taken.streams)
            davuLog("[PDF]", "the stream of object %d cannot be read; written empty", num);
        if (!taken.objects.isEmpty() || !taken.streams.isEmpty())
            caught = savePdf(ctx, state.doc, path, &plain);
    }
    if (caught.failed())
        return writeFailure(ctx, state.doc, caught);
    return {};
}

// Options of the final write: collected, renumbered, compressed, with the
// asked-for encryption.
pdf_write_options finalOptions(const PdfDocumentState& state, const PdfWriteOptions& options, const QByteArray& user,
                               const QByteArray& owner)
{
    pdf_write_options final = pdf_default_write_options;
    // Collect and renumber, so every object gets generation 0. Not while the
    // document's own encryption is kept: MuPDF's renumbering then loses the
    // trailer's references and the keys' object numbers (content that no
    // longer decodes, /Encrypt pointing at a font); collecting without
    // renumbering is sound there and still drops what nothing uses.
    final.do_garbage = options.keepObjectNumbers ? 0
        : (options.encryption == PdfEncryption::Keep && state.encrypted) ? 1
                                                                          : 2;
    // Streams written plain (appearances, new pages, images) go out compressed.
    final.do_compress = 1;
    final.do_compress_images = 1;
    final.do_compress_fonts = 1;
    if (options.encryption == PdfEncryption::Aes256) {
        final.do_encrypt = PDF_ENCRYPT_AES_256;
        final.permissions = -4; // every permission bit set
        std::memcpy(final.upwd_utf8, user.constData(), size_t(user.size()));
        std::memcpy(final.opwd_utf8, owner.constData(), size_t(owner.size()));
    }
    else if (options.encryption == PdfEncryption::None) {
        final.do_encrypt = PDF_ENCRYPT_NONE;
    }
    return final;
}

// A new document nobody holds a handle into may be renumbered as it is
// written: nothing can tell.
bool renumberable(const PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (!options.renumberInPlace || d.hasSource() || d.encrypted || options.keepObjectNumbers
        || options.encryption == PdfEncryption::Aes256 || d.renderCache || d.placementGrafts)
        return false;
    const auto held = [](const auto& handles) {
        return std::any_of(handles.begin(), handles.end(), [](const auto& h) { return !h.second.expired(); });
    };
    return !held(d.pages) && !held(d.annotations);
}

// Readies a new document to be written in its final form in one pass:
// collected and renumbered in place, its stream lengths settled as they are
// in the copy read from a snapshot. What this refuses is left for the
// snapshot's way.
mu::Caught readyInPlace(fz_context* ctx, PdfDocumentState& d)
{
    // The written tree holds the pages the document counts; one that does
    // not (a tree damaged since it was made) takes the snapshot's way.
    const int counted = ExpectedPages{ctx, d.doc}.counted();
    if (const int leaves = detail::countPageLeaves(ctx, d.doc); leaves != counted || counted < 0) {
        mu::Caught caught;
        caught.code = FZ_ERROR_GENERIC;
        std::snprintf(caught.message, sizeof caught.message,
                      "the written document would hold %d pages, not as many as the document", leaves);
        return caught;
    }
    detail::settleStreams(ctx, d.doc);
    // Every kept object number is out of date once renumbered.
    detail::pagesChanged(d);
    d.pages.clear();
    d.annotations.clear();
    return {};
}

// Writes a new document in its final form straight into `target`.
mu::Caught writeInPlace(fz_context* ctx, PdfDocumentState& d, const pdf_write_options* options, const QByteArray& target)
{
    if (mu::Caught ready = readyInPlace(ctx, d); ready.failed())
        return ready;
    return savePdf(ctx, d.doc, target, options);
}

// A document read from a file or from bytes, written in its final form
// straight from itself (PdfWholeWrite.h) rather than snapshotted and read
// back: a protected one too, with its own keys, so nothing but the final
// file reaches the disk. Not when the protection changes (the writer would
// put the new /Encrypt into the open document's trailer, or take it out),
// nor for an appended update, nor when the numbers must stay as they are.
bool writesAsItStands(const PdfDocumentState& d, const PdfWriteOptions& options)
{
    return d.hasSource() && options.encryption == PdfEncryption::Keep && !options.incremental
        && !options.keepObjectNumbers;
}

// Writes the document in its final form into the file at `target` (created
// or emptied). The caller holds the document lock.
PdfStatus writeDocument(PdfDocumentState& d, const PdfWriteOptions& options, const QString& target)
{
    const QByteArray user = options.userPassword.toUtf8();
    const QByteArray owner = options.ownerPassword.toUtf8();
    if (options.encryption == PdfEncryption::None && options.incremental)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("an appended update cannot change encryption"));
    if (options.encryption == PdfEncryption::Aes256) {
        if (user.size() > maxPasswordBytes || owner.size() > maxPasswordBytes)
            return failure(PdfErrorCode::PasswordTooLong, QStringLiteral("passwords are limited to 127 bytes"));
        if (options.incremental)
            return failure(PdfErrorCode::InvalidArgument, QStringLiteral("an appended update cannot change encryption"));
    }
    if (d.locked)
        return PdfStatus::failure(detail::PdfDocumentCall::lockedError());
    PdfStatus drawn = detail::materialiseAppearances(d);
    if (!drawn.ok())
        return drawn;

    // Objects not read yet come from the file: if something wrote into it
    // since (rather than renaming a new file over it), they would be
    // another file's bytes, so nothing is written from it.
    if (d.file && !d.file->unchanged())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("the file was changed on disk after it was opened"));
    // So do the streams a document copied from other files and reads from them.
    for (const auto& lent : d.borrowed ? d.borrowed->files : std::vector<std::shared_ptr<PdfFileSource>>()) {
        if (!lent->unchanged())
            return failure(PdfErrorCode::WriteFailed, QStringLiteral("a file this document was made from was changed on disk"));
    }

    fz_context* ctx = mu::context();
    // MuPDF refuses to append to a file it had to repair (the offsets it
    // would append after are not the file's own): such a document is
    // written whole instead, as is any whose append fails.
    int appendable = 0;
    if (options.incremental && !d.hasSource())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("a new document has no bytes to append to"));
    if (d.hasSource())
        mu::guarded(ctx, [&] { appendable = pdf_can_be_saved_incrementally(ctx, d.doc); });
    const QByteArray targetPath = QFile::encodeName(target);
    if (renumberable(d, options)) {
        pdf_write_options final = finalOptions(d, options, user, owner);
        const mu::Caught caught = writeInPlace(ctx, d, &final, targetPath);
        if (!caught.failed() || caught.code == FZ_ERROR_MEMORY)
            return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : PdfStatus();
    }
    if (appendable && options.incremental) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failure(PdfErrorCode::WriteFailed, out.errorString());
        PdfStatus appended = appendUpdate(ctx, d, out);
        if (appended.ok() || appended.error().code == PdfErrorCode::OutOfMemory)
            return appended;
    }
    if (appendable && writesAsItStands(d, options)) {
        pdf_write_options final = finalOptions(d, options, user, owner);
        if (const std::optional<mu::Caught> caught = detail::writeAsItStands(ctx, d.doc, &final, targetPath);
            caught && (!caught->failed() || caught->code == FZ_ERROR_MEMORY))
            return caught->failed() ? PdfStatus::failure(mu::toError(*caught, PdfErrorCode::WriteFailed)) : PdfStatus();
        // Damage it cannot be written with, or a write that failed on it
        // (a stream whose bytes cannot be read): the snapshot's way below
        // mends a copy.
    }

    // Everything else (a changed protection, damage, other generations):
    // MuPDF renumbers the document it writes with garbage collection, which
    // would move the objects our handles hold, and mends damage in the
    // document it writes. So the live document is only snapshotted into a
    // private file beside the target, and the snapshot is opened from there,
    // collected, renumbered and encrypted on its way to the target. The snapshot of a document read from a file is that file
    // with the changes written beside it and read after it, which costs
    // neither a copy nor a write of the original bytes; of one read from
    // bytes, those bytes with the changes appended.
    QTemporaryFile snapshot(SaveLeftovers::snapshotTemplate(QFileInfo(target).absolutePath()));
    if (!snapshot.open()) {
        snapshot.setFileTemplate(QDir::tempPath() + QStringLiteral("/davu-snapshot-XXXXXX.pdf"));
        if (!snapshot.open())
            return failure(PdfErrorCode::WriteFailed, snapshot.errorString());
    }
    SaveLeftovers::holdWhileOpen(snapshot);
    const QByteArray snapshotPath = QFile::encodeName(snapshot.fileName());
    pdf_write_options final = finalOptions(d, options, user, owner);
    const ExpectedPages expected{ctx, d.doc};
    const auto finish = [&](const mu::Caught& caught) {
        std::memset(final.upwd_utf8, 0, sizeof final.upwd_utf8);
        std::memset(final.opwd_utf8, 0, sizeof final.opwd_utf8);
        return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : PdfStatus();
    };
    if (appendable) {
        // Read from a file, the snapshot is that file followed by the update
        // in a file of its own; from bytes, those bytes with it appended.
        std::shared_ptr<PdfFileSource> tail;
        PdfStatus appended = d.file ? writeUpdateAfterFile(ctx, d, snapshot.fileName(), &tail)
                                    : appendUpdate(ctx, d, snapshot);
        if (!appended.ok() && appended.error().code == PdfErrorCode::OutOfMemory) {
            finish({});
            return appended;
        }
        if (appended.ok()) {
            int repaired = 0;
            const mu::Caught caught = d.file
                ? rewritePdf(ctx, d.file, tail, d.password.constData(), &final, targetPath, expected, &repaired)
                : rewritePdfFile(ctx, snapshotPath, d.password.constData(), &final, targetPath, expected, &repaired);
            if ((!caught.failed() && !repaired) || caught.code == FZ_ERROR_MEMORY)
                return finish(caught);
        }
        // Damage the append leaves in place (objects that do not parse, which
        // MuPDF would write as null pages or had to repair around) is mended
        // by the whole snapshot below.
    }
    if (PdfStatus written = wholeSnapshot(ctx, d, snapshotPath); !written.ok()) {
        finish({});
        return written;
    }
    return finish(rewritePdfFile(ctx, snapshotPath, d.password.constData(), &final, targetPath, expected));
}

// A protected document written with its protection kept must open as it
// does, with the same keys: a write that came out under others (a damaged
// file can lead MuPDF there) fails rather than lock the user out.
PdfStatus checkKeptProtection(const PdfDocument& document, const QString& path, const PdfWriteOptions& options)
{
    if (options.encryption != PdfEncryption::Keep || !document.isEncrypted())
        return {};
    PdfResult<PdfDocument> written = PdfDocument::openFile(path);
    if (written.ok() && written.value().hasProtectionOf(document)
        && (!written.value().isLocked() || written.value().unlockLike(document)))
        return {};
    return failure(PdfErrorCode::WriteFailed, QStringLiteral("the written file would not open as the document does"));
}

} // namespace

PdfResult<QByteArray> PdfDocument::writeToData(const PdfWriteOptions& options) const
{
    if (!d)
        return PdfResult<QByteArray>::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    DocLock lock(d->mutex);
    // An encrypted document's content may come out decrypted, or its
    // snapshot hold the plain bytes it took a protection over: such files
    // are made in memory only, so none of it reaches a disk, even when the
    // process is killed part-way.
    std::unique_ptr<QTemporaryDir> memory;
    if (d->encrypted) {
        memory = Paths::makeMemoryFolder(QStringLiteral("pdf-write"));
        if (!memory)
            return PdfResult<QByteArray>::failure(
                pdfError(PdfErrorCode::WriteFailed, QStringLiteral("no private folder in memory to write a protected document in")));
    }
    QTemporaryFile file;
    if (memory)
        file.setFileTemplate(memory->filePath(QStringLiteral("out-XXXXXX.pdf")));
    if (!file.open())
        return PdfResult<QByteArray>::failure(pdfError(PdfErrorCode::WriteFailed, file.errorString()));
    if (PdfStatus written = writeToPrivateFile(file.fileName(), options); !written.ok())
        return PdfResult<QByteArray>::failure(written.error());
    QFile in(file.fileName());
    if (!in.open(QIODevice::ReadOnly))
        return PdfResult<QByteArray>::failure(pdfError(PdfErrorCode::WriteFailed, in.errorString()));
    return in.readAll();
}

PdfStatus PdfDocument::writeToPrivateFile(const QString& path, const PdfWriteOptions& options) const
{
    if (!d)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("null document"));
    DocLock lock(d->mutex);
    if (PdfStatus written = writeDocument(*d, options, path); !written.ok())
        return written;
    return checkKeptProtection(*this, path, options);
}

PdfStatus PdfDocument::writeToFile(const QString& path, const PdfWriteOptions& options) const
{
    if (!d)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("null document"));
    DocLock lock(d->mutex);
    // Written next to the target under a private name, then renamed over it.
    // What a killed save left there goes first.
    const QString folder = Paths::replacementFolder(path);
    SaveLeftovers::removeFrom(folder);
    QTemporaryFile file(SaveLeftovers::replacementTemplate(folder, QFileInfo(path).fileName()));
    if (!file.open())
        return failure(PdfErrorCode::WriteFailed, file.errorString());
    SaveLeftovers::holdWhileOpen(file);
    if (PdfStatus written = writeDocument(*d, options, file.fileName()); !written.ok())
        return written;
    if (PdfStatus kept = checkKeptProtection(*this, file.fileName(), options); !kept.ok())
        return kept;
    if (const Status<FileError> replaced = Paths::replaceWithFile(path, file.fileName()); !replaced)
        return failure(PdfErrorCode::WriteFailed, replaced.error().description);
    file.setAutoRemove(false);
    return {};
}

PdfResult<QByteArray> PdfDocument::writeNewToData() const
{
    using R = PdfResult<QByteArray>;
    if (!d)
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    DocLock lock(d->mutex);
    PdfWriteOptions once;
    once.renumberInPlace = true;
    if (!renumberable(*d, once) || d->borrowed || d->locked)
        return R::failure(pdfError(PdfErrorCode::InvalidArgument,
                                   QStringLiteral("only a new document nothing holds a handle into is written once")));
    if (PdfStatus drawn = detail::materialiseAppearances(*d); !drawn.ok())
        return R::failure(drawn.error());
    fz_context* ctx = mu::context();
    if (mu::Caught ready = readyInPlace(ctx, *d); ready.failed())
        return R::failure(pdfError(ready.code == FZ_ERROR_MEMORY ? PdfErrorCode::OutOfMemory : PdfErrorCode::InvalidArgument,
                                   QString::fromUtf8(ready.message)));
    const pdf_write_options final = finalOptions(*d, once, {}, {});
    QByteArray bytes;
    fz_output* out = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        out = openMemoryOutput(ctx, &bytes);
        pdf_write_document(ctx, d->doc, out, &final);
        fz_close_output(ctx, out);
    });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    if (caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    return bytes;
}

} // namespace davu
