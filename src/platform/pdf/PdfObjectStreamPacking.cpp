#include "PdfObjectStreamPacking.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "PdfObjectStreamWriter.h"
#include "platform/core/Log.h"
#include "platform/core/SaveLeftovers.h"

namespace davu::detail {

namespace {

// A PDF file opened with MuPDF through our own source, which reads in
// large pieces where MuPDF's file stream reads a few KB after every seek.
struct OpenedFile {
    fz_context* ctx;
    std::shared_ptr<PdfFileSource> source;
    fz_stream* stream = nullptr;
    pdf_document* doc = nullptr;

    explicit OpenedFile(fz_context* context) : ctx(context) {}
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile() { close(); }
    bool open(const QString& path)
    {
        QString error;
        source = PdfFileSource::open(path, &error);
        return source && !mu::guarded(ctx, [&] {
            stream = PdfFileSource::openStream(ctx, source);
            doc = pdf_open_document_with_stream(ctx, stream);
        }).failed();
    }
    void close()
    {
        mu::guarded(ctx, [&] {
            pdf_drop_document(ctx, doc);
            fz_drop_stream(ctx, stream);
        });
        doc = nullptr;
        stream = nullptr;
    }
};

// What the packed file must show when read back besides the writer's
// cross-reference entries: the pages, each object written on its own and
// the trailer's entries (as MuPDF prints them, keys in order).
struct Expected {
    int pages = 0;
    std::vector<std::pair<int, QByteArray>> direct;
    QByteArray trailer;
};

// One object of the file as read under fz_try: its entry, its syntax and,
// for a stream, its raw bytes. Plain data, as fz_try needs.
struct RawObject {
    char type = 0;
    int gen = 0;
    int stream = 0;
    char* text = nullptr;
    size_t length = 0;
    char* sorted = nullptr; // of an object written on its own: what it is checked by
    size_t sortedLength = 0;
    fz_buffer* data = nullptr;
};

// The object as PDF syntax; a dictionary with its keys in order, so that
// the same entries print the same however a reader kept them. Plain
// C-style: runs under fz_try.
char* printSorted(fz_context* ctx, pdf_obj* obj, size_t* length)
{
    if (!pdf_is_dict(ctx, obj))
        return pdf_sprint_obj(ctx, nullptr, 0, length, obj, 1, 0);
    pdf_obj* copy = pdf_copy_dict(ctx, obj);
    char* text = nullptr;
    fz_try(ctx)
    {
        pdf_sort_dict(ctx, copy);
        text = pdf_sprint_obj(ctx, nullptr, 0, length, copy, 1, 0);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, copy); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return text;
}

// Plain C-style: runs under fz_try.
void readObject(fz_context* ctx, pdf_document* doc, int num, RawObject& out)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    out.type = entry->type;
    out.gen = entry->gen;
    if (out.type != 'n')
        return;
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    fz_try(ctx)
    {
        out.stream = pdf_obj_num_is_stream(ctx, doc, num);
        out.text = pdf_sprint_obj(ctx, nullptr, 0, &out.length, obj, 1, 0);
        if (out.stream || out.gen != 0)
            out.sorted = printSorted(ctx, obj, &out.sortedLength);
        if (out.stream) {
            out.data = pdf_load_raw_stream_number(ctx, doc, num);
            // The dictionary goes out as it is: its length must be the bytes'.
            const int64_t length = pdf_to_int64(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Length)));
            if (int64_t(fz_buffer_storage(ctx, out.data, nullptr)) != length)
                fz_throw(ctx, FZ_ERROR_GENERIC, "stream %d is not as long as it says", num);
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, obj); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Hands every object of the file to the writer, packed where it may be.
bool writeObjects(fz_context* ctx, pdf_document* doc, int count, PdfObjectStreamWriter& writer, Expected& expected)
{
    for (int num = 1; num < count; ++num) {
        RawObject raw;
        bool fed = !mu::guarded(ctx, [&] { readObject(ctx, doc, num, raw); }).failed();
        const QByteArray value = fed ? QByteArray(raw.text, qsizetype(raw.length)) : QByteArray();
        if (fed && (raw.type == 'f' || raw.type == 0)) {
            writer.addFree(num, raw.gen);
        } else if (fed && raw.type == 'n' && (raw.stream || raw.gen != 0)) {
            unsigned char* bytes = nullptr;
            const size_t size = raw.data ? fz_buffer_storage(ctx, raw.data, &bytes) : 0;
            const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
            fed = writer.addObject(num, raw.gen, value, raw.stream ? &data : nullptr);
            expected.direct.emplace_back(num, QByteArray(raw.sorted, qsizetype(raw.sortedLength)));
        } else if (fed && raw.type == 'n') {
            fed = writer.addPacked(num, value);
        } else {
            fed = false;
        }
        fz_free(ctx, raw.text);
        fz_free(ctx, raw.sorted);
        fz_drop_buffer(ctx, raw.data);
        if (!fed)
            return false;
    }
    return true;
}

// The trailer's entries other than those of the cross-reference itself
// (/Root, /Info, /ID and whatever else it carries), as a dictionary.
// Plain C-style: runs under fz_try.
char* printTrailerEntries(fz_context* ctx, pdf_document* doc, size_t* length)
{
    pdf_obj* copy = pdf_copy_dict(ctx, pdf_trailer(ctx, doc));
    char* text = nullptr;
    fz_try(ctx)
    {
        for (pdf_obj* key : {PDF_NAME(Size), PDF_NAME(Prev), PDF_NAME(XRefStm), PDF_NAME(Type), PDF_NAME(Index),
                             PDF_NAME(W), PDF_NAME(Filter), PDF_NAME(DecodeParms), PDF_NAME(Length)})
            pdf_dict_del(ctx, copy, key);
        text = printSorted(ctx, copy, length);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, copy); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return text;
}

bool trailerEntries(fz_context* ctx, pdf_document* doc, QByteArray& out)
{
    char* text = nullptr;
    size_t length = 0;
    const bool read = !mu::guarded(ctx, [&] { text = printTrailerEntries(ctx, doc, &length); }).failed();
    out = read ? QByteArray(text, qsizetype(length)) : QByteArray();
    fz_free(ctx, text);
    return read && out.startsWith("<<") && out.endsWith(">>");
}

// A file as MuPDF writes a whole document: read without repair, one
// cross-reference table, nothing in object streams yet, neither protected
// nor linearised.
bool packable(fz_context* ctx, pdf_document* doc)
{
    int whole = 0;
    mu::guarded(ctx, [&] {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        whole = !doc->repair_attempted && doc->num_xref_sections == 1 && !pdf_needs_password(ctx, doc)
            && !pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)) && !pdf_dict_get(ctx, trailer, PDF_NAME(Prev))
            && !pdf_dict_get(ctx, trailer, PDF_NAME(XRefStm)) && !pdf_doc_was_linearized(ctx, doc);
        for (int num = 1, count = pdf_xref_len(ctx, doc); num < count && whole; ++num)
            whole = pdf_get_xref_entry_no_null(ctx, doc, num)->type != 'o';
    });
    return whole;
}

// Fewer objects than fill one object stream make a small file that packing
// shortens by a few KB, for the cost of writing it again: a split into
// single pages would take twice as long.
constexpr int minimumObjects = PdfObjectStreamWriter::objectsPerStream;

int objectCount(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    return count;
}

// Writes the packed copy of the open file into `out`.
bool writePacked(fz_context* ctx, pdf_document* doc, QFile& out, std::unique_ptr<PdfObjectStreamWriter>& writer,
                 Expected& expected)
{
    int count = 0;
    int version = 0;
    if (mu::guarded(ctx, [&] {
            count = pdf_xref_len(ctx, doc);
            expected.pages = pdf_count_pages(ctx, doc);
            version = doc->version;
        }).failed())
        return false;
    writer = std::make_unique<PdfObjectStreamWriter>(out, count);
    return trailerEntries(ctx, doc, expected.trailer) && writer->begin(version)
        && writeObjects(ctx, doc, count, *writer, expected)
        && writer->finish(expected.trailer.mid(2, expected.trailer.size() - 4)) && out.flush();
}

// Plain C-style: runs under fz_try. The object as MuPDF prints it equals `text`.
int printsAs(fz_context* ctx, pdf_document* doc, int num, const QByteArray& text)
{
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    char* printed = nullptr;
    size_t length = 0;
    fz_try(ctx) { printed = printSorted(ctx, obj, &length); }
    fz_always(ctx) { pdf_drop_obj(ctx, obj); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    const int same = length == size_t(text.size()) && !std::memcmp(printed, text.constData(), length);
    fz_free(ctx, printed);
    return same;
}

// Plain C-style: runs under fz_try. MuPDF reads the entries the writer made.
int sameEntries(fz_context* ctx, pdf_document* doc, const std::vector<PdfObjectStreamWriter::Entry>& entries)
{
    if (pdf_xref_len(ctx, doc) != int(entries.size()))
        return 0;
    for (size_t num = 1; num < entries.size(); ++num) {
        const pdf_xref_entry* read = pdf_get_xref_entry_no_null(ctx, doc, int(num));
        const PdfObjectStreamWriter::Entry& made = entries[num];
        switch (made.type) {
        case PdfObjectStreamWriter::Entry::free:
            if (read->type != 'f' && read->type != 0)
                return 0;
            break;
        case PdfObjectStreamWriter::Entry::direct:
            if (read->type != 'n' || read->ofs != made.field2 || read->gen != made.field3)
                return 0;
            break;
        default:
            if (read->type != 'o' || read->ofs != made.field2 || read->gen != made.field3)
                return 0;
        }
    }
    return 1;
}

// Whether MuPDF reads the packed file as written: unrepaired, with every
// entry the writer made (and no other), the same pages, each object written
// on its own as it was and the same trailer. The objects in object streams
// are not read one by one (that would cost as much as the packing): their
// text is MuPDF's own printing of what it read in the file.
bool readsAsWritten(fz_context* ctx, const QString& path, const PdfObjectStreamWriter& writer, const Expected& expected)
{
    OpenedFile packed(ctx);
    if (!packed.open(path))
        return false;
    int alike = 0;
    mu::guarded(ctx, [&] {
        pdf_document* doc = packed.doc;
        if (doc->repair_attempted || pdf_needs_password(ctx, doc) || !sameEntries(ctx, doc, writer.entries())
            || pdf_count_pages(ctx, doc) != expected.pages)
            return;
        for (const auto& [num, text] : expected.direct) {
            if (!printsAs(ctx, doc, num, text))
                return;
        }
        size_t length = 0;
        char* trailer = printTrailerEntries(ctx, doc, &length);
        alike = length == size_t(expected.trailer.size()) && !std::memcmp(trailer, expected.trailer.constData(), length)
            && !doc->repair_attempted;
        fz_free(ctx, trailer);
    });
    return alike;
}

} // namespace

bool keptObjectStreams(fz_context* ctx, const PdfDocumentState& state)
{
    if (state.objectStreams)
        return true;
    int packed = 0;
    mu::guarded(ctx, [&] {
        const int count = pdf_xref_len(ctx, state.doc);
        for (int num = 1; num < count && !packed; ++num)
            packed = pdf_get_xref_entry_no_null(ctx, state.doc, num)->type == 'o';
    });
    return packed;
}

bool packObjectStreams(const QString& path)
{
    fz_context* ctx = mu::context();
    const QFileInfo target(path);
    QTemporaryFile packed(SaveLeftovers::replacementTemplate(target.absolutePath(), target.fileName()));
    std::unique_ptr<PdfObjectStreamWriter> writer;
    Expected expected;
    {
        OpenedFile plain(ctx);
        if (!plain.open(path) || !packable(ctx, plain.doc) || objectCount(ctx, plain.doc) < minimumObjects
            || !packed.open())
            return false;
        SaveLeftovers::holdWhileOpen(packed);
        if (!writePacked(ctx, plain.doc, packed, writer, expected)) {
            davuLog("[PDF]", "objects not packed: the packed copy could not be written");
            return false;
        }
    } // The file's objects are let go before the copy's are read.
    if (!readsAsWritten(ctx, packed.fileName(), *writer, expected)) {
        davuLog("[PDF]", "objects not packed: the packed copy does not read as written");
        return false;
    }
    packed.setPermissions(QFile::permissions(path));
    if (std::rename(QFile::encodeName(packed.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    packed.setAutoRemove(false);
    return true;
}

} // namespace davu::detail
