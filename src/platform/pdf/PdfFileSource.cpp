#include "PdfFileSource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {

namespace {

qint64 modifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// One stream's position is MuPDF's own (stm->pos: the file offset just past
// the buffered bytes); the file is read with pread, so streams never move
// each other. The buffer is large and survives seeks that land inside it:
// MuPDF seeks before nearly every read (each object, each stream chunk), and
// most of those seeks go to bytes it has just been given.
struct StreamState {
    std::shared_ptr<PdfFileSource> source;
    // Bytes read after the source's own (its size when opened), if any.
    std::shared_ptr<PdfFileSource> tail;
    unsigned char buffer[64 * 1024];
};

int nextBytes(fz_context* ctx, fz_stream* stm, size_t)
{
    auto* state = static_cast<StreamState*>(stm->state);
    char* into = reinterpret_cast<char*>(state->buffer);
    const qint64 headSize = state->source->size();
    qint64 n = 0;
    if (!state->tail)
        n = state->source->readAt(stm->pos, into, qint64(sizeof state->buffer));
    else if (stm->pos < headSize) // never across the seam: the head's file may have grown
        n = state->source->readAt(stm->pos, into, std::min<qint64>(sizeof state->buffer, headSize - stm->pos));
    else
        n = state->tail->readAt(stm->pos - headSize, into, qint64(sizeof state->buffer));
    if (n < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", strerror(errno));
    stm->rp = state->buffer;
    stm->wp = state->buffer + n;
    stm->pos += n;
    if (n == 0)
        return EOF;
    return *stm->rp++;
}

void seekBytes(fz_context* ctx, fz_stream* stm, int64_t offset, int whence)
{
    auto* state = static_cast<StreamState*>(stm->state);
    // fz_seek turns SEEK_CUR into SEEK_SET before it calls here.
    int64_t target = offset;
    if (whence == SEEK_END) {
        target += state->source->size();
        if (state->tail)
            target += std::max<qint64>(state->tail->currentSize(), 0);
    }
    if (target < 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start of the file");
    // stm->pos is the offset just past the buffered bytes.
    const int64_t bufferStart = stm->pos - (stm->wp - state->buffer);
    if (stm->wp > state->buffer && target >= bufferStart && target <= stm->pos) {
        stm->rp = state->buffer + (target - bufferStart);
        return;
    }
    stm->pos = target;
    stm->rp = stm->wp = state->buffer;
}

void dropState(fz_context*, void* state)
{
    delete static_cast<StreamState*>(state);
}

} // namespace

std::shared_ptr<PdfFileSource> PdfFileSource::open(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error)
            *error = fd >= 0 && !S_ISREG(st.st_mode) ? QStringLiteral("not a regular file")
                                                     : QString::fromLocal8Bit(strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    std::shared_ptr<PdfFileSource> source(new PdfFileSource);
    source->m_fd = fd;
    source->m_size = qint64(st.st_size);
    source->m_modifiedNs = modifiedNs(st);
    return source;
}

PdfFileSource::~PdfFileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 PdfFileSource::readAt(qint64 offset, char* into, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, into + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    m_bytesRead.fetch_add(done, std::memory_order_relaxed);
    return done;
}

fz_stream* PdfFileSource::openStream(fz_context* ctx, const std::shared_ptr<PdfFileSource>& source)
{
    return openJoinedStream(ctx, source, nullptr);
}

qint64 PdfFileSource::currentSize() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

fz_stream* PdfFileSource::openJoinedStream(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                                           const std::shared_ptr<PdfFileSource>& tail)
{
    auto* state = new (std::nothrow) StreamState{head, tail, {}};
    if (!state)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    // On failure MuPDF drops the state itself.
    fz_stream* stm = fz_new_stream(ctx, state, nextBytes, dropState);
    stm->seek = seekBytes;
    return stm;
}

bool PdfFileSource::unchanged() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 && qint64(st.st_size) == m_size && modifiedNs(st) == m_modifiedNs;
}

bool PdfFileSource::copyTo(QIODevice& out) const
{
    // Into a file the kernel copies, without the bytes passing through us.
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (file && file->handle() >= 0 && file->flush() && file->pos() == 0) {
        off_t from = 0;
        qint64 copied = 0;
        while (copied < m_size) {
            const ssize_t n = ::copy_file_range(m_fd, &from, file->handle(), nullptr, size_t(m_size - copied), 0);
            if (n <= 0)
                break;
            copied += n;
        }
        if (copied == m_size) {
            m_bytesRead.fetch_add(copied, std::memory_order_relaxed);
            return file->seek(copied);
        }
        // Not supported here (or it stopped early): the rest by reading.
        if (!file->seek(copied))
            return false;
        return copyFrom(copied, out);
    }
    return copyFrom(0, out);
}

bool PdfFileSource::copyFrom(qint64 start, QIODevice& out) const
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 offset = start; offset < m_size;) {
        const qint64 n = readAt(offset, chunk.data(), std::min<qint64>(chunk.size(), m_size - offset));
        if (n <= 0 || out.write(chunk.constData(), n) != n)
            return false;
        offset += n;
    }
    return true;
}

} // namespace davu
