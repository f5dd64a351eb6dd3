// The other objects of a damaged object stream, carried in an update
// (PdfCarriedStreamObjects.h).
#include "PdfCarriedStreamObjects.h"
#include "PdfDamagedFile.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/Deflate.h"
#include "platform/pdf/base/PdfObjectFromValue.h"
#include "platform/pdf/base/PdfObjectReader.h"
#include "platform/pdf/base/PdfStreamBytes.h"
#include "platform/pdf/base/PdfRepairFlagHeld.h"
#include "platform/pdf/base/PdfTokenizer.h"

namespace davu::detail {

namespace {

// The entry of object `num` in the file's own sections, as the document
// reads the file: not the update's.
const pdf_xref_entry* fileEntry(pdf_document* doc, int num)
{
    for (int i = doc->num_incremental_sections; i < doc->num_xref_sections; ++i) {
        const pdf_xref* xref = &doc->xref_sections[i];
        if (num < 0 || num >= xref->num_objects)
            continue;
        for (const pdf_xref_subsec* sub = xref->subsec; sub; sub = sub->next) {
            if (num >= sub->start && num < sub->start + sub->len && sub->table[num - sub->start].type)
                return &sub->table[num - sub->start];
        }
    }
    return nullptr;
}

// Whether the document changed object `num` since its file was read: its
// section of changes names it. (Without such a section, MuPDF counts the
// file's own as the one of changes.)
bool changedByTheDocument(fz_context* ctx, pdf_document* doc, int num)
{
    return doc->num_incremental_sections > 0 && pdf_xref_is_incremental(ctx, doc, num);
}

// The leading part of object stream `stream`'s data that zlib inflates
// before its first error, where that data is Flate alone and does not
// inflate to its end; empty for one that inflates whole. (MuPDF's own
// reading keeps only whole pieces of 4096 bytes before an error; pdf.js
// reads on past it.) Plain C-style.
QByteArray readablePart(fz_context* ctx, pdf_document* doc, int stream)
{
    const QByteArray stored = flateOnlyStoredBytes(ctx, doc, stream);
    if (stored.isEmpty())
        return {};
    const auto whole = Deflate::inflateZlib(stored);
    if (!whole.ok() && (whole.error() == DeflateError::CorruptData || whole.error() == DeflateError::TruncatedData))
        return Deflate::inflateZlibUntilError(stored);
    return {};
}

// The pairs of numbers (object, offset) the first `pairs` of the header of
// an object stream's data `part` lists, put in `listed`: up to the first
// that is no pair of integers, or that `part` may cut short.
void listHeader(const QByteArray& part, int pairs, std::vector<std::pair<int64_t, int64_t>>* listed)
{
    PdfTokenizer tokens{QByteArrayView(part)};
    for (int i = 0; i < pairs; ++i) {
        const PdfTokenizer::Token num = tokens.next();
        if (num.kind != PdfTokenizer::Kind::integer)
            break;
        const PdfTokenizer::Token offset = tokens.next();
        if (offset.kind != PdfTokenizer::Kind::integer || offset.end() >= part.size())
            break;
        listed->emplace_back(num.value, offset.value);
    }
}

// The objects the header of `stream` lists (put in `listed`) that parse
// whole from `part` (readablePart), that the file keeps there and the
// update does not write already, each with its value: read through the
// tokenizer, as the stream's header is. An object the part ends in may be
// cut short ("12" of "125") and is left out; so is one that does not parse.
std::vector<std::pair<int, PdfObjectReader::Value>> objectsToCarry(fz_context* ctx, pdf_document* doc, int stream,
                                                                   const QByteArray& part, int fileLength,
                                                                   std::vector<std::pair<int64_t, int64_t>>& listed)
{
    std::vector<std::pair<int, PdfObjectReader::Value>> found;
    int64_t first = -1;
    int pairs = 0;
    if (mu::guarded(ctx, [&] {
            pdf_obj* dict = pdf_load_object(ctx, doc, stream);
            first = pdf_dict_get_int(ctx, dict, PDF_NAME(First));
            pairs = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
            pdf_drop_obj(ctx, dict);
        }).failed())
        return found;
    if (first >= 0)
        listHeader(part, pairs, &listed);
    const int64_t size = part.size();
    PdfTokenizer tokens{QByteArrayView(part)};
    PdfObjectReader objects(tokens);
    for (const auto& [listedNum, offset] : listed) {
        if (listedNum <= 0 || listedNum >= fileLength || offset < 0 || offset >= size || first + offset >= size)
            continue;
        const int num = int(listedNum);
        bool keptThere = false;
        mu::guarded(ctx, [&] {
            const pdf_xref_entry* kept = fileEntry(doc, num);
            keptThere = !changedByTheDocument(ctx, doc, num) && kept && kept->type == 'o' && kept->ofs == stream;
        });
        if (!keptThere)
            continue;
        tokens.seek(first + offset);
        std::optional<PdfObjectReader::Value> value = objects.read();
        if (value && !value->is(PdfObjectReader::Value::Type::null) && tokens.position() < size)
            found.emplace_back(num, std::move(*value));
    }
    return found;
}

// The length of the file's own table, before the document's changes.
int fileTableLength(pdf_document* doc)
{
    int length = 0;
    for (int i = doc->num_incremental_sections; i < doc->num_xref_sections; ++i)
        length = std::max(length, doc->xref_sections[i].num_objects);
    return length;
}

} // namespace

std::optional<PdfObjectReader::Value> carriedReadingOf(fz_context* ctx, pdf_document* doc, int num,
                                                       std::map<int, QByteArray>& parts)
{
    const int fileLength = fileTableLength(doc);
    int stream = 0;
    if (num <= 0 || num >= fileLength)
        return std::nullopt;
    mu::guarded(ctx, [&] {
        const pdf_xref_entry* kept = fileEntry(doc, num);
        if (!changedByTheDocument(ctx, doc, num) && kept && kept->type == 'o')
            stream = int(kept->ofs);
    });
    if (stream <= 0 || stream >= fileLength)
        return std::nullopt;
    auto found = parts.find(stream);
    if (found == parts.end()) {
        QByteArray part;
        if (mu::guarded(ctx, [&] { part = readablePart(ctx, doc, stream); }).failed())
            part.clear();
        found = parts.emplace(stream, std::move(part)).first;
    }
    if (found->second.isEmpty())
        return std::nullopt;
    std::vector<std::pair<int64_t, int64_t>> listed;
    for (auto& [carried, value] : objectsToCarry(ctx, doc, stream, found->second, fileLength, listed)) {
        if (carried == num)
            return std::move(value);
    }
    return std::nullopt;
}

PdfCarriedStreamObjects::PdfCarriedStreamObjects(fz_context* ctx, pdf_document* doc, int fileLength)
    : m_ctx(ctx), m_doc(doc)
{
    if (doc->num_incremental_sections == 0)
        return;
    // Reading the streams must not make MuPDF rebuild the table the update
    // is about to be written from.
    const RepairFlagHeld unrepaired(doc);
    std::set<int> streams;
    mu::guarded(ctx, [&] {
        const int count = std::min(fileLength, pdf_xref_len(ctx, doc));
        for (int num = 1; num < count; ++num) {
            if (!pdf_xref_is_incremental(ctx, doc, num))
                continue;
            const char rewritten = pdf_get_xref_entry_no_null(ctx, doc, num)->type;
            const pdf_xref_entry* kept = fileEntry(doc, num);
            if ((rewritten == 'n' || rewritten == 'o') && kept && kept->type == 'o')
                streams.insert(int(kept->ofs));
        }
    });
    // Out here: MuPDF's errors longjmp out of the bodies, past any
    // destructor there.
    std::vector<std::pair<int64_t, int64_t>> listed;
    QByteArray part;
    for (int stream : streams) {
        listed.clear();
        part.clear();
        if (stream <= 0 || stream >= fileLength
            || mu::guarded(ctx, [&] { part = readablePart(ctx, doc, stream); }).failed() || part.isEmpty())
            continue;
        for (const auto& [num, value] : objectsToCarry(ctx, doc, stream, part, fileLength, listed)) {
            pdf_obj* obj = nullptr;
            const mu::Caught caught = mu::guarded(ctx, [&] {
                obj = newObjectFromValue(ctx, doc, value);
                pdf_update_object(ctx, doc, num, obj);
            });
            mu::guarded(ctx, [&] { pdf_drop_obj(ctx, obj); });
            if (!caught.failed())
                m_carried.push_back(num);
        }
    }
}

PdfCarriedStreamObjects::~PdfCarriedStreamObjects()
{
    dropCarriedObjects(m_ctx, m_doc, m_carried);
}

void dropCarriedObjects(fz_context* ctx, pdf_document* doc, const std::vector<int>& carried)
{
    if (carried.empty())
        return;
    pdf_xref* xref = &doc->xref_sections[doc->xref_base];
    for (int num : carried) {
        if (num >= xref->num_objects)
            continue;
        pdf_xref_entry& entry = xref->subsec->table[num];
        pdf_drop_obj(ctx, entry.obj);
        fz_drop_buffer(ctx, entry.stm_buf);
        entry = pdf_xref_entry{};
    }
}

} // namespace davu::detail
