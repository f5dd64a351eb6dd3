/*
 * Writes a finished PDF through MuPDF's output and accepts it only after reading it back. One
 * descriptor serves writing, checking and, on failure, emptying the file.
 */
#include "PdfBytesWrite.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "PdfWriteTarget.h"
#include "platform/core/Log.h"

namespace davu {

namespace {

PdfStatus refused(const QString& what, int error)
{
    return PdfStatus::failure(PdfError{.code = PdfErrorCode::WriteFailed,
                                       .message = what + QString::fromLocal8Bit(std::strerror(error)),
                                       .systemError = error});
}

// Whether the file open as `fd` holds `bytes` and nothing more.
PdfStatus holdsExactly(int fd, const QByteArray& bytes)
{
    // One byte larger than expected, up to 1 MiB: for 10 bytes it asks for 11, so a longer file
    // shows at once.
    QByteArray chunk(qsizetype(std::min<qint64>(bytes.size() + 1, 1 << 20)), Qt::Uninitialized);
    for (qint64 at = 0;;) {
        // Reads at an explicit offset, so the position left by writing does not matter.
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(QStringLiteral("cannot read the written file back: "), errno);
        if (n == 0 && at == bytes.size())
            return {};
        // The length is tested before comparing, which keeps memcmp within `bytes`; an early end
        // of file fails as well.
        if (n == 0 || at + n > bytes.size() || std::memcmp(chunk.constData(), bytes.constData() + at, size_t(n)) != 0)
            return detail::failure(PdfErrorCode::WriteFailed, QStringLiteral("the written file holds other bytes"));
        at += n;
    }
}

} // namespace

PdfStatus writePdfBytesToPrivateFile(const QByteArray& bytes, const QString& path)
{
    // Opened for reading too, because holdsExactly uses the same descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return refused(QStringLiteral("cannot write: "), errno);
    fz_context* ctx = mu::context();
    detail::WriteTarget target;
    target.fd = fd;
    const char* data = bytes.constData();
    const size_t size = size_t(bytes.size());
    const mu::Caught caught = detail::intoTarget(ctx, target, [ctx, data, size](fz_output* out) {
        return mu::guarded(ctx, [&] { fz_write_data(ctx, out, data, size); });
    });
    PdfStatus status =
        caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : holdsExactly(fd, bytes);
    // Failing to empty the file is only logged; the caller still gets the original error.
    if (!status.ok() && ::ftruncate(fd, 0) != 0)
        davuLog("[PDF]", "a failed write could not be emptied");
    ::close(fd);
    return status;
}

} // namespace davu
