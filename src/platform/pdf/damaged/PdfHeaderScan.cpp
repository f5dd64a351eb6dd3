// Object headers and the places of sections found by scanning a file's
// bytes, and one object's header read where a section names it
// (PdfHeaderScan.h).
#include "PdfHeaderScan.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>
#include <set>

#include "PdfByteClasses.h"
#include "PdfSourceBytes.h"

namespace davu::detail {

namespace {

constexpr qint64 chunkSize = 1 << 20; // the file is searched a megabyte at a time
// Enough to see a keyword whole in the chunk it starts in; its tokens are
// read through the tokenizer, wherever the chunk ends.
constexpr qint64 overlap = 64;

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// Whether only blanks stand between the line's start and `at`.
bool startsLine(PdfTokenizer& tokens, qint64 at)
{
    const qint64 from = tokens.runStart(at, isBlank);
    const int before = tokens.byteAt(from - 1);
    return from == 0 || before == '\n' || before == '\r';
}

// What one pass over the bytes looks for.
struct ScanFor {
    bool headers = false;
    bool sections = false;
};

// The headers of the chunk at `offset` (its own bytes, `bytes` with the
// overlap), and the highest number its /Size entries name, put in `scan`.
void scanHeaders(PdfTokenizer& tokens, qint64 plausible, qint64 offset, QByteArrayView bytes, PdfHeaderScan* scan)
{
    for (qsizetype at = bytes.indexOf("obj"); at >= 0 && at < chunkSize; at = bytes.indexOf("obj", at + 3)) {
        const std::optional<PdfTokenizer::ObjectHeader> found = tokens.objectHeaderEndingAt(offset + at);
        if (!found || found->num <= 0 || found->num > plausible)
            continue;
        const PdfObjectHeader header{found->gen, found->offset, startsLine(tokens, found->offset)};
        const auto [last, first] = scan->headers.try_emplace(found->num, header);
        if (!first) {
            std::vector<PdfObjectHeader>& all = scan->heldAgain[found->num];
            if (all.empty())
                all.push_back(last->second);
            all.push_back(header);
            last->second = header;
        }
        scan->highest = std::max<qint64>(scan->highest, found->num);
    }
    for (qsizetype at = bytes.indexOf("/Size"); at >= 0 && at < chunkSize; at = bytes.indexOf("/Size", at + 5)) {
        tokens.seek(offset + at);
        if (tokens.next().text != "Size")
            continue;
        const PdfTokenizer::Token count = tokens.next();
        if (count.isUnsigned(10) && count.value <= plausible + 1)
            scan->highest = std::max<qint64>(scan->highest, count.value - 1);
    }
}

// The places in the chunk at `offset` where a section may stand, put in
// `places`.
void scanSections(PdfTokenizer& tokens, qint64 offset, QByteArrayView bytes, std::set<int64_t>* places)
{
    constexpr qint64 dictionaryReach = 4096; // a cross-reference stream's dictionary is shorter
    for (qsizetype at = bytes.indexOf("xref"); at >= 0 && at < chunkSize; at = bytes.indexOf("xref", at + 4)) {
        const int after = tokens.byteAt(offset + at + 4);
        if (tokens.startsToken(offset + at) && after >= 0 && isSpace(uchar(after)))
            places->insert(offset + at);
    }
    for (qsizetype at = bytes.indexOf("/XRef"); at >= 0 && at < chunkSize; at = bytes.indexOf("/XRef", at + 5)) {
        const int after = tokens.byteAt(offset + at + 5);
        if (after < 0 || !isDelimiter(uchar(after)))
            continue;
        // The header of the object whose dictionary names it: the last
        // "obj" before the name.
        const qint64 from = std::max<qint64>(0, offset + at - dictionaryReach);
        const QByteArray before = tokens.bytes(from, offset + at - from);
        const qsizetype keyword = before.lastIndexOf("obj");
        if (keyword < 0)
            continue;
        if (const auto header = tokens.objectHeaderEndingAt(from + keyword))
            places->insert(header->offset);
    }
}

// One pass over the bytes, front to back, for what `what` asks.
void scanBytes(fz_context* ctx, const PdfDocumentState& state, ScanFor what, PdfHeaderScan* scan,
               std::set<int64_t>* places)
{
    const qint64 size = sourceSize(ctx, state);
    const qint64 plausible = std::min<qint64>(size / 8 + 1000, PDF_MAX_OBJECT_NUMBER - 1);
    PdfTokenizer tokens = sourceTokens(ctx, state);
    forEachSourceChunk(
        ctx, state, SourceOrder::frontToBack, chunkSize, overlap, [&](qint64 offset, QByteArrayView bytes) {
            if (what.headers)
                scanHeaders(tokens, plausible, offset, bytes, scan);
            if (what.sections)
                scanSections(tokens, offset, bytes, places);
            return true;
        });
}

} // namespace

PdfHeaderScan scanObjectHeaders(fz_context* ctx, const PdfDocumentState& state)
{
    PdfHeaderScan scan;
    scanBytes(ctx, state, ScanFor{.headers = true}, &scan, nullptr);
    return scan;
}

std::vector<int64_t> scanSectionPlaces(fz_context* ctx, const PdfDocumentState& state)
{
    std::set<int64_t> places;
    scanBytes(ctx, state, ScanFor{.sections = true}, nullptr, &places);
    return {places.begin(), places.end()};
}

int64_t objectHeaderAt(PdfTokenizer& tokens, int64_t at, int num, int* gen)
{
    const std::optional<PdfTokenizer::ObjectHeader> header = tokens.objectHeader(at);
    if (!header || header->num != num)
        return -1;
    *gen = header->gen;
    return header->offset;
}

int64_t objectHeaderAt(fz_context* ctx, const PdfDocumentState& state, int64_t at, int num, int* gen)
{
    // A small window: most headers stand where they are named.
    PdfTokenizer tokens = sourceTokens(ctx, state, 1024);
    return objectHeaderAt(tokens, at, num, gen);
}

} // namespace davu::detail
