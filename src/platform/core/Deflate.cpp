#include "Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace davu {

namespace {

// zlib counts in 32-bit units; larger buffers are fed in slices.
constexpr qsizetype maxSlice = std::numeric_limits<uInt>::max();

// A valid two-byte zlib header with no preset dictionary (never used by
// the writers we read).
bool hasZlibHeader(const QByteArray& input)
{
    if (input.size() < 2)
        return false;
    const auto cmf = uchar(input[0]);
    const auto flg = uchar(input[1]);
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && !(flg & 0x20);
}

// How an inflate into a buffer ended.
enum class InflateEnd { streamEnd, corrupt, truncated, full, failed };

// Before the output: nothing, as the format says, or a window of zeros
// (a distance too far back reads them instead of ending the stream).
enum class Window { none, zeros };

// Inflates raw deflate data into `out`, never past `limit` bytes; memory
// grows with the output only.
InflateEnd inflateInto(const QByteArray& input, qsizetype limit, Window window, QByteArray& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK)
        return InflateEnd::failed;
    if (window == Window::zeros) {
        const QByteArray zeros(32768, '\0');
        inflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    }
    qsizetype inPos = 0;
    InflateEnd end = InflateEnd::truncated;
    for (;;) {
        if (zs.avail_in == 0 && inPos < input.size()) {
            const qsizetype inSlice = std::min(maxSlice, input.size() - inPos);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData() + inPos));
            zs.avail_in = uInt(inSlice);
            inPos += inSlice;
        }
        if (out.size() >= limit) {
            end = InflateEnd::full;
            break;
        }
        // Grow with the output actually produced, never past the limit.
        const qsizetype grow = std::min({std::max<qsizetype>(out.size(), 65536), limit - out.size(), maxSlice});
        const qsizetype before = out.size();
        out.resize(before + grow);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = uInt(grow);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(before + grow - qsizetype(zs.avail_out));
        if (rc == Z_STREAM_END) {
            end = InflateEnd::streamEnd;
            break;
        }
        if (rc == Z_MEM_ERROR || (rc != Z_OK && rc != Z_BUF_ERROR)) {
            end = rc == Z_MEM_ERROR ? InflateEnd::failed : InflateEnd::corrupt;
            break;
        }
        // inflate stops early only when it runs out of input.
        if (zs.avail_out != 0 && zs.avail_in == 0 && inPos >= input.size())
            break;
    }
    inflateEnd(&zs);
    return end;
}

} // namespace

Result<QByteArray, DeflateError> Deflate::deflateRaw(const QByteArray& input, int level)
{
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Result<QByteArray, DeflateError>::failure(DeflateError::Failed);

    QByteArray out;
    qsizetype inPos = 0;
    int rc = Z_OK;
    do {
        const qsizetype inSlice = std::min(maxSlice, input.size() - inPos);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData() + inPos));
        zs.avail_in = uInt(inSlice);
        const int flush = inPos + inSlice == input.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype room = qsizetype(std::min<uLong>(deflateBound(&zs, zs.avail_in) + 64, uLong(maxSlice)));
            const qsizetype before = out.size();
            out.resize(before + room);
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            zs.avail_out = uInt(room);
            rc = deflate(&zs, flush);
            out.resize(before + room - qsizetype(zs.avail_out));
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                return Result<QByteArray, DeflateError>::failure(DeflateError::Failed);
            }
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        inPos += inSlice;
    } while (inPos < input.size());
    deflateEnd(&zs);
    return out;
}

Result<QByteArray, DeflateError> Deflate::inflateRaw(const QByteArray& input, qsizetype outputCap)
{
    using R = Result<QByteArray, DeflateError>;
    outputCap = std::max<qsizetype>(outputCap, 0);
    QByteArray out;
    // Room for one byte past the cap tells "exactly the cap" from "more".
    switch (inflateInto(input, outputCap + 1, Window::none, out)) {
    case InflateEnd::streamEnd:
        if (out.size() > outputCap)
            return R::failure(DeflateError::OutputTooLarge);
        return out;
    case InflateEnd::full:
        return R::failure(DeflateError::OutputTooLarge);
    case InflateEnd::corrupt:
        return R::failure(DeflateError::CorruptData);
    case InflateEnd::truncated:
        return R::failure(DeflateError::TruncatedData);
    case InflateEnd::failed:
        break;
    }
    return R::failure(DeflateError::Failed);
}

Result<QByteArray, DeflateError> Deflate::inflateZlib(const QByteArray& input, qsizetype outputCap)
{
    if (input.size() < 2)
        return Result<QByteArray, DeflateError>::failure(DeflateError::TruncatedData);
    if (!hasZlibHeader(input))
        return Result<QByteArray, DeflateError>::failure(DeflateError::CorruptData);
    // The Adler-32 trailer is not checked: many PDF writers get it wrong or drop it.
    return inflateRaw(input.mid(2), outputCap);
}

QByteArray Deflate::inflateZlibUntilError(const QByteArray& input, qsizetype outputCap)
{
    QByteArray out;
    if (hasZlibHeader(input))
        inflateInto(input.mid(2), std::max<qsizetype>(outputCap, 0), Window::none, out);
    return out;
}

QByteArray Deflate::inflateDamaged(const QByteArray& input, qsizetype outputCap)
{
    const bool header = hasZlibHeader(input);
    QByteArray out;
    // What came out before an error or the end of the input stays.
    inflateInto(header ? input.mid(2) : input, std::max<qsizetype>(outputCap, 0), Window::zeros, out);
    return out;
}

quint32 Deflate::adler32(const QByteArray& bytes)
{
    uLong sum = ::adler32(0L, Z_NULL, 0);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype slice = std::min(maxSlice, bytes.size() - pos);
        sum = ::adler32(sum, reinterpret_cast<const Bytef*>(bytes.constData() + pos), uInt(slice));
        pos += slice;
    }
    return quint32(sum);
}

} // namespace davu
