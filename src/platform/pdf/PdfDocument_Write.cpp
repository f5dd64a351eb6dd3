// The one way a document reaches a file or memory (PdfDocument.h,
// "Every write goes one way"): which write it takes, where its bytes go,
// the check of what was written and the file it replaces.
#include "PdfDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PdfAppendOutput.h"
#include "PdfClearStreams.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfFileOutput.h"
#include "PdfFileSource.h"
#include "PdfMemoryOutput.h"
#include "PdfObjectStreamPacking.h"
#include "PdfProtectionCopy.h"
#include "PdfTreeWalk.h"
#include "PdfWholeWrite.h"
#include "PdfWriteMending.h"
#include "PdfWriteRecovery.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"

namespace davu {

namespace detail {
// Keeps empty streams readable through an encrypted write (PdfDocument_EncryptedStreams.cpp).
void fillEmptyStreamsBeforeEncryptedWrite(fz_context* ctx, pdf_document* doc, const pdf_write_options* options);
} // namespace detail

namespace {

constexpr int maxPasswordBytes = 127; // MuPDF keeps no more and would truncate

mu::Caught caughtMessage(const QString& message)
{
    mu::Caught caught;
    caught.code = FZ_ERROR_GENERIC;
    std::snprintf(caught.message, sizeof caught.message, "%s", message.toLocal8Bit().constData());
    return caught;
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

// Where a write's bytes go: a file held open, or memory; and where a
// snapshot may be written when the write needs one.
struct WriteTarget {
    int fd = -1;
    QByteArray* memory = nullptr;
    PdfOutputDigest* digest = nullptr;
    // A folder for a snapshot, made when first asked for; empty when none.
    std::function<QString()> snapshotFolder;
    // Asked before each piece written into `fd`: true stops the write.
    const std::function<bool()>* stop = nullptr;
};

// What the final write makes of the document's objects and protection.
struct WriteForm {
    bool packed = false;
    PdfEncryption encryption = PdfEncryption::Keep;
    // For a packed write with new passwords: the protection they make.
    pdf_document* newProtection = nullptr;
};

// The protection a packed write of `doc` puts on what it writes.
detail::PackedProtection packedProtection(fz_context* ctx, pdf_document* doc, const WriteForm& form)
{
    detail::PackedProtection protection;
    pdf_document* from = form.encryption == PdfEncryption::Aes256 ? form.newProtection
                         : form.encryption == PdfEncryption::Keep ? doc
                                                                  : nullptr;
    if (!from || !from->crypt)
        return protection;
    mu::guarded(ctx, [&] {
        pdf_obj* trailer = pdf_trailer(ctx, from);
        protection.crypt = from->crypt;
        protection.encrypt = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
        protection.id = pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    });
    if (!protection.encrypt)
        protection.crypt = nullptr;
    return protection;
}

// Writes with `write` into a fresh output on the target (a file emptied
// first), then closes it: a close that fails fails the write.
mu::Caught intoTarget(fz_context* ctx, const WriteTarget& target, const std::function<mu::Caught(fz_output*)>& write)
{
    QString error;
    fz_output* out = nullptr;
    if (target.memory) {
        if (mu::Caught caught = mu::guarded(ctx, [&] { out = openMemoryOutput(ctx, target.memory); }); caught.failed())
            return caught;
    } else {
        out = openFileOutput(ctx, target.fd, target.digest, &error, target.stop);
        if (!out)
            return caughtMessage(QStringLiteral("cannot write: ") + error);
    }
    mu::Caught caught = write(out);
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { fz_close_output(ctx, out); });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    return caught;
}

// What the copy a write mends takes from the document: the objects earlier
// writes took as empty, and its file read again for what the copy cannot
// read; and what the mending left empty.
struct Mending {
    const std::set<int>& takenAsEmpty;
    detail::PdfWriteRecovery& recovery;
    QList<int> emptied; // the places written as empty pages
};

// Mends the private copy `doc` for its final write: the pages it shows, as
// many as `expected`, each from the copy, else from the file read again,
// else an empty page. Returns how many pages it then holds, -1 (with the
// error in `caught`) when it cannot be mended.
int mendCopy(fz_context* ctx, pdf_document* doc, const ExpectedPages& expected, const WriteForm& form, Mending& mending,
             mu::Caught& caught)
{
    // Damage is mended here, in our own copy, never in the document the
    // user has open.
    detail::dropDanglingEncryption(ctx, doc);
    if (!detail::hasPageTree(ctx, doc)) {
        caught = caughtMessage(QStringLiteral("the document has no page tree to write"));
        return -1;
    }
    // An object whose text does not parse is read again from the file, else
    // taken as the null every reader takes it for. (A stream whose bytes
    // cannot be read fails the write, and the whole snapshot takes it.)
    detail::nullDanglingReferences(ctx, doc);
    std::set<int> lost = mending.takenAsEmpty;
    const detail::UnreadableObjects unparsed = detail::findUnreadableObjects(ctx, doc, detail::ObjectCheck::text);
    lost.insert(unparsed.objects.begin(), unparsed.objects.end());
    if (const int back = mending.recovery.putBackObjects(ctx, doc, lost); back > 0)
        davuLog("[PDF]", "%d object(s) read again from the file", back);
    if (!unparsed.objects.isEmpty())
        detail::takeUnreadableObjectsAsEmpty(ctx, doc, detail::ObjectCheck::text);
    // The places the copy holds no page for take the pages the file read
    // again holds there; every page the document shows keeps its place.
    detail::CopyPlaces places = detail::placesOfPages(ctx, doc, expected.counted());
    if (places.read && !places.settled) {
        std::vector<int> missing;
        for (size_t i = 0; i < places.shown.size(); ++i) {
            if (!places.holdsPage(i))
                missing.push_back(int(i));
        }
        const std::vector<int> from = mending.recovery.pagesFor(missing, places.shown);
        int recovered = 0;
        for (size_t k = 0; k < missing.size(); ++k) {
            if ((places.shown[size_t(missing[k])] = mending.recovery.copyPage(ctx, doc, from[k])))
                ++recovered;
        }
        if (recovered > 0)
            davuLog("[PDF]", "%d unreadable page(s) read again from the file", recovered);
    }
    const std::optional<QList<int>> emptied = detail::rebuildFromPlaces(ctx, doc, places);
    mending.recovery.doneWith(doc);
    if (!emptied) {
        caught = caughtMessage(QStringLiteral("the document's page tree cannot be mended"));
        return -1;
    }
    if (!emptied->isEmpty())
        davuLog("[PDF]", "%d page(s) nothing can be read of written as empty pages", int(emptied->size()));
    mending.emptied = *emptied;
    detail::settleStreams(ctx, doc);
    if (!form.packed)
        detail::keepHexStreamsWhole(ctx, doc);
    int written = -1;
    caught = mu::guarded(ctx, [&] { written = pdf_count_pages(ctx, doc); });
    return written;
}

// Opens our own snapshot again (`head`, followed by `tail` when the update
// lies in a file of its own) as a private copy, mends its damage and writes
// it in its final form into `out`.
mu::Caught rewritePdf(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                      const std::shared_ptr<PdfFileSource>& tail, const char* password,
                      const pdf_write_options* options, const WriteForm& form, fz_output* out,
                      const ExpectedPages& expected, Mending& mending, int* repaired = nullptr)
{
    mu::Caught caught;
    pdf_document* doc = nullptr;
    fz_stream* stream = nullptr;
    int damaged = 0;
    fz_var(doc);
    fz_var(stream);
    fz_var(damaged);
    fz_try(ctx)
    {
        stream = PdfFileSource::openJoinedStream(ctx, head, tail);
        doc = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, doc) && !pdf_authenticate_password(ctx, doc, password))
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot re-open the written document");
        detail::holdClearStreams(ctx, doc);
        // A snapshot with damage left in it (the caller mends it another
        // way) is not written: collecting would turn unreadable pages into
        // null kids of the page tree.
        if (repaired)
            damaged = doc->repair_attempted || hasUnreadableKid(ctx, doc);
    }
    fz_catch(ctx)
    {
        mu::copyCaught(ctx, caught);
    }
    if (repaired)
        *repaired = damaged;
    if (!caught.failed() && !damaged) {
        // The copy is read through its own table, as qpdf reads a file:
        // MuPDF rebuilding it on the way would read another file than the
        // one mended.
        const detail::RepairsHeldOff unrepaired(doc);
        const int written = mendCopy(ctx, doc, expected, form, mending, caught);
        if (!caught.failed() && !expected.heldBy(written))
            caught = caughtMessage(
                QStringLiteral("the written document would hold %1 pages, not as many as the document shows")
                    .arg(written));
        if (!caught.failed() && form.packed) {
            caught = detail::writePacked(ctx, doc, packedProtection(ctx, doc, form), out, true);
        } else if (!caught.failed()) {
            caught = mu::guarded(ctx, [&] {
                detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, doc, options);
                detail::writeKeepingClearStreams(ctx, doc, out, options);
            });
        }
    }
    mu::guarded(ctx, [&] {
        pdf_drop_document(ctx, doc);
        fz_drop_stream(ctx, stream);
    });
    return caught;
}

PdfStatus failure(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

// The file system refused the write's file, or its publishing.
PdfError writeRefused(const FileError& error)
{
    return PdfError{.code = PdfErrorCode::WriteFailed, .message = error.description, .systemError = error.systemError};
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
// appends updates. Only the changes are serialised.
mu::Caught writeIncremental(fz_context* ctx, PdfDocumentState& state, fz_output* out)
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
    mu::Caught caught = mu::guarded(ctx, [&] { detail::writeKeepingClearStreams(ctx, state.doc, out, &opts); });
    state.doc->startxref = startxref;
    state.doc->file_size = fileSize;
    return caught;
}

// Writes into `out` the bytes the document was opened from, as they are,
// followed by what changed since, appended as MuPDF appends updates.
mu::Caught appendUpdate(fz_context* ctx, PdfDocumentState& state, fz_output* out)
{
    if (state.file) {
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 offset = 0; offset < state.file->size();) {
            const qint64 n =
                state.file->readAt(offset, chunk.data(), std::min<qint64>(chunk.size(), state.file->size() - offset));
            if (n <= 0)
                return caughtMessage(QStringLiteral("cannot read the document's file"));
            if (mu::Caught caught = mu::guarded(ctx, [&] { fz_write_data(ctx, out, chunk.constData(), size_t(n)); });
                caught.failed())
                return caught;
            offset += n;
        }
    } else if (mu::Caught caught = mu::guarded(ctx,
                                               [&] {
                                                   unsigned char* data = nullptr;
                                                   const size_t size = fz_buffer_storage(ctx, state.source, &data);
                                                   fz_write_data(ctx, out, data, size);
                                               });
               caught.failed()) {
        return caught;
    }
    return writeIncremental(ctx, state, out);
}

// For a document read from a file: only what changed goes into `tail` (a
// private empty file, open as `fd`), to be read after the document's own
// file as one. The original bytes, however large, are neither copied nor
// held.
PdfStatus writeUpdateAfterFile(fz_context* ctx, PdfDocumentState& state, int fd, std::shared_ptr<PdfFileSource>* tail)
{
    QString error;
    *tail = PdfFileSource::adopt(fd, &error);
    if (!*tail)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error);
    fz_output* out = openUpdateOutput(ctx, state.file, *tail, fd, &error);
    if (!out)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot write: ") + error);
    mu::Caught caught = writeIncremental(ctx, state, out);
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { fz_close_output(ctx, out); });
    mu::guarded(ctx, [&] { fz_drop_output(ctx, out); });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    return {};
}

// The live document written whole as it stands into the snapshot open as
// `fd`, without collecting (which would renumber the objects our handles
// hold). Objects MuPDF cannot read are written as the null (or empty
// stream) every reader already takes them for; no page leaves the tree, so
// what the user has open stays as it is. On the way to the target, in a
// copy of our own (rewritePdf), they are put back as the file read again
// leniently holds them, by this write and every later one. `stop`, when
// given, can end it (Aborted).
PdfStatus wholeSnapshot(fz_context* ctx, PdfDocumentState& state, int fd, const std::function<bool()>* stop)
{
    // Whatever it meets, the write does not rebuild the open document.
    const detail::RepairsHeldOff unrepaired(state.doc);
    pdf_write_options plain = pdf_default_write_options;
    WriteTarget snapshot;
    snapshot.fd = fd;
    snapshot.stop = stop;
    const auto write = [&] {
        return intoTarget(ctx, snapshot, [&](fz_output* out) {
            return mu::guarded(ctx, [&] {
                detail::fillEmptyStreamsBeforeEncryptedWrite(ctx, state.doc, &plain);
                detail::writeKeepingClearStreams(ctx, state.doc, out, &plain);
            });
        });
    };
    mu::Caught caught = write();
    if (caught.failed() && stop && (*stop)())
        return failure(PdfErrorCode::Aborted, QStringLiteral("stopped while the file was written"));
    if (caught.failed() && caught.code != FZ_ERROR_MEMORY) {
        const detail::UnreadableObjects taken = detail::takeUnreadableObjectsAsEmpty(ctx, state.doc);
        for (int num : taken.objects)
            davuLog("[PDF]", "object %d cannot be parsed; snapshotted as null", num);
        for (int num : taken.streams)
            davuLog("[PDF]", "the stream of object %d cannot be read; snapshotted empty", num);
        state.takenAsEmpty.insert(taken.objects.begin(), taken.objects.end());
        state.takenAsEmpty.insert(taken.streams.begin(), taken.streams.end());
        if (!taken.objects.isEmpty() || !taken.streams.isEmpty())
            caught = write();
    }
    if (caught.failed())
        return writeFailure(ctx, state.doc, caught);
    return {};
}

// Options of MuPDF's final write: collected, renumbered, compressed, with
// the asked-for encryption.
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

// A new document nobody holds a handle into, whose caller is done with it,
// may be renumbered as it is written: nothing can tell.
bool renumberable(const PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (!options.lastUse || d.hasSource() || d.encrypted || options.keepObjectNumbers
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
    if (const int leaves = detail::countPageLeaves(ctx, d.doc); leaves != counted || counted < 0)
        return caughtMessage(
            QStringLiteral("the written document would hold %1 pages, not as many as the document").arg(leaves));
    detail::settleStreams(ctx, d.doc);
    detail::keepHexStreamsWhole(ctx, d.doc);
    // Every kept object number is out of date once renumbered.
    detail::pagesChanged(d);
    d.pages.clear();
    d.annotations.clear();
    return {};
}

// The written file is laid out in object streams: as asked, or as the
// document's source was. An appended update follows the bytes it is
// appended to, and a copy that keeps the object numbers is for our raw
// layer, which reads no object streams.
bool packs(fz_context* ctx, PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (options.incremental || options.keepObjectNumbers || options.layout == PdfLayout::Classic)
        return false;
    return options.layout == PdfLayout::Compact || detail::keptObjectStreams(ctx, d);
}

// The snapshot a write is made from: a private file in `folder`.
std::unique_ptr<SaveScratchFile> makeSnapshot(const WriteTarget& target, PdfStatus* status)
{
    const QString folder = target.snapshotFolder ? target.snapshotFolder() : QString();
    FileError error;
    std::unique_ptr<SaveScratchFile> snapshot =
        folder.isEmpty() ? nullptr : SaveScratchFile::create(folder, {}, SaveScratchFile::Kind::snapshot, &error);
    if (!snapshot)
        *status = folder.isEmpty()
                      ? failure(PdfErrorCode::WriteFailed, QStringLiteral("no private folder for the write"))
                      : PdfStatus::failure(writeRefused(error));
    return snapshot;
}

// Writes the document in its final form into `target`, once. The caller
// holds the document lock. Which write it takes:
// - a new document its caller is done with, renumbered in place;
// - an appended update, when asked for, written after the document's bytes;
// - else the document written straight from itself, when it can be as it
//   stands (PdfWholeWrite.h): MuPDF's writer while the protection stays, or
//   our packing writer under any protection;
// - else (a changed protection for MuPDF's writer, damage, other
//   generations, numbers kept) a snapshot of the live document, opened
//   again as a private copy that is mended, collected and protected on its
//   way to the target.
PdfStatus writeOnce(PdfDocumentState& d, const PdfWriteOptions& options, const WriteTarget& target,
                    detail::PdfWriteRecovery& recovery, bool* packed, QList<int>* emptied)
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
    PdfStatus drawn = detail::materialisePendingAppearances(d);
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

    WriteForm form;
    form.packed = packs(ctx, d, options);
    form.encryption = options.encryption;
    *packed = form.packed;
    if (form.packed && options.encryption == PdfEncryption::Aes256) {
        if (mu::Caught caught = mu::guarded(
                ctx,
                [&] { form.newProtection = detail::newProtectionDocument(ctx, user.constData(), owner.constData()); });
            caught.failed())
            return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    }
    pdf_write_options final = finalOptions(d, options, user, owner);
    const auto finish = [&](const mu::Caught& caught) {
        std::memset(final.upwd_utf8, 0, sizeof final.upwd_utf8);
        std::memset(final.opwd_utf8, 0, sizeof final.opwd_utf8);
        mu::guarded(ctx, [&] { pdf_drop_document(ctx, form.newProtection); });
        form.newProtection = nullptr;
        return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : PdfStatus();
    };
    const auto settled = [](const mu::Caught& caught) { return !caught.failed() || caught.code == FZ_ERROR_MEMORY; };

    if (!form.packed && renumberable(d, options)) {
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
            if (mu::Caught ready = readyInPlace(ctx, d); ready.failed())
                return ready;
            return mu::guarded(ctx, [&] { detail::writeKeepingClearStreams(ctx, d.doc, out, &final); });
        });
        if (settled(caught))
            return finish(caught);
    }
    if (appendable && options.incremental) {
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) { return appendUpdate(ctx, d, out); });
        if (settled(caught))
            return finish(caught);
        davuLog("[PDF]", "the update could not be appended (%s): written whole", caught.message);
    }
    const bool standing = (appendable || !d.hasSource()) && !options.incremental && !options.keepObjectNumbers
                          && (form.packed || options.encryption == PdfEncryption::Keep);
    if (standing) {
        const detail::PackedProtection protection = packedProtection(ctx, d.doc, form);
        std::optional<mu::Caught> wrote;
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
            // A new document's file comes out as the snapshot's renumbering
            // write makes it, every number used; a file's keeps the numbers
            // it had, free ones between them included.
            wrote = detail::writeAsItStands(ctx, d.doc, &final, out, form.packed ? &protection : nullptr,
                                            d.hasSource() ? detail::StandingNumbers::unusedBetween
                                                          : detail::StandingNumbers::noneUnused);
            return wrote ? *wrote : mu::Caught();
        });
        if (wrote && settled(caught))
            return finish(caught);
        // Damage it cannot be written with, or a write that failed on it
        // (a stream whose bytes cannot be read): the snapshot's way below
        // mends a copy.
        davuLog("[PDF]", "not written as it stands (%s): written from a snapshot",
                 wrote ? caught.message : "damage or numbers it cannot be written with");
    }

    // MuPDF renumbers the document it writes with garbage collection, which
    // would move the objects our handles hold, and mends damage in the
    // document it writes. So the live document is only snapshotted into a
    // private file, and the snapshot is opened from there, collected,
    // renumbered and encrypted on its way to the target. The snapshot of a
    // document read from a file is that file with the changes written beside
    // it and read after it, which costs neither a copy nor a write of the
    // original bytes; of one read from bytes, those bytes with the changes
    // appended.
    PdfStatus made;
    const std::unique_ptr<SaveScratchFile> snapshot = makeSnapshot(target, &made);
    if (!snapshot) {
        finish({});
        return made;
    }
    const ExpectedPages expected{ctx, d.doc};
    const char* password = d.password.constData();
    Mending mending{d.takenAsEmpty, recovery, {}};
    if (appendable) {
        std::shared_ptr<PdfFileSource> head = d.file;
        std::shared_ptr<PdfFileSource> tail;
        PdfStatus appended;
        if (d.file) {
            appended = writeUpdateAfterFile(ctx, d, snapshot->handle(), &tail);
        } else {
            WriteTarget whole;
            whole.fd = snapshot->handle();
            whole.stop = target.stop;
            const mu::Caught caught = intoTarget(ctx, whole, [&](fz_output* out) { return appendUpdate(ctx, d, out); });
            appended =
                caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : PdfStatus();
            QString error;
            head = appended.ok() ? PdfFileSource::adopt(snapshot->handle(), &error) : nullptr;
            if (appended.ok() && !head)
                appended = failure(PdfErrorCode::WriteFailed, error);
        }
        if (!appended.ok() && appended.error().code == PdfErrorCode::OutOfMemory) {
            finish({});
            return appended;
        }
        if (appended.ok()) {
            int repaired = 0;
            const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
                return rewritePdf(ctx, head, tail, password, &final, form, out, expected, mending, &repaired);
            });
            *emptied = mending.emptied;
            if ((!caught.failed() && !repaired) || caught.code == FZ_ERROR_MEMORY)
                return finish(caught);
            davuLog("[PDF]", "the snapshot's update could not be written (%s): written from a whole snapshot",
                    repaired ? "damage left in it" : caught.message);
        }
        // Damage the append leaves in place (objects that do not parse, which
        // MuPDF would write as null pages or had to repair around) is mended
        // by the whole snapshot below.
    }
    if (PdfStatus written = wholeSnapshot(ctx, d, snapshot->handle(), target.stop); !written.ok()) {
        finish({});
        return written;
    }
    QString error;
    const std::shared_ptr<PdfFileSource> whole = PdfFileSource::adopt(snapshot->handle(), &error);
    if (!whole) {
        finish({});
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("cannot re-open the written document: ") + error);
    }
    const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
        return rewritePdf(ctx, whole, nullptr, password, &final, form, out, expected, mending);
    });
    *emptied = mending.emptied;
    return finish(caught);
}

// The places of the pages that stand in for pages nothing could be read of.
QList<int> standInPlaces(fz_context* ctx, PdfDocumentState& d)
{
    QList<int> places;
    if (d.lostStandIns.empty())
        return places;
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d.doc); });
    for (int i = 0; i < count; ++i) {
        int num = 0;
        mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, d, i); });
        if (num > 0 && d.lostStandIns.count(num))
            places.append(i);
    }
    return places;
}

PdfStatus lostPagesFailure(const QList<int>& pages)
{
    QStringList numbers;
    for (int page : pages)
        numbers.append(QString::number(page + 1));
    PdfError error = pdfError(PdfErrorCode::PagesUnreadable,
                              QStringLiteral("nothing can be read of page(s) %1: they would be written empty")
                                  .arg(numbers.join(QStringLiteral(", "))));
    error.pages = pages;
    return PdfStatus::failure(error);
}

// Writes the document once (writeOnce), and tells which pages it wrote
// empty: pages nothing could be read of, and the empty pages standing in
// for such pages. Where the caller refuses them, the write fails.
PdfStatus writeDocument(PdfDocumentState& d, const PdfWriteOptions& options, const WriteTarget& target,
                        detail::PdfWriteRecovery& recovery, PdfWritten* made)
{
    fz_context* ctx = mu::context();
    const bool refused = options.lostPages == PdfLostPages::refused;
    QList<int> emptied = d.locked ? QList<int>() : standInPlaces(ctx, d);
    if (refused && !emptied.isEmpty())
        return lostPagesFailure(emptied);
    QList<int> blanked;
    if (PdfStatus written = writeOnce(d, options, target, recovery, &made->packed, &blanked); !written.ok())
        return written;
    emptied.append(blanked);
    std::sort(emptied.begin(), emptied.end());
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    made->emptiedPages = emptied;
    if (refused && !emptied.isEmpty())
        return lostPagesFailure(emptied);
    return {};
}

// The written file, opened once, holds what it must: every page the
// document showed (or `expected`), each readable; the document's protection
// when it was kept, opening as the document does; and what the caller checks.
PdfStatus checkWritten(PdfResult<PdfDocument> opened, const PdfDocument& document, const PdfWriteOptions& options,
                       int expected)
{
    if (!opened.ok())
        return failure(PdfErrorCode::WriteFailed,
                       QStringLiteral("the written file does not open: ") + opened.error().message);
    PdfDocument written = opened.value();
    const bool kept = options.encryption == PdfEncryption::Keep && document.isEncrypted();
    if (written.isLocked()) {
        const bool unlocked = options.encryption == PdfEncryption::Aes256
                                  ? written.unlock(options.userPassword) || written.unlock(options.ownerPassword)
                                  : written.unlockLike(document);
        if (!unlocked)
            return failure(PdfErrorCode::WriteFailed,
                           QStringLiteral("the written file would not open as the document does"));
    }
    // A protected document written with its protection kept must open as it
    // does, with the same keys: a write that came out under others (a
    // damaged file can lead MuPDF there) fails rather than lock the user out.
    if (kept && !written.hasProtectionOf(document))
        return failure(PdfErrorCode::WriteFailed,
                       QStringLiteral("the written file would not open as the document does"));
    // The caller's check first: it may say in its own words what is missing.
    if (options.check) {
        if (PdfStatus checked = options.check(written); !checked.ok())
            return checked;
    }
    // Reading a damaged page can make MuPDF rebuild the file's tables, and
    // count again: the count is read before and after the pages.
    const int counted = written.pageCount();
    const int unreadable = int(written.unreadablePages().size());
    if (counted != expected || written.pageCount() != expected || unreadable > 0)
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("the written file holds %1 readable pages, not %2")
                                                      .arg(std::max(counted - unreadable, 0))
                                                      .arg(expected));
    return {};
}

int pagesToHold(PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (options.expectedPages >= 0)
        return options.expectedPages;
    fz_context* ctx = mu::context();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d.doc); });
    return count;
}

// The digest of what is in the file open as `fd`, read from its start.
QString digestOf(int fd)
{
    HashStream sha;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        sha.add(chunk.constData(), size_t(n));
        offset += n;
    }
    return sha.finishHex();
}

// The digest the output took while writing, when it saw the whole file
// front to back; else the file read again.
QString writtenDigest(PdfOutputDigest& digest, int fd)
{
    struct stat st {};
    if (digest.sha && !digest.broken && ::fstat(fd, &st) == 0 && qint64(st.st_size) == digest.hashed)
        return digest.sha->finishHex();
    return digestOf(fd);
}

// Where a document's snapshot goes: for a protected one, whose snapshot may
// hold plain bytes it took a protection over, a private folder in memory
// (`memory`, made when first asked for), so none of it reaches a disk even
// when the process is killed part-way; for any other, `folder`.
std::function<QString()> snapshotFolderFor(bool encrypted, const QString& folder,
                                           std::unique_ptr<QTemporaryDir>& memory)
{
    return [encrypted, folder, &memory]() -> QString {
        if (!encrypted)
            return folder;
        if (!memory)
            memory = Paths::makeMemoryFolder(QStringLiteral("pdf-write"));
        return memory && memory->isValid() ? memory->path() : QString();
    };
}

} // namespace

PdfResult<QByteArray> PdfDocument::writeToData(const PdfWriteOptions& options) const
{
    using R = PdfResult<QByteArray>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<QByteArray>();
    QByteArray bytes;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<QTemporaryDir> memory;
    WriteTarget target;
    target.memory = &bytes;
    if (d->encrypted) {
        target.snapshotFolder = snapshotFolderFor(true, {}, memory);
    } else {
        target.snapshotFolder = [&scratch]() -> QString {
            if (!scratch)
                scratch = Paths::makeTemporaryFolder(QStringLiteral("pdf-write"));
            return scratch && scratch->isValid() ? scratch->path() : QString();
        };
    }
    const int expected = pagesToHold(*d, options);
    detail::PdfWriteRecovery recovery(*this);
    PdfWritten made;
    if (PdfStatus written = writeDocument(*d, options, target, recovery, &made); !written.ok())
        return R::failure(written.error());
    if (PdfStatus checked = checkWritten(openData(bytes), *this, options, expected); !checked.ok())
        return R::failure(checked.error());
    return bytes;
}

PdfResult<PdfWritten> PdfDocument::writeToPrivateFile(const QString& path, const PdfWriteOptions& options) const
{
    using R = PdfResult<PdfWritten>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfWritten>();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return R::failure(pdfError(PdfErrorCode::WriteFailed, QString::fromLocal8Bit(std::strerror(errno))));
    std::unique_ptr<QTemporaryDir> memory;
    PdfOutputDigest digest;
    WriteTarget target;
    target.fd = fd;
    target.digest = options.digest ? &digest : nullptr;
    target.snapshotFolder = snapshotFolderFor(d->encrypted, QFileInfo(path).absolutePath(), memory);
    const int expected = pagesToHold(*d, options);
    PdfWritten result;
    detail::PdfWriteRecovery recovery(*this);
    PdfStatus status = writeDocument(*d, options, target, recovery, &result);
    if (status.ok())
        status = checkWritten(openHeldFile(fd), *this, options, expected);
    if (status.ok() && options.digest)
        result.sha256 = writtenDigest(digest, fd);
    if (!status.ok() && ::ftruncate(fd, 0) != 0)
        davuLog("[PDF]", "a failed write could not be emptied");
    ::close(fd);
    return status.ok() ? R(result) : R::failure(status.error());
}

PdfResult<PdfWritten> PdfDocument::writeToFile(const QString& path, const PdfWriteOptions& options) const
{
    using R = PdfResult<PdfWritten>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfWritten>();
    // Written in the target's folder into a file of its own (without a name
    // where the file system allows), then published over the target. What
    // killed saves left goes first.
    SaveLeftovers::removeRecorded();
    const QString folder = Paths::replacementFolder(path);
    FileError error;
    const std::unique_ptr<SaveScratchFile> file =
        SaveScratchFile::create(folder, QFileInfo(path).fileName(), SaveScratchFile::Kind::replacement, &error);
    if (!file)
        return R::failure(writeRefused(error));
    std::unique_ptr<QTemporaryDir> memory;
    PdfOutputDigest digest;
    WriteTarget target;
    target.fd = file->handle();
    target.digest = options.digest ? &digest : nullptr;
    target.snapshotFolder = snapshotFolderFor(d->encrypted, folder, memory);
    target.stop = options.stop ? &options.stop : nullptr;
    const int expected = pagesToHold(*d, options);
    PdfWritten result;
    detail::PdfWriteRecovery recovery(*this);
    if (PdfStatus written = writeDocument(*d, options, target, recovery, &result); !written.ok())
        return R::failure(options.stop && options.stop()
                              ? pdfError(PdfErrorCode::Aborted, QStringLiteral("stopped while the file was written"))
                              : written.error());
    if (PdfStatus checked = checkWritten(openHeldFile(file->handle()), *this, options, expected); !checked.ok())
        return R::failure(checked.error());
    if (options.digest)
        result.sha256 = writtenDigest(digest, file->handle());
    if (const Status<FileError> published = file->publish(path, options.mayPublish); !published)
        return R::failure(published.error().systemError == ECANCELED
                              ? pdfError(PdfErrorCode::Aborted, published.error().description)
                              : writeRefused(published.error()));
    return result;
}

void PdfDocument::takeLayoutOf(const PdfDocument& source)
{
    const detail::PdfDocumentCall call({d, source.d});
    if (!call || d == source.d)
        return;
    d->objectStreams = d->objectStreams || detail::keptObjectStreams(mu::context(), *source.d);
}

} // namespace davu
