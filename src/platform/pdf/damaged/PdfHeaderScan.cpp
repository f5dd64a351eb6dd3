// Object headers and the places of sections found by scanning a file's
// bytes, and one object's header read where a section names it
// (PdfHeaderScan.h).
#include "PdfHeaderScan.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <set>

#include "PdfByteClasses.h"
#include "PdfSourceBytes.h"

namespace davu::detail {

namespace {

constexpr qint64 chunkSize = 1 << 20; // the file is searched a megabyte at a time
constexpr qint64 overlap = 64;        // more than a header, a /Size or an "xref" takes

// The digits that end just before `end`: where they start, and their value
// (-1 for none, or more than `maxDigits`).
std::pair<qsizetype, qint64> numberBefore(QByteArrayView bytes, qsizetype end, int maxDigits)
{
    qsizetype from = end;
    while (from > 0 && end - from <= maxDigits && bytes[from - 1] >= '0' && bytes[from - 1] <= '9')
        --from;
    if (from == end || end - from > maxDigits)
        return {from, -1};
    qint64 value = 0;
    for (qsizetype i = from; i < end; ++i)
        value = value * 10 + (bytes[i] - '0');
    return {from, value};
}

qsizetype spaceBefore(QByteArrayView bytes, qsizetype at)
{
    while (at > 0 && isSpace(bytes[at - 1]))
        --at;
    return at;
}

qsizetype digitsBefore(QByteArrayView bytes, qsizetype at)
{
    while (at > 0 && isDigit(bytes[at - 1]))
        --at;
    return at;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether only blanks stand between the line's start and `at` of `bytes`,
// which start `offset` bytes into the file; where the line starts before
// them, the bytes before are read.
bool startsLine(fz_context* ctx, const PdfDocumentState& state, qint64 offset, QByteArrayView bytes, qsizetype at)
{
    while (at > 0 && isBlank(bytes[at - 1]))
        --at;
    if (at > 0)
        return bytes[at - 1] == '\n' || bytes[at - 1] == '\r';
    char before[overlap];
    const qint64 from = std::max<qint64>(offset - overlap, 0);
    qint64 n = offset > 0 ? readSource(ctx, state, from, before, offset - from) : 0;
    while (n > 0 && isBlank(before[n - 1]))
        --n;
    if (n == 0)
        return from == 0;
    return n > 0 && (before[n - 1] == '\n' || before[n - 1] == '\r');
}

// What one pass over the bytes looks for.
struct ScanFor {
    bool headers = false;
    bool sections = false;
};

// The headers of the chunk at `offset` (its own bytes, `bytes` with the
// overlap), and the highest number its /Size entries name, put in `scan`.
void scanHeaders(fz_context* ctx, const PdfDocumentState& state, qint64 size, qint64 plausible, qint64 offset,
                 QByteArrayView bytes, PdfHeaderScan* scan)
{
    for (qsizetype at = bytes.indexOf("obj"); at >= 0 && at < chunkSize; at = bytes.indexOf("obj", at + 3)) {
        if (at + 3 < bytes.size() && !isDelimiter(bytes[at + 3]) && uchar(bytes[at + 3]) >= 0x20)
            continue;
        // What follows the keyword is in the next chunk: seen there.
        if (at + 3 == bytes.size() && offset + bytes.size() < size)
            continue;
        const auto gen = numberBefore(bytes, spaceBefore(bytes, at), 5);
        if (gen.second < 0 || gen.second > 65535)
            continue;
        const qsizetype numEnd = spaceBefore(bytes, gen.first);
        if (numEnd == gen.first)
            continue;
        const auto num = numberBefore(bytes, numEnd, 10);
        if (num.second <= 0 || num.second > plausible || (num.first > 0 && !isDelimiter(bytes[num.first - 1])))
            continue;
        const PdfObjectHeader header{int(gen.second), offset + num.first,
                                     startsLine(ctx, state, offset, bytes, num.first)};
        const auto [last, first] = scan->headers.try_emplace(int(num.second), header);
        if (!first) {
            std::vector<PdfObjectHeader>& all = scan->heldAgain[int(num.second)];
            if (all.empty())
                all.push_back(last->second);
            all.push_back(header);
            last->second = header;
        }
        scan->highest = std::max(scan->highest, num.second);
    }
    for (qsizetype at = bytes.indexOf("/Size"); at >= 0 && at < chunkSize; at = bytes.indexOf("/Size", at + 5)) {
        qsizetype i = at + 5;
        while (i < bytes.size() && isSpace(bytes[i]))
            ++i;
        qsizetype end = i;
        while (end < bytes.size() && end - i < 10 && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        const qint64 count = end > i ? QByteArrayView(bytes.data() + i, end - i).toLongLong() : 0;
        if (count <= plausible + 1)
            scan->highest = std::max(scan->highest, count - 1);
    }
}

// The places in the chunk at `offset` where a section may stand, put in
// `places`.
void scanSections(fz_context* ctx, const PdfDocumentState& state, qint64 offset, QByteArrayView bytes,
                  std::set<int64_t>* places)
{
    constexpr qint64 dictionaryReach = 4096; // a cross-reference stream's dictionary is shorter
    const auto byteAt = [&](qint64 at) {
        char c = '\n';
        return at < 0 || readSource(ctx, state, at, &c, 1) == 1 ? c : '\n';
    };
    for (qsizetype at = bytes.indexOf("xref"); at >= 0 && at < chunkSize; at = bytes.indexOf("xref", at + 4)) {
        const char before = at > 0 ? bytes[at - 1] : byteAt(offset - 1);
        if (isDelimiter(before) && at + 4 < bytes.size() && isSpace(bytes[at + 4]))
            places->insert(offset + at);
    }
    for (qsizetype at = bytes.indexOf("/XRef"); at >= 0 && at < chunkSize; at = bytes.indexOf("/XRef", at + 5)) {
        if (at + 5 >= bytes.size() || !isDelimiter(bytes[at + 5]))
            continue;
        const qint64 from = std::max<qint64>(0, offset + at - dictionaryReach);
        QByteArray before(int(offset + at - from), Qt::Uninitialized);
        if (readSource(ctx, state, from, before.data(), before.size()) != before.size())
            continue;
        // "<number> <number> obj", the last "obj" before the name: blanks
        // and digits in turn before it, at least one of each.
        qsizetype i = before.lastIndexOf("obj");
        const auto back = [&](qsizetype (*over)(QByteArrayView, qsizetype)) {
            const qsizetype end = i;
            i = over(before, i);
            return i < end;
        };
        if (i > 0 && back(spaceBefore) && back(digitsBefore) && back(spaceBefore) && back(digitsBefore))
            places->insert(from + i);
    }
}

// One pass over the bytes, front to back, for what `what` asks.
void scanBytes(fz_context* ctx, const PdfDocumentState& state, ScanFor what, PdfHeaderScan* scan,
               std::set<int64_t>* places)
{
    const qint64 size = sourceSize(ctx, state);
    const qint64 plausible = std::min<qint64>(size / 8 + 1000, PDF_MAX_OBJECT_NUMBER - 1);
    forEachSourceChunk(
        ctx, state, SourceOrder::frontToBack, chunkSize, overlap, [&](qint64 offset, QByteArrayView bytes) {
            if (what.headers)
                scanHeaders(ctx, state, size, plausible, offset, bytes, scan);
            if (what.sections)
                scanSections(ctx, state, offset, bytes, places);
            return true;
        });
}

// How far white space and comments before a header are passed over: a
// row naming a place further before its header names no header.
constexpr int64_t headerReach = 64 * 1024;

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

int64_t objectHeaderAt(fz_context* ctx, const PdfDocumentState& state, int64_t at, int num, int* gen)
{
    char bytes[256];
    // The first byte past the white space and comments, read on as far as
    // they go.
    int64_t token = at;
    bool comment = false;
    for (;;) {
        const qint64 n = readSource(ctx, state, token, bytes, sizeof bytes);
        if (n <= 0 || token - at > headerReach)
            return -1;
        qint64 i = 0;
        for (; i < n; ++i) {
            if (comment)
                comment = bytes[i] != '\n' && bytes[i] != '\r';
            else if (bytes[i] == '%')
                comment = true;
            else if (!isSpace(bytes[i]))
                break;
        }
        token += i;
        if (i < n)
            break;
    }
    // Read from the byte before it: the middle of a longer number, or of a
    // word, is no header.
    const int64_t from = std::max<int64_t>(token - 1, 0);
    const qint64 n = readSource(ctx, state, from, bytes, sizeof bytes);
    qint64 i = token - from;
    if (i >= n || (i > 0 && !isDelimiter(bytes[i - 1])))
        return -1;
    const qint64 start = i;
    const auto number = [&](int most) {
        int64_t value = 0;
        const qint64 first = i;
        while (i < n && isDigit(bytes[i]) && i - first < most)
            value = value * 10 + (bytes[i++] - '0');
        return i > first && i < n && isSpace(bytes[i]) ? value : -1;
    };
    if (number(10) != num)
        return -1;
    while (i < n && isSpace(bytes[i]))
        ++i;
    const int64_t generation = number(5);
    if (generation < 0 || generation > 65535)
        return -1;
    while (i < n && isSpace(bytes[i]))
        ++i;
    if (i + 3 > n || std::memcmp(bytes + i, "obj", 3) != 0 || (i + 3 < n && !isDelimiter(bytes[i + 3])))
        return -1;
    *gen = int(generation);
    return from + start;
}

} // namespace davu::detail
