// Object headers found by scanning a file's bytes (PdfHeaderScan.h).
#include "PdfHeaderScan.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>

#include "PdfByteClasses.h"
#include "PdfSourceBytes.h"

namespace davu::detail {

namespace {

constexpr qint64 chunkSize = 1 << 20; // the file is searched a megabyte at a time
constexpr qint64 overlap = 64;        // more than a header or a /Size takes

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

} // namespace

PdfHeaderScan scanObjectHeaders(fz_context* ctx, const PdfDocumentState& state)
{
    PdfHeaderScan scan;
    const qint64 size = sourceSize(ctx, state);
    const qint64 plausible = std::min<qint64>(size / 8 + 1000, PDF_MAX_OBJECT_NUMBER - 1);
    forEachSourceChunk(
        ctx, state, SourceOrder::frontToBack, chunkSize, overlap, [&](qint64 offset, QByteArrayView bytes) {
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
                const auto [last, first] = scan.headers.try_emplace(int(num.second), header);
                if (!first) {
                    std::vector<PdfObjectHeader>& all = scan.heldAgain[int(num.second)];
                    if (all.empty())
                        all.push_back(last->second);
                    all.push_back(header);
                    last->second = header;
                }
                scan.highest = std::max(scan.highest, num.second);
            }
            for (qsizetype at = bytes.indexOf("/Size"); at >= 0 && at < chunkSize;
                 at = bytes.indexOf("/Size", at + 5)) {
                qsizetype i = at + 5;
                while (i < bytes.size() && isSpace(bytes[i]))
                    ++i;
                qsizetype end = i;
                while (end < bytes.size() && end - i < 10 && bytes[end] >= '0' && bytes[end] <= '9')
                    ++end;
                const qint64 count = end > i ? QByteArrayView(bytes.data() + i, end - i).toLongLong() : 0;
                if (count <= plausible + 1)
                    scan.highest = std::max(scan.highest, count - 1);
            }
            return true;
        });
    return scan;
}

} // namespace davu::detail
