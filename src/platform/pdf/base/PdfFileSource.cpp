#include "PdfFileSource.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/HashStream.h"

namespace davu {

namespace {

qint64 nanoseconds(const struct timespec& at)
{
    return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
}

PdfFileSource::Stamp stampOf(const struct stat& st)
{
    return {qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim), st.st_nlink > 0};
}

// Up to `length` bytes at `offset`: fewer at the end, -1 on a read error.
qint64 readFully(int fd, qint64 offset, char* into, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, into + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// One stream's position is MuPDF's own (stm->pos: the file offset just past
// the buffered bytes); the files are read with pread, so streams never move
// each other. The buffer is large and survives seeks that land inside it:
// MuPDF seeks before nearly every read (each object, each stream chunk), and
// most of those seeks go to bytes it has just been given.
struct StreamState {
    std::shared_ptr<const PdfFileChain> chain;
    unsigned char buffer[64 * 1024];
};

int nextBytes(fz_context* ctx, fz_stream* stm, size_t)
{
    auto* state = static_cast<StreamState*>(stm->state);
    char* into = reinterpret_cast<char*>(state->buffer);
    const std::vector<std::shared_ptr<PdfFileSource>>& files = state->chain->files;
    qint64 n = 0;
    qint64 start = 0;
    bool cutShort = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const bool last = i + 1 == files.size();
        const qint64 size = files[i]->size();
        if (!last && stm->pos >= start + size) {
            start += size;
            continue;
        }
        // Never across a seam, nor past the end of a file that does not
        // grow here: what another program appended is not this file's.
        const qint64 held = std::clamp<qint64>(start + size - stm->pos, 0, sizeof state->buffer);
        const qint64 room = last && state->chain->lastGrows ? qint64(sizeof state->buffer) : held;
        n = files[i]->readAt(stm->pos - start, into, room);
        // Fewer bytes than the file held here when opened: another program
        // cut it short since.
        cutShort = n >= 0 && n < held;
        break;
    }
    // MuPDF takes any other error of a stream for the end of the file, and
    // an object that ends early for damage, which it repairs by rebuilding
    // the document's table from what the file holds now: a file cut short
    // would leave the document without the pages it showed. "Try later" it
    // passes up untouched, neither repairing nor keeping the failure, so the
    // read fails as an error and succeeds once the bytes are back.
    if (n < 0)
        fz_throw(ctx, FZ_ERROR_TRYLATER, "read error: %s", strerror(errno));
    if (cutShort)
        fz_throw(ctx, FZ_ERROR_TRYLATER, "the file no longer holds the bytes it held when opened");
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
        const PdfFileChain& chain = *state->chain;
        target += chain.end();
        if (chain.lastGrows && !chain.files.empty())
            target += std::max<qint64>(chain.files.back()->currentSize(), 0) - chain.files.back()->size();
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

qint64 PdfFileChain::end() const
{
    qint64 total = 0;
    for (const auto& file : files)
        total += file->size();
    return total;
}

std::shared_ptr<PdfFileSource> PdfFileSource::open(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    return adoptOwn(::open(name.constData(), O_RDONLY | O_CLOEXEC), error);
}

std::shared_ptr<PdfFileSource> PdfFileSource::adopt(int fd, QString* error)
{
    return adoptOwn(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1, error);
}

std::shared_ptr<PdfFileSource> PdfFileSource::adoptOwn(int fd, QString* error)
{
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
    source->m_opened = stampOf(st);
    return source;
}

PdfFileSource::~PdfFileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 PdfFileSource::readAt(qint64 offset, char* into, qint64 length) const
{
    const qint64 done = readFully(m_fd, offset, into, length);
    if (done > 0)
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
    std::shared_ptr<PdfFileChain> chain;
    try {
        chain = std::make_shared<PdfFileChain>(PdfFileChain{{head}, tail != nullptr});
        if (tail)
            chain->files.push_back(tail);
    } catch (const std::bad_alloc&) {
        chain.reset();
    }
    if (!chain)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    return openChainStream(ctx, chain);
}

fz_stream* PdfFileSource::openChainStream(fz_context* ctx, const std::shared_ptr<const PdfFileChain>& chain)
{
    auto* state = new (std::nothrow) StreamState{chain, {}};
    if (!state)
        fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    // On failure MuPDF drops the state itself.
    fz_stream* stm = fz_new_stream(ctx, state, nextBytes, dropState);
    stm->seek = seekBytes;
    return stm;
}

bool PdfFileSource::Stamp::stillIn(const Stamp& now) const
{
    return now.size == size && now.modifiedNs == modifiedNs && (now.changedNs == changedNs || !now.named);
}

std::optional<PdfFileSource::Stamp> PdfFileSource::stampNow() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

bool PdfFileSource::standsIn(const Stamp& now) const
{
    if (m_opened.stillIn(now))
        return true;
    const std::lock_guard<std::mutex> lock(m_proofLock);
    return m_proven.stillIn(now);
}

bool PdfFileSource::untouched() const
{
    // Its names may have changed since (renamed, linked), where a proof
    // found its bytes as they were, at the size it had.
    const std::optional<Stamp> now = stampNow();
    return now && now->size == m_size && standsIn(*now);
}

bool PdfFileSource::unchanged() const
{
    const std::optional<Stamp> now = stampNow();
    return now && standsIn(*now);
}

std::optional<QByteArray> PdfFileSource::digestOfStart(const std::function<void(const char*, qint64)>& sink,
                                                       Stamp* stamp) const
{
    const std::optional<Stamp> before = stampNow();
    if (!before || before->size < m_size)
        return std::nullopt;
    HashStream digest;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 offset = 0; offset < m_size;) {
        const qint64 n = readFully(m_fd, offset, chunk.data(), std::min<qint64>(chunk.size(), m_size - offset));
        if (n <= 0)
            return std::nullopt;
        digest.add(chunk.constData(), size_t(n));
        if (sink)
            sink(chunk.constData(), n);
        offset += n;
    }
    // Written into while it was read: the bytes may be of two versions. (A
    // new name meanwhile changes the inode's time alone.)
    const std::optional<Stamp> after = stampNow();
    if (!after || after->size != before->size || after->modifiedNs != before->modifiedNs)
        return std::nullopt;
    *stamp = *after;
    return digest.finish();
}

std::optional<QByteArray> PdfFileSource::readAsOpened(const std::function<void(const char*, qint64)>& sink)
{
    Stamp stamp;
    std::optional<QByteArray> digest = digestOfStart(sink, &stamp);
    // Only bytes read as they were when the file was opened are its own.
    // Its names may have changed since (renamed, moved to the trash, linked),
    // which leaves its bytes alone: size and time decide here.
    if (!digest || stamp.size != m_opened.size || stamp.modifiedNs != m_opened.modifiedNs)
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(m_proofLock);
    m_openedDigest = *digest;
    return digest;
}

bool PdfFileSource::proveUnchanged()
{
    if (unchanged())
        return true;
    QByteArray opened;
    {
        const std::lock_guard<std::mutex> lock(m_proofLock);
        opened = m_openedDigest;
    }
    if (opened.isEmpty())
        return false;
    Stamp stamp;
    const std::optional<QByteArray> now = digestOfStart({}, &stamp);
    if (!now || *now != opened)
        return false;
    const std::lock_guard<std::mutex> lock(m_proofLock);
    m_proven = stamp;
    return true;
}

bool PdfFileSource::isFileAt(const QString& path) const
{
    struct stat own {};
    struct stat there {};
    return ::fstat(m_fd, &own) == 0 && ::stat(QFile::encodeName(path).constData(), &there) == 0
           && own.st_dev == there.st_dev && own.st_ino == there.st_ino;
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
