#include "PdfDocument.h"

#include <QSaveFile>
#include <QTemporaryFile>

#include <cstring>

#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "platform/core/Log.h"

namespace davu {

namespace detail {
// Turns our own appearance drawings into /AP /N streams (PdfAnnotation_Appearance.cpp).
PdfStatus materialiseAppearances(PdfDocumentState& state);
// Keeps empty streams readable through an encrypted write (PdfDocument_EncryptedStreams.cpp).
void fillEmptyStreamsBeforeEncryptedWrite(fz_context* ctx, pdf_document* doc, const pdf_write_options* options);
} // namespace detail

namespace {

constexpr int maxPasswordBytes = 127; // MuPDF keeps no more and would truncate

// Writes `doc` into a new buffer. Plain C-style: runs under fz_try.
mu::Caught writePdf(fz_context* ctx, pdf_document* doc, const pdf_write_options* options, fz_buffer** result)
{
    fz_buffer* buffer = nullptr;
    fz_output* out = nullptr;
    fz_var(buffer);
    fz_var(out);
    detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, doc, options);
    mu::Caught caught;
    fz_try(ctx)
    {
        buffer = fz_new_buffer(ctx, 64 * 1024);
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_document(ctx, doc, out, options);
        fz_close_output(ctx, out);
    }
    fz_always(ctx) { fz_drop_output(ctx, out); }
    fz_catch(ctx)
    {
        mu::copyCaught(ctx, caught);
        fz_drop_buffer(ctx, buffer);
        buffer = nullptr;
    }
    *result = buffer;
    return caught;
}

// Opens our own snapshot again and writes it in its final form. Plain
// C-style: runs under fz_try.
mu::Caught rewritePdf(fz_context* ctx, fz_buffer* snapshot, const char* password,
                      const pdf_write_options* options, fz_buffer** result)
{
    fz_stream* stream = nullptr;
    pdf_document* doc = nullptr;
    fz_var(stream);
    fz_var(doc);
    mu::Caught caught;
    *result = nullptr;
    fz_try(ctx)
    {
        stream = fz_open_buffer(ctx, snapshot);
        doc = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, doc) && !pdf_authenticate_password(ctx, doc, password))
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot re-open the written document");
    }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx)
    {
        mu::copyCaught(ctx, caught);
        pdf_drop_document(ctx, doc);
        return caught;
    }
    caught = writePdf(ctx, doc, options, result);
    pdf_drop_document(ctx, doc);
    return caught;
}

QByteArray takeBuffer(fz_context* ctx, fz_buffer* buffer)
{
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, buffer, &data);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    fz_drop_buffer(ctx, buffer);
    return bytes;
}

PdfResult<QByteArray> failure(PdfErrorCode code, const QString& message)
{
    return PdfResult<QByteArray>::failure(pdfError(code, message));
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

// Objects whose text cannot be parsed at all. Every reader of this
// document already sees them as null; the writer, though, gives up on them.
// Plain C-style per object: each load runs under fz_try.
QList<int> unparsableObjects(fz_context* ctx, pdf_document* doc)
{
    QList<int> found;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); }).failed())
        return found;
    for (int num = 1; num < count; ++num) {
        mu::Caught caught = mu::guarded(ctx, [&] { pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num)); });
        if (caught.failed() && caught.code != FZ_ERROR_MEMORY)
            found.append(num);
    }
    return found;
}

// After unreadable objects became null: a page tree node keeps only the kids
// that are still dictionaries, and every /Count counts what is left, so no
// reader meets a null page. Returns the leaves under `node`. Plain C-style:
// runs under fz_try; depth and visited marks bound hostile trees.
int prunePageTree(fz_context* ctx, pdf_obj* node, int depth)
{
    if (depth > 64 || !pdf_is_dict(ctx, node) || pdf_mark_obj(ctx, node))
        return 0;
    int leaves = 0;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids)) {
            leaves = 1; // a page
        } else {
            for (int i = pdf_array_len(ctx, kids) - 1; i >= 0; --i) {
                pdf_obj* kid = pdf_array_get(ctx, kids, i);
                if (!pdf_is_dict(ctx, kid)) {
                    pdf_array_delete(ctx, kids, i);
                    continue;
                }
                leaves += prunePageTree(ctx, kid, depth + 1);
            }
            pdf_dict_put_int(ctx, node, PDF_NAME(Count), leaves);
        }
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return leaves;
}

PdfResult<QByteArray> writeFailure(fz_context* ctx, pdf_document* doc, const mu::Caught& caught)
{
    PdfError error = mu::toError(caught, PdfErrorCode::WriteFailed);
    if (error.code != PdfErrorCode::OutOfMemory) {
        const QString part = unwritablePart(ctx, doc);
        if (!part.isEmpty())
            error.message = part + QStringLiteral(" (") + error.message + QStringLiteral(")");
    }
    return PdfResult<QByteArray>::failure(error);
}

// Appends what changed to the bytes the document was opened from.
PdfResult<QByteArray> appendUpdate(fz_context* ctx, PdfDocumentState& state)
{
    // MuPDF appends updates only to a file it can read back, so the
    // original bytes go to a private temporary file first.
    QTemporaryFile file;
    if (!file.open())
        return failure(PdfErrorCode::WriteFailed, file.errorString());
    if (state.file) {
        if (!state.file->copyTo(file) || !file.flush())
            return failure(PdfErrorCode::WriteFailed, file.errorString());
    } else {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, state.source, &data);
        if (file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
            return failure(PdfErrorCode::WriteFailed, file.errorString());
    }
    const QByteArray path = QFile::encodeName(file.fileName());
    pdf_write_options opts = pdf_default_write_options;
    opts.do_incremental = 1;
    detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, state.doc, &opts);
    mu::Caught caught = mu::guarded(ctx, [&] { pdf_save_document(ctx, state.doc, path.constData(), &opts); });
    if (caught.failed())
        return PdfResult<QByteArray>::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return failure(PdfErrorCode::WriteFailed, written.errorString());
    return written.readAll();
}

} // namespace

PdfResult<QByteArray> PdfDocument::writeToData(const PdfWriteOptions& options) const
{
    if (!d)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("null document"));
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

    DocLock lock(d->mutex);
    if (d->locked)
        return failure(PdfErrorCode::Locked, QStringLiteral("document is locked"));
    PdfStatus drawn = detail::materialiseAppearances(*d);
    if (!drawn.ok())
        return PdfResult<QByteArray>::failure(drawn.error());

    // Objects not read yet come from the file: if something wrote into it
    // since (rather than renaming a new file over it), they would be
    // another file's bytes, so nothing is written from it.
    if (d->file && !d->file->unchanged())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("the file was changed on disk after it was opened"));

    fz_context* ctx = mu::context();
    // MuPDF refuses to append to a file it had to repair (the offsets it
    // would append after are not the file's own): such a document is
    // written whole instead, as is any whose append fails.
    int appendable = 0;
    if (options.incremental && d->hasSource())
        mu::guarded(ctx, [&] { appendable = pdf_can_be_saved_incrementally(ctx, d->doc); });
    if (options.incremental && !d->hasSource())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("a new document has no bytes to append to"));
    if (appendable) {
        PdfResult<QByteArray> appended = appendUpdate(ctx, *d);
        if (appended.ok() || appended.error().code == PdfErrorCode::OutOfMemory)
            return appended;
    }

    // MuPDF renumbers the document it writes with garbage collection, which
    // would move the objects our handles hold. So the live document is only
    // snapshotted, and the snapshot is collected, renumbered and encrypted.
    pdf_write_options plain = pdf_default_write_options;
    fz_buffer* snapshot = nullptr;
    mu::Caught caught = writePdf(ctx, d->doc, &plain, &snapshot);
    if (caught.failed() && caught.code != FZ_ERROR_MEMORY) {
        // A damaged file may hold objects nothing can parse; they are written
        // as the null every reader already takes them for, so the rest of
        // the user's work can be saved.
        const QList<int> broken = unparsableObjects(ctx, d->doc);
        for (int num : broken) {
            davuLog("[PDF]", "object %d cannot be parsed; written as null", num);
            mu::guarded(ctx, [&] { pdf_update_object(ctx, d->doc, num, PDF_NULL); });
        }
        // An unreadable page leaves the page tree instead of becoming a null kid.
        if (!broken.isEmpty()) {
            mu::guarded(ctx, [&] {
                prunePageTree(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, d->doc), "Root/Pages"), 0);
            });
        }
        if (!broken.isEmpty())
            caught = writePdf(ctx, d->doc, &plain, &snapshot);
    }
    if (caught.failed())
        return writeFailure(ctx, d->doc, caught);

    pdf_write_options final = pdf_default_write_options;
    // Collect and renumber, so every object gets generation 0. Not while the
    // document's own encryption is kept: MuPDF's renumbering then loses the
    // trailer's references and the keys' object numbers (content that no
    // longer decodes, /Encrypt pointing at a font); collecting without
    // renumbering is sound there and still drops what nothing uses.
    final.do_garbage = options.keepObjectNumbers ? 0
        : (options.encryption == PdfEncryption::Keep && d->encrypted) ? 1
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
    fz_buffer* written = nullptr;
    caught = rewritePdf(ctx, snapshot, d->password.constData(), &final, &written);
    fz_drop_buffer(ctx, snapshot);
    std::memset(final.upwd_utf8, 0, sizeof final.upwd_utf8);
    std::memset(final.opwd_utf8, 0, sizeof final.opwd_utf8);
    if (caught.failed())
        return PdfResult<QByteArray>::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    return takeBuffer(ctx, written);
}

PdfStatus PdfDocument::writeToFile(const QString& path, const PdfWriteOptions& options) const
{
    PdfResult<QByteArray> bytes = writeToData(options);
    if (!bytes.ok())
        return PdfStatus::failure(bytes.error());
    QSaveFile file(path);
    // A short write (a full disk) only shows in flush; commit would keep it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size() || !file.flush()
        || !file.commit())
        return PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, file.errorString()));
    return {};
}

} // namespace davu
