// A table MuPDF rebuilt, made to hold what other readers find (PdfRepairedTable.h).
#include "PdfRepairedTable.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <map>

#include "PdfAppendedUpdate.h"
#include "PdfDocumentState.h"

namespace davu::detail {

namespace {

struct FoundHeader {
    int gen = 0;
    qint64 offset = 0; // of the object number's first digit
};

bool isSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}

// The digits that end just before `end`: where they start, and their value
// (-1 for none, or too many to be an object's number).
std::pair<qsizetype, qint64> numberBefore(const QByteArray& bytes, qsizetype end)
{
    qsizetype from = end;
    while (from > 0 && bytes[from - 1] >= '0' && bytes[from - 1] <= '9')
        --from;
    if (from == end || end - from > 9)
        return {from, -1};
    return {from, bytes.mid(from, end - from).toLongLong()};
}

// What a scan of the file's bytes finds, as other readers scan a damaged
// file: each object header ("12 0 obj", the last one for each number) and
// the highest object count a table's /Size gives. Numbers no file of this
// size could hold (a flipped bit can make any number of one) are passed
// over.
struct FileScan {
    std::map<int, FoundHeader> headers;
    qint64 highest = 0;
};

FileScan scanFile(fz_context* ctx, const PdfDocumentState& state)
{
    FileScan scan;
    const qint64 size = sourceSize(ctx, state);
    const qint64 plausible = std::min<qint64>(size / 8 + 1000, PDF_MAX_OBJECT_NUMBER - 1);
    constexpr qint64 chunkSize = 1 << 20;
    constexpr qint64 overlap = 64; // more than a header or a /Size takes
    QByteArray chunk(int(chunkSize + overlap), Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += chunkSize) {
        const qint64 n = readSource(ctx, state, offset, chunk.data(), std::min(chunkSize + overlap, size - offset));
        if (n <= 0)
            break;
        const QByteArray bytes = QByteArray::fromRawData(chunk.constData(), qsizetype(n));
        // "<num> <gen> obj", the keyword followed by a delimiter; a header
        // in the overlap is the next chunk's.
        for (qsizetype at = bytes.indexOf("obj"); at >= 0 && at < chunkSize; at = bytes.indexOf("obj", at + 3)) {
            if (at + 3 < bytes.size() && !isSpace(bytes[at + 3]) && !QByteArrayView("<[/(%").contains(bytes[at + 3]))
                continue;
            qsizetype i = at;
            while (i > 0 && isSpace(bytes[i - 1]))
                --i;
            const auto gen = numberBefore(bytes, i);
            if (gen.second < 0 || gen.second > 65535 || gen.first == i)
                continue;
            i = gen.first;
            if (i == 0 || !isSpace(bytes[i - 1]))
                continue;
            while (i > 0 && isSpace(bytes[i - 1]))
                --i;
            const auto num = numberBefore(bytes, i);
            if (num.second <= 0 || num.second > plausible || (num.first > 0 && !isSpace(bytes[num.first - 1])
                                                               && !QByteArrayView(">])").contains(bytes[num.first - 1])))
                continue;
            scan.headers[int(num.second)] = {int(gen.second), offset + num.first};
            scan.highest = std::max(scan.highest, num.second);
        }
        for (qsizetype at = bytes.indexOf("/Size"); at >= 0 && at < chunkSize; at = bytes.indexOf("/Size", at + 5)) {
            qsizetype i = at + 5;
            while (i < bytes.size() && isSpace(bytes[i]))
                ++i;
            qsizetype end = i;
            while (end < bytes.size() && end - i < 10 && bytes[end] >= '0' && bytes[end] <= '9')
                ++end;
            const qint64 count = end > i ? bytes.mid(i, end - i).toLongLong() : 0;
            if (count <= plausible + 1)
                scan.highest = std::max(scan.highest, count - 1);
        }
    }
    return scan;
}

} // namespace

void completeRepairedTable(fz_context* ctx, PdfDocumentState& state)
{
    if (state.repairedTableCompleted || !state.doc || !state.hasSource())
        return;
    state.repairedTableCompleted = true;
    const FileScan scan = scanFile(ctx, state);
    pdf_document* doc = state.doc;
    mu::guarded(ctx, [&] {
        // The table grows to hold every number the file names, free where
        // nothing is found: MuPDF numbers what it makes after them.
        if (scan.highest >= pdf_xref_len(ctx, doc))
            pdf_get_populating_xref_entry(ctx, doc, int(scan.highest));
        // Where the table holds nothing, and where it holds an object of an
        // object stream that the file holds again after that stream (an
        // update appended to the file: MuPDF's repair takes the stream's
        // copy over it). Else what MuPDF's scan took stays.
        const auto laterThanItsStream = [&](const pdf_xref_entry* entry, const FoundHeader& found) {
            if (entry->type != 'o' || entry->ofs <= 0 || entry->ofs > INT_MAX)
                return false;
            const auto stream = scan.headers.find(int(entry->ofs));
            return stream != scan.headers.end() && found.offset > stream->second.offset;
        };
        for (const auto& [num, found] : scan.headers) {
            pdf_xref_entry* entry = pdf_get_populating_xref_entry(ctx, doc, num);
            const bool later = laterThanItsStream(entry, found);
            if (!later && (entry->obj || (entry->type != 0 && entry->type != 'f')))
                continue;
            // Read already (the page tree, on opening): read again from there.
            pdf_drop_obj(ctx, entry->obj);
            entry->obj = nullptr;
            entry->type = 'n';
            entry->num = num;
            entry->gen = found.gen;
            entry->ofs = found.offset;
            entry->stm_ofs = 0;
            state.enteredBeyondRepair.insert(num);
        }
    });
}

} // namespace davu::detail
