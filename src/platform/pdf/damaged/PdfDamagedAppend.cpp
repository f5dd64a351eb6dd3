// An update appended to a damaged file (PdfDamagedFile.h).
#include "PdfDamagedFile.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "PdfCarriedStreamObjects.h"
#include "PdfFileSections.h"
#include "PdfHeaderCountedOutput.h"
#include "PdfRepairScanCopies.h"
#include "PdfSourceBytes.h"
#include "PdfTrueLengthStreams.h"
#include "platform/pdf/PdfAppendedUpdate.h"
#include "platform/pdf/PdfClearStreams.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfWriteMending.h"

namespace davu::detail {

namespace {

// The streams the update writes, read into memory while repairs are held
// off: the writer reads a changed object's stream (and a /Length it refers
// to) from the file, and an object that does not parse would then make
// MuPDF rebuild the document's table in the middle of the write, dropping
// every change with the table it replaces. Plain C-style.
void readChangedStreams(fz_context* ctx, pdf_document* doc)
{
    // Without a section of changes, the table MuPDF asks holds every object.
    if (doc->num_incremental_sections == 0)
        return;
    const detail::RepairsHeldOff unrepaired(doc);
    const int count = pdf_xref_len(ctx, doc);
    for (int num = 1; num < count; ++num) {
        if (!pdf_xref_is_incremental(ctx, doc, num))
            continue;
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        if (entry->type == 'n' && !entry->stm_buf && pdf_obj_num_is_stream(ctx, doc, num))
            detail::holdStoredStream(ctx, doc, num);
    }
}

// The length of the document's table before its first change.
int fileTableLength(pdf_document* doc)
{
    int length = 0;
    for (int i = doc->num_incremental_sections; i < doc->num_xref_sections; ++i)
        length = std::max(length, doc->xref_sections[i].num_objects);
    return length;
}

// Objects made since the document was opened that nothing reaches any more
// (the annotations earlier saves of the session added and took off again)
// are dropped, so that each save appends only what the document holds: what
// a changed object of the file, the trailer or a handle held open reaches.
// Plain C-style.
void dropUnreachedNewObjects(fz_context* ctx, PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    if (doc->num_incremental_sections == 0)
        return;
    const int file = fileTableLength(doc);
    const int count = pdf_xref_len(ctx, doc);
    if (count <= file)
        return;
    std::vector<char> reached(size_t(count), 0);
    std::vector<pdf_obj*> pending{pdf_trailer(ctx, doc)};
    const auto reach = [&](int num) {
        if (num <= 0 || num >= count || reached[size_t(num)] || !pdf_xref_is_incremental(ctx, doc, num))
            return;
        reached[size_t(num)] = 1;
        // A changed object of an object stream keeps its 'o' once a whole
        // write of the document has loaded every object.
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        if ((entry->type == 'n' || entry->type == 'o') && entry->obj)
            pending.push_back(entry->obj);
    };
    for (int num = 1; num < std::min(file, count); ++num)
        reach(num);
    for (const auto& [num, handle] : state.pages)
        if (!handle.expired())
            reach(num);
    for (const auto& [num, handle] : state.annotations)
        if (!handle.expired())
            reach(num);
    while (!pending.empty()) {
        pdf_obj* obj = pending.back();
        pending.pop_back();
        if (pdf_is_indirect(ctx, obj)) {
            reach(pdf_to_num(ctx, obj));
            continue;
        }
        const bool dict = pdf_is_dict(ctx, obj);
        const int n = dict ? pdf_dict_len(ctx, obj) : pdf_is_array(ctx, obj) ? pdf_array_len(ctx, obj) : 0;
        for (int i = 0; i < n; ++i)
            pending.push_back(dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i));
    }
    for (int num = file; num < count; ++num) {
        if (reached[size_t(num)] || !pdf_xref_is_incremental(ctx, doc, num))
            continue;
        if (pdf_get_xref_entry_no_null(ctx, doc, num)->type == 'n')
            pdf_delete_object(ctx, doc, num);
    }
}

// Whether the file ends inside a stream: its last "stream" keyword has no
// "endstream" after it (a file cut short, an "endstream" a flipped bit
// took). Read from its end.
bool endsInsideStream(fz_context* ctx, const PdfDocumentState& state)
{
    const qint64 size = sourceSize(ctx, state);
    constexpr qint64 chunkSize = 64 * 1024;
    constexpr qint64 overlap = 16;
    QByteArray chunk(int(chunkSize + overlap), Qt::Uninitialized);
    for (qint64 end = size; end > 0; end -= chunkSize) {
        const qint64 from = std::max<qint64>(0, end - chunkSize);
        const qint64 length = std::min(end + overlap, size) - from;
        if (readSource(ctx, state, from, chunk.data(), length) != length)
            return false;
        const QByteArray bytes = QByteArray::fromRawData(chunk.constData(), qsizetype(length));
        const qsizetype at = bytes.lastIndexOf("stream");
        if (at >= 0 && from + at < end)
            return !(at >= 3 && bytes.mid(at - 3, 3) == "end");
    }
    return false;
}

// MuPDF's output of the file's bytes as they are, which its appending
// writer compares and cuts back to the file's length: left as it is, so
// that what follows the file stays. (A file MuPDF repaired without reading
// its end, as one whose "%PDF" is not its first byte, has a length of 0 to
// MuPDF: cut back, nothing of it would stay.)
void keepWhatFollows(fz_context*, void*) {}

// The document's and the output's fields MuPDF's writer reads, set for the
// update's write and set back as they were on every way out, errors
// included: the writer takes the document for one it did not repair (it
// refuses to append to one it did), writes its section in the form
// `xrefStreams` says, and cuts what follows the file as the output's
// truncate says.
class UpdateWriteFields {
public:
    UpdateWriteFields(pdf_document* doc, fz_output* update, int xrefStreams)
        : m_doc(doc),
          m_update(update),
          m_repaired(doc->repair_attempted),
          m_xrefStreams(doc->has_xref_streams),
          m_truncate(update->truncate)
    {
        doc->has_xref_streams = xrefStreams;
        doc->repair_attempted = 0;
    }
    ~UpdateWriteFields()
    {
        restoreTruncate();
        m_doc->repair_attempted = m_repaired;
        m_doc->has_xref_streams = m_xrefStreams;
    }
    UpdateWriteFields(const UpdateWriteFields&) = delete;
    UpdateWriteFields& operator=(const UpdateWriteFields&) = delete;

    // What follows the file stays, until restoreTruncate.
    void keepFollowing() { m_update->truncate = keepWhatFollows; }
    void restoreTruncate() { m_update->truncate = m_truncate; }

private:
    pdf_document* m_doc;
    fz_output* m_update;
    int m_repaired;
    int m_xrefStreams;
    fz_truncate_fn* m_truncate;
};

// Objects a whole write of the document took as empty, since they could not
// be read (PdfSnapshotWrite.cpp), are changes of the document only: left out
// of the update while it is written, so that readers read them as the file
// holds them, and set back after. One the user changed since is written.
class TakenAsEmptyLeftOut {
public:
    TakenAsEmptyLeftOut(fz_context* ctx, PdfDocumentState& state) : m_doc(state.doc)
    {
        if (m_doc->num_incremental_sections == 0 || state.takenAsEmpty.empty())
            return;
        pdf_xref* xref = &m_doc->xref_sections[m_doc->xref_base];
        for (int num : state.takenAsEmpty) {
            if (num <= 0 || num >= xref->num_objects)
                continue;
            pdf_xref_entry& entry = xref->subsec->table[num];
            const bool taken =
                entry.type == 'f' || ((entry.type == 'n' || entry.type == 'o') && stillEmpty(ctx, entry));
            if (!taken)
                continue;
            m_left.emplace_back(num, entry);
            entry = pdf_xref_entry{};
        }
    }
    ~TakenAsEmptyLeftOut()
    {
        pdf_xref* xref = &m_doc->xref_sections[m_doc->xref_base];
        for (const auto& [num, entry] : m_left)
            xref->subsec->table[num] = entry;
    }
    TakenAsEmptyLeftOut(const TakenAsEmptyLeftOut&) = delete;
    TakenAsEmptyLeftOut& operator=(const TakenAsEmptyLeftOut&) = delete;

private:
    // As the whole write left it: null (MuPDF makes that a free entry), or
    // a stream with no data.
    static bool stillEmpty(fz_context* ctx, const pdf_xref_entry& entry)
    {
        if (!entry.obj || pdf_is_null(ctx, entry.obj))
            return true;
        return entry.stm_buf && fz_buffer_storage(ctx, entry.stm_buf, nullptr) == 0;
    }

    pdf_document* m_doc;
    std::vector<std::pair<int, pdf_xref_entry>> m_left;
};

// Whether the update would hold anything: an object changed, made or
// deleted since the document was opened, but for those a whole write took as
// empty (left out). Plain C-style.
bool holdsChanges(fz_context* ctx, PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    if (doc->num_incremental_sections == 0)
        return false;
    const TakenAsEmptyLeftOut leftOut(ctx, state);
    const int count = pdf_xref_len(ctx, doc);
    for (int num = 1; num < count; ++num) {
        if (pdf_xref_is_incremental(ctx, doc, num) && pdf_get_xref_entry_no_null(ctx, doc, num)->type != 0)
            return true;
    }
    return false;
}

} // namespace

bool damagedFileUpdateIsEmpty(fz_context* ctx, PdfDocumentState& state)
{
    bool changes = true;
    mu::guarded(ctx, [&] {
        dropUnreachedNewObjects(ctx, state);
        changes = holdsChanges(ctx, state);
    });
    return !changes;
}

mu::Caught appendToDamagedFile(fz_context* ctx, PdfDocumentState& state, fz_output* out)
{
    pdf_document* doc = state.doc;
    if (mu::Caught caught = mu::guarded(ctx,
                                        [&] {
                                            dropUnreachedNewObjects(ctx, state);
                                            readChangedStreams(ctx, doc);
                                            // An /Encrypt that leads to no dictionary protects nothing, as
                                            // the document reads it: the update's trailer does not name it,
                                            // so readers that stop at it read the file through the update.
                                            pdf_obj* trailer = pdf_trailer(ctx, doc);
                                            if (!doc->crypt && doc->num_incremental_sections > 0
                                                && pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)))
                                                pdf_dict_del(ctx, trailer, PDF_NAME(Encrypt));
                                        });
        caught.failed())
        return caught;
    if (mu::Caught caught = copySource(ctx, state, out); caught.failed())
        return caught;
    // Nothing to write: the file as it is.
    if (damagedFileUpdateIsEmpty(ctx, state))
        return {};
    // A file that ends inside a stream: rebuilding its table by scanning,
    // MuPDF looks for that stream's end and would pass over the whole
    // update. It ends here, where the update starts; other readers pass
    // over the words.
    const bool closing = endsInsideStream(ctx, state);
    if (closing) {
        if (mu::Caught caught = mu::guarded(ctx, [&] { fz_write_string(ctx, out, "\nendstream\nendobj\n"); });
            caught.failed())
            return caught;
    }
    // MuPDF refuses to append to a file it repaired, since the offsets it
    // found are not the file's own table. The update names the file's own
    // table, not MuPDF's, so that is no reason here; while it is written,
    // what the writer reads is in memory already (readChangedStreams).
    const int repaired = doc->repair_attempted;
    // Rebuilding the table by scanning, MuPDF reads an array or dictionary
    // the file leaves open (a trailer holding "[" with no "]") on to the
    // end, taking the update into it. Two lone "R"s make any such array or
    // dictionary fail there (a key that is no name, a reference with no
    // numbers), and the scan goes on after them; other readers pass over
    // bytes between objects.
    if (repaired) {
        if (mu::Caught caught = mu::guarded(ctx, [&] { fz_write_string(ctx, out, "\nR R\n"); }); caught.failed())
            return caught;
    }
    // Offsets count from the file's "%PDF", as its own table's do.
    char head[1024];
    const qint64 headSize = readSource(ctx, state, 0, head, sizeof head);
    const int64_t headerAt = PdfHeaderCountedOutput::headerOffset(head, size_t(std::max<qint64>(headSize, 0)));
    const PdfHeaderCountedOutput counted(ctx, out, headerAt);
    fz_output* update = counted.get();
    if (!update)
        return mu::caughtMessage(QStringLiteral("cannot write the update"));
    // The update's section follows the file's last one where readers can
    // follow the file's chain of sections as Poppler and qpdf find it.
    // Where they cannot, it lists every object and names none before it:
    // sent into a broken chain, a reader that takes the update's section for
    // the whole table stops rebuilding and finds no other object.
    std::optional<PdfFileSection> before;
    mu::guarded(ctx, [&] { before = followableLastSection(ctx, state, headerAt); });
    // Such a section lists the objects the file holds that MuPDF's reading
    // did not meet too, as other readers find them.
    if (!before && !repaired)
        completeRepairedTable(ctx, state);
    // The update's section takes the form of the one it follows: Poppler,
    // finding a table where the file has a cross-reference stream, reads
    // the objects of a damaged file's object streams no more. A section of
    // every object is written by us in that form; MuPDF's, which it stands
    // in for, is a table read back.
    const int xrefStreams = doc->has_xref_streams;
    const int64_t previous = before ? before->offset : 0;
    int64_t sectionAt = -1;
    UpdateWriteFields fields(doc, update, before ? before->stream : 0);
    mu::Caught caught;
    {
        const TakenAsEmptyLeftOut leftOut(ctx, state);
        // Copies for a file MuPDF has not repaired yet too: a reader meeting
        // its damage later (drawing a page whose object does not parse)
        // rebuilds the table by scanning then, and would read the file's
        // own tree and pages over the update's.
        bool copies = false;
        caught = writeRepairScanCopies(ctx, state, fileTableLength(doc), update, &copies);
        // What a repaired file's update writes before MuPDF's writer starts
        // (the two "R"s, the copies) stays too.
        if (closing || repaired || copies)
            fields.keepFollowing();
        // The other readable objects of a damaged object stream one of
        // whose objects the update rewrites, as plain objects beside it
        // (PdfCarriedStreamObjects.h); not among the copies, which hold
        // changes only.
        const PdfCarriedStreamObjects carried(ctx, doc, fileTableLength(doc));
        // Streams whose /Length the file gives wrong, with the length the
        // document reads them by: a reader following the update's section
        // would trust the file's and read on past their end.
        const PdfTrueLengthStreams measured(ctx, doc, fileTableLength(doc));
        if (!caught.failed())
            caught = writeIncremental(ctx, state, update, previous, &sectionAt);
        fields.restoreTruncate();
        if (!caught.failed() && !before)
            caught = writeWholeSection(ctx, state, update, headerAt, sectionAt, xrefStreams);
    }
    return caught;
}

} // namespace davu::detail
