// A write by way of a snapshot (PdfSnapshotWrite.h).
#include "PdfSnapshotWrite.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/PdfAppendedUpdate.h"
#include "base/PdfClearStreams.h"
#include "base/PdfDocumentState.h"
#include "base/PdfEncryptedStreams.h"
#include "base/PdfFileSource.h"
#include "PdfObjectState.h"
#include "PdfRepairReading.h"
#include "base/PdfTreeWalk.h"
#include "base/PdfRepairFlagHeld.h"
#include "damaged/PdfDamagedFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveScratchFile.h"

namespace davu::detail {

namespace {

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
        // The document's file, read as the document read it.
        detail::readSectionNamedInsideItsHeader(ctx, doc);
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
        const detail::RepairFlagHeld unrepaired(doc);
        const int written = mendCopy(ctx, doc, expected.counted(), form.packed, mending, caught);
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

// The entry of `num` in the document's newest update section, where that
// section is the one MuPDF reads first; none otherwise.
pdf_xref_entry* updateEntry(pdf_document* doc, int num)
{
    if (doc->num_incremental_sections == 0 || doc->xref_base != 0 || num >= doc->xref_sections[0].num_objects)
        return nullptr;
    for (pdf_xref_subsec* sub = doc->xref_sections[0].subsec; sub; sub = sub->next) {
        if (num >= sub->start && num < sub->start + sub->len)
            return &sub->table[num - sub->start];
    }
    return nullptr;
}

// Of the objects `taken` as null, those MuPDF still cannot load: an object
// held in an object stream that is itself held in one that holds it again
// (no reader reads anything of them) reads through the file's entry again,
// which a null put over it does not hide. For the snapshot's write they are
// entered as free, which is what the document takes them for, so that the
// write does not stop at them; so is object 0, the head of the free list,
// where such a file's table names it as held in an object stream. Returns
// the entries as they were, for restoreEntries once the write is done: an
// update of the file written later must not list them as free, which other
// readers may read otherwise.
std::vector<std::pair<int, pdf_xref_entry>> freeWhatStillCannotBeLoaded(fz_context* ctx, pdf_document* doc,
                                                                        QList<int> taken)
{
    std::vector<std::pair<int, pdf_xref_entry>> freed;
    char first = 'f';
    mu::guarded(ctx, [&] { first = pdf_get_xref_entry_no_null(ctx, doc, 0)->type; });
    if (first == 'o' || first == 'n')
        taken.prepend(0);
    for (int num : taken) {
        if (num > 0 && !mu::guarded(ctx, [&] { pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num)); }).failed())
            continue;
        pdf_xref_entry* entry = updateEntry(doc, num);
        // Only an entry that holds nothing is put back as it was.
        if (!entry || entry->obj || entry->stm_buf)
            continue;
        freed.emplace_back(num, *entry);
        *entry = pdf_xref_entry{};
        entry->type = 'f';
        davuLog("[PDF]", "object %d cannot be loaded; snapshotted as free", num);
    }
    return freed;
}

void restoreEntries(pdf_document* doc, const std::vector<std::pair<int, pdf_xref_entry>>& freed)
{
    for (const auto& [num, was] : freed) {
        if (pdf_xref_entry* entry = updateEntry(doc, num); entry && entry->type == 'f' && !entry->obj)
            *entry = was;
    }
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
    const detail::RepairFlagHeld unrepaired(state.doc);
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
        const auto freed = freeWhatStillCannotBeLoaded(ctx, state.doc, taken.objects);
        if (!taken.objects.isEmpty() || !taken.streams.isEmpty())
            caught = write();
        restoreEntries(state.doc, freed);
    }
    if (caught.failed())
        return writeFailure(ctx, state.doc, caught);
    return {};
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

} // namespace

PdfStatus writeFromSnapshot(fz_context* ctx, PdfDocumentState& d, const WriteTarget& target, const WriteForm& form,
                            const pdf_write_options& final, int appendable, QList<int>* emptied,
                            QList<int>* partial, const std::function<PdfStatus(const mu::Caught&)>& finish)
{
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
    Mending mending;
    mending.takenAsEmpty = d.takenAsEmpty;
    // What the copy cannot read is read again from the document's file as
    // Repair reads it, once, where the mending asks for it.
    auto reading = std::make_shared<std::optional<RepairReading>>();
    mending.readAgain = [&d, reading](int* fileObjects) -> pdf_document* {
        if (!*reading)
            *reading = readAsRepairReads(d);
        *fileObjects = (*reading)->fileObjects;
        return (*reading)->document.isNull() ? nullptr : PdfObjectAccess::doc((*reading)->document)->doc;
    };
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
            *partial = mending.partial;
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
    mending.takenAsEmpty = d.takenAsEmpty;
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
    *partial = mending.partial;
    return finish(caught);
}

} // namespace davu::detail
