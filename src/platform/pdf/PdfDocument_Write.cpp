// The one way a document reaches a file or memory (PdfDocument.h,
// "Every write goes one way"): which write it takes (the snapshot's way in
// PdfSnapshotWrite.h), where its bytes go (PdfWriteTarget.h), the check of
// what was written and the file it replaces.
#include "PdfDocument.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/PdfAppendedUpdate.h"
#include "damaged/PdfDamagedFile.h"
#include "base/PdfClearStreams.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfFileOutput.h"
#include "base/PdfFileSource.h"
#include "PdfObjectState.h"
#include "base/PdfObjectStreamPacking.h"
#include "PdfProtectionCopy.h"
#include "PdfWholeWrite.h"
#include "base/PdfStreamBytes.h"
#include "base/PdfWriteMending.h"
#include "PdfSnapshotWrite.h"
#include "PdfWriteTarget.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"
#include "platform/core/WriteFaults.h"

namespace davu {

namespace {

constexpr int maxPasswordBytes = 127; // MuPDF keeps no more and would truncate

using detail::appendUpdate;
using detail::caughtMessage;
using detail::ExpectedPages;
using detail::failure;
using detail::intoTarget;
using detail::packedProtection;
using detail::WriteForm;
using detail::writeRefused;
using detail::WriteTarget;

// Options of MuPDF's final write: collected, renumbered, compressed, with
// the asked-for encryption.
pdf_write_options finalOptions(const PdfDocumentState& state, const PdfWriteOptions& options, const QByteArray& user,
                               const QByteArray& owner)
{
    pdf_write_options final = pdf_default_write_options;
    // Collect and renumber, so every object gets generation 0. Not while the
    // document's own encryption is kept: MuPDF's renumbering then loses the
    // trailer's references and the keys' object numbers (content that no
    // longer decodes, /Encrypt pointing at a font); collecting without
    // renumbering is sound there and still drops what nothing uses.
    final.do_garbage = options.keepObjectNumbers                                        ? 0
                       : (options.encryption == PdfEncryption::Keep && state.encrypted) ? 1
                                                                                        : 2;
    // Streams written plain (appearances, new pages, images) go out compressed.
    final.do_compress = 1;
    final.do_compress_images = 1;
    final.do_compress_fonts = 1;
    if (options.encryption == PdfEncryption::Aes256) {
        final.do_encrypt = PDF_ENCRYPT_AES_256;
        final.permissions = -4; // every permission bit set
        std::memcpy(final.upwd_utf8, user.constData(), size_t(user.size()));
        std::memcpy(final.opwd_utf8, owner.constData(), size_t(owner.size()));
    } else if (options.encryption == PdfEncryption::None) {
        final.do_encrypt = PDF_ENCRYPT_NONE;
    }
    return final;
}

// A new document nobody holds a handle into, whose caller is done with it,
// may be renumbered as it is written: nothing can tell.
bool renumberable(const PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (!options.lastUse || d.hasSource() || d.encrypted || options.keepObjectNumbers
        || options.encryption == PdfEncryption::Aes256 || d.renderCache || d.placementGrafts)
        return false;
    const auto held = [](const auto& handles) {
        return std::any_of(handles.begin(), handles.end(), [](const auto& h) { return !h.second.expired(); });
    };
    return !held(d.pages) && !held(d.annotations);
}

// Readies a new document to be written in its final form in one pass:
// collected and renumbered in place, its stream lengths settled as they are
// in the copy read from a snapshot. What this refuses is left for the
// snapshot's way.
mu::Caught readyInPlace(fz_context* ctx, PdfDocumentState& d)
{
    // The written tree holds the pages the document counts; one that does
    // not (a tree damaged since it was made) takes the snapshot's way.
    const int counted = ExpectedPages{ctx, d.doc}.counted();
    if (const int leaves = detail::countPageLeaves(ctx, d.doc); leaves != counted || counted < 0)
        return caughtMessage(
            QStringLiteral("the written document would hold %1 pages, not as many as the document").arg(leaves));
    detail::settleStreams(ctx, d.doc);
    detail::keepHexStreamsWhole(ctx, d.doc);
    // Every kept object number is out of date once renumbered.
    detail::pagesChanged(d);
    d.pages.clear();
    d.annotations.clear();
    return {};
}

// The written file is laid out in object streams: as asked, or as the
// document's source was. An appended update follows the bytes it is
// appended to, and a copy that keeps the object numbers is for our raw
// layer, which reads no object streams.
bool packs(fz_context* ctx, PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (options.incremental || options.keepObjectNumbers || options.layout == PdfLayout::Classic)
        return false;
    return options.layout == PdfLayout::Compact || detail::keptObjectStreams(ctx, d);
}

// Whether a write of the document appends to its file where the file is
// damaged: what the user has is the file with their changes, kept as they
// are, its protection and layout the file's. A copy made for our raw layer
// (objects each on its own, numbers kept), a new protection or a smaller
// layout is a file made anew on purpose. So is one protected since it was
// opened: appended to, its file's plain bytes would stay readable in it.
bool appendsWhenDamaged(const PdfDocumentState& d, const PdfWriteOptions& options)
{
    return d.hasSource() && options.encryption == PdfEncryption::Keep && !d.protectedAfterOpening
           && !options.keepObjectNumbers && options.layout == PdfLayout::LikeSource;
}

// Whether a write of the document to `path` would leave the file there as
// it is: it is the damaged file the document was read from, untouched
// since (what another program appended is not the document's), and the
// document holds nothing to append to it. The caller holds the document lock.
bool leavesFileAlone(PdfDocumentState& d, const PdfWriteOptions& options, const QString& path)
{
    if (!d.file || !d.file->untouched() || !d.file->isFileAt(path) || !appendsWhenDamaged(d, options)
        || options.incremental)
        return false;
    fz_context* ctx = mu::context();
    int repaired = 0;
    mu::guarded(ctx, [&] { repaired = pdf_was_repaired(ctx, d.doc); });
    // Drawings still to be made are changes too; a file with no damage
    // never gets this far, so its save draws them once, as it writes.
    return (repaired || d.damageFound.value_or(false)) && detail::materialisePendingAppearances(d).ok()
           && detail::damagedFileUpdateIsEmpty(ctx, d);
}

// Writes the document in its final form into `target`, once. The caller
// holds the document lock. Which write it takes:
// - a new document its caller is done with, renumbered in place;
// - an appended update, when asked for, written after the document's bytes;
// - else the document written straight from itself, when it can be as it
//   stands (PdfWholeWrite.h): MuPDF's writer while the protection stays, or
//   our packing writer under any protection;
// - else (a changed protection for MuPDF's writer, damage, other
//   generations, numbers kept) a snapshot of the live document, opened
//   again as a private copy that is mended, collected and protected on its
//   way to the target.
PdfStatus writeOnce(PdfDocumentState& d, const PdfWriteOptions& options, const WriteTarget& target, bool* packed,
                    bool* appended, QList<int>* emptied, QList<int>* partial)
{
    const QByteArray user = options.userPassword.toUtf8();
    const QByteArray owner = options.ownerPassword.toUtf8();
    if ((options.encryption == PdfEncryption::None || d.protectedAfterOpening) && options.incremental)
        return failure(PdfErrorCode::InvalidArgument, QStringLiteral("an appended update cannot change encryption"));
    if (options.encryption == PdfEncryption::Aes256) {
        if (user.size() > maxPasswordBytes || owner.size() > maxPasswordBytes)
            return failure(PdfErrorCode::PasswordTooLong, QStringLiteral("passwords are limited to 127 bytes"));
        if (options.incremental)
            return failure(PdfErrorCode::InvalidArgument,
                           QStringLiteral("an appended update cannot change encryption"));
    }
    if (d.locked)
        return PdfStatus::failure(detail::PdfDocumentCall::lockedError());
    PdfStatus drawn = detail::materialisePendingAppearances(d);
    if (!drawn.ok())
        return drawn;

    // Objects not read yet come from the file: if something wrote into it
    // since (rather than renaming a new file over it), and it is not known
    // to start with the bytes the document read, they could be another
    // file's bytes, so nothing is written from it. An update another
    // program appended leaves them, once proven (proveFileUnchanged).
    if (d.file && !d.file->unchanged())
        return failure(PdfErrorCode::SourceChanged,
                       QStringLiteral("the file was written into after it was opened, and does not hold what "
                                      "the document read, or is not proven to"));
    // So do the streams a document copied from other files and reads from them.
    for (const auto& lent : d.borrowed ? d.borrowed->files : std::vector<std::shared_ptr<PdfFileSource>>()) {
        if (!lent->unchanged())
            return failure(PdfErrorCode::SourceChanged,
                           QStringLiteral("a file this document was made from was written into, and does not "
                                          "hold what the document read, or is not proven to"));
    }

    fz_context* ctx = mu::context();
    // A write that keeps the protection writes its dictionary as the file
    // holds it, whatever MuPDF read of it again since opening.
    if (d.encrypted && options.encryption == PdfEncryption::Keep)
        mu::guarded(ctx, [&] { detail::readEncryptionAsStored(ctx, d.doc); });
    // MuPDF refuses to append to a file it had to repair (the offsets it
    // would append after are not the file's own): such a document is
    // written whole instead, as is any whose append fails.
    int appendable = 0;
    if (options.incremental && !d.hasSource())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("a new document has no bytes to append to"));
    if (d.hasSource())
        mu::guarded(ctx, [&] { appendable = pdf_can_be_saved_incrementally(ctx, d.doc); });
    // A write of the whole tree reads its lost nodes first, as a lookup
    // meeting one does: one document, one file, whatever was looked at.
    if (d.hasSource() && !(appendable && options.incremental))
        detail::readLostTreeNodesBeforeWrite(ctx, d);

    WriteForm form;
    form.packed = packs(ctx, d, options);
    form.encryption = options.encryption;
    *packed = form.packed;
    if (form.packed && options.encryption == PdfEncryption::Aes256) {
        if (mu::Caught caught = mu::guarded(
                ctx,
                [&] { form.newProtection = detail::newProtectionDocument(ctx, user.constData(), owner.constData()); });
            caught.failed())
            return PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    }
    pdf_write_options final = finalOptions(d, options, user, owner);
    const auto finish = [&](const mu::Caught& caught) {
        std::memset(final.upwd_utf8, 0, sizeof final.upwd_utf8);
        std::memset(final.opwd_utf8, 0, sizeof final.opwd_utf8);
        mu::guarded(ctx, [&] { pdf_drop_document(ctx, form.newProtection); });
        form.newProtection = nullptr;
        return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed)) : PdfStatus();
    };
    const auto settled = [](const mu::Caught& caught) { return !caught.failed() || caught.code == FZ_ERROR_MEMORY; };

    if (!form.packed && renumberable(d, options)) {
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
            if (mu::Caught ready = readyInPlace(ctx, d); ready.failed())
                return ready;
            return mu::guarded(ctx, [&] { detail::writeKeepingClearStreams(ctx, d.doc, out, &final); });
        });
        if (settled(caught))
            return finish(caught);
    }
    if (appendable && options.incremental) {
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) { return appendUpdate(ctx, d, out); });
        if (settled(caught))
            return finish(caught);
        davuLog("[PDF]", "the update could not be appended (%s): written whole", caught.message);
    }
    // A damaged file is appended to: written anew from MuPDF's repaired
    // reading it would lose, move or swap what other readers read in it.
    const auto appendToDamage = [&]() -> std::optional<PdfStatus> {
        if (!appendsWhenDamaged(d, options))
            return std::nullopt;
        const mu::Caught caught =
            intoTarget(ctx, target, [&](fz_output* out) { return detail::appendToDamagedFile(ctx, d, out); });
        if (settled(caught)) {
            *appended = !caught.failed();
            return finish(caught);
        }
        davuLog("[PDF]", "the update could not be appended to the damaged file (%s)", caught.message);
        return std::nullopt;
    };
    int repaired = 0;
    if (d.hasSource())
        mu::guarded(ctx, [&] { repaired = pdf_was_repaired(ctx, d.doc); });
    // Damage found on opening (page tree nodes read leniently) counts too.
    if (repaired || (d.hasSource() && d.damageFound.value_or(false))) {
        if (std::optional<PdfStatus> done = appendToDamage())
            return *done;
    }
    const bool standing = (appendable || !d.hasSource()) && !options.incremental && !options.keepObjectNumbers
                          && (form.packed || options.encryption == PdfEncryption::Keep);
    if (standing) {
        const detail::PackedProtection protection = packedProtection(ctx, d.doc, form);
        std::optional<mu::Caught> wrote;
        bool damaged = false;
        const mu::Caught caught = intoTarget(ctx, target, [&](fz_output* out) {
            // A new document's file comes out as the snapshot's renumbering
            // write makes it, every number used; a file's keeps the numbers
            // it had, free ones between them included.
            wrote = detail::writeAsItStands(
                ctx, d.doc, &final, out, form.packed ? &protection : nullptr,
                d.hasSource() ? detail::StandingNumbers::unusedBetween : detail::StandingNumbers::noneUnused, &damaged);
            return wrote ? *wrote : mu::Caught();
        });
        if (wrote && settled(caught))
            return finish(caught);
        // Damage it cannot be written with, or a write that failed on it
        // (a stream whose bytes cannot be read): appended to where it can
        // be, else the snapshot's way below mends a copy.
        davuLog("[PDF]", "not written as it stands (%s)",
                wrote ? caught.message : "damage or numbers it cannot be written with");
        if (damaged)
            d.damageFound = true;
        if (damaged || (wrote && caught.failed())) {
            if (std::optional<PdfStatus> done = appendToDamage())
                return *done;
        }
    }

    return detail::writeFromSnapshot(ctx, d, target, form, final, appendable, emptied, partial, finish);
}

// The pages of `written`, an update appended to `document`'s file, that
// cannot be read, asked of the pages the update changed alone where every
// other page reads as in the document (detail::updateReadsAsTheDocument):
// a large file's check then reads a few pages, not the whole tree. Nothing
// where that does not hold, nor where reading them made MuPDF rebuild the
// written file's table: every page is read then.
std::optional<QList<int>> unreadableChangedPages(const PdfDocument& document, const PdfDocument& written)
{
    const std::shared_ptr<PdfDocumentState>& mine = PdfObjectAccess::doc(document);
    const std::shared_ptr<PdfDocumentState>& theirs = PdfObjectAccess::doc(written);
    std::vector<int> changed;
    {
        const detail::PdfDocumentCall call({mine, theirs});
        if (!call || !detail::updateReadsAsTheDocument(mu::context(), *mine, *theirs, &changed))
            return std::nullopt;
    }
    QList<int> unreadable;
    for (const int page : changed) {
        if (!written.isReadablePage(page) && !unreadable.contains(page))
            unreadable.append(page);
    }
    const detail::PdfDocumentCall call(theirs);
    if (!call || theirs->doc->repair_attempted || theirs->treeReadLeniently)
        return std::nullopt;
    std::sort(unreadable.begin(), unreadable.end());
    return unreadable;
}

PdfStatus lostPagesFailure(const QList<int>& pages)
{
    QStringList numbers;
    for (int page : pages)
        numbers.append(QString::number(page + 1));
    PdfError error = pdfError(PdfErrorCode::PagesUnreadable,
                              QStringLiteral("nothing can be read of page(s) %1: they would be written empty")
                                  .arg(numbers.join(QStringLiteral(", "))));
    error.pages = pages;
    return PdfStatus::failure(error);
}

// Writes the document once (writeOnce), and tells which pages it wrote
// empty: pages nothing could be read of. Where the caller refuses them, the
// write fails.
PdfStatus writeDocument(PdfDocumentState& d, const PdfWriteOptions& options, const WriteTarget& target,
                        PdfWritten* made)
{
    const bool refused = options.lostPages == PdfLostPages::refused;
    QList<int> emptied;
    QList<int> blanked;
    if (PdfStatus written =
            writeOnce(d, options, target, &made->packed, &made->appended, &blanked, &made->partialPages);
        !written.ok())
        return written;
    emptied.append(blanked);
    std::sort(emptied.begin(), emptied.end());
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    made->emptiedPages = emptied;
    if (refused && !emptied.isEmpty())
        return lostPagesFailure(emptied);
    return {};
}

// The written file, opened once, holds what it must: every page the
// document showed (or `expected`), each readable; the document's protection
// when it was kept, opening as the document does; and what the caller checks.
PdfStatus checkWritten(PdfResult<PdfDocument> opened, const PdfDocument& document, const PdfWriteOptions& options,
                       int expected, const PdfWritten& made)
{
    if (!opened.ok())
        return failure(PdfErrorCode::WriteFailed,
                       QStringLiteral("the written file does not open: ") + opened.error().message);
    PdfDocument written = opened.value();
    const bool kept = options.encryption == PdfEncryption::Keep && document.isEncrypted();
    if (written.isLocked()) {
        const bool unlocked = options.encryption == PdfEncryption::Aes256
                                  ? written.unlock(options.userPassword) || written.unlock(options.ownerPassword)
                                  : written.unlockLike(document);
        if (!unlocked)
            return failure(PdfErrorCode::WriteFailed,
                           QStringLiteral("the written file would not open as the document does"));
    }
    // A protected document written with its protection kept must open as it
    // does, with the same keys: a write that came out under others (a
    // damaged file can lead MuPDF there) fails rather than lock the user out.
    if (kept && !written.hasProtectionOf(document))
        return failure(PdfErrorCode::WriteFailed,
                       QStringLiteral("the written file would not open as the document does"));
    // The caller's check first: it may say in its own words what is missing.
    if (options.check) {
        if (PdfStatus checked = options.check(written); !checked.ok())
            return checked;
    }
    // Reading a damaged page can make MuPDF rebuild the file's tables, and
    // count again: the count is read before and after the pages.
    const int counted = written.pageCount();
    const std::optional<QList<int>> changed =
        made.appended && !made.leftAlone ? unreadableChangedPages(document, written) : std::nullopt;
    QList<int> unreadable = changed ? *changed : written.unreadablePages();
    // Appended to a damaged file, a page the document could not read stays
    // as the file holds it, for the readers that can. The document's pages
    // are read again only where the written file lacks one.
    if (made.appended && changed) {
        unreadable.removeIf([&](int page) { return !document.isReadablePage(page); });
    } else if (made.appended && !unreadable.isEmpty()) {
        const QList<int> before = document.unreadablePages();
        unreadable.removeIf([&](int page) { return before.contains(page); });
    }
    if (counted != expected || written.pageCount() != expected || !unreadable.isEmpty())
        return failure(PdfErrorCode::WriteFailed, QStringLiteral("the written file holds %1 readable pages, not %2")
                                                      .arg(std::max(counted - int(unreadable.size()), 0))
                                                      .arg(expected));
    return {};
}

int pagesToHold(PdfDocumentState& d, const PdfWriteOptions& options)
{
    if (options.expectedPages >= 0)
        return options.expectedPages;
    fz_context* ctx = mu::context();
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d.doc); });
    return count;
}

// The digest of what is in the file open as `fd`, read from its start.
QString digestOf(int fd)
{
    HashStream sha;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        sha.add(chunk.constData(), size_t(n));
        offset += n;
    }
    return sha.finishHex();
}

// The digest the output took while writing, when it saw the whole file
// front to back; else the file read again.
QString writtenDigest(PdfOutputDigest& digest, int fd)
{
    struct stat st {};
    if (digest.sha && !digest.broken && ::fstat(fd, &st) == 0 && qint64(st.st_size) == digest.hashed)
        return digest.sha->finishHex();
    return digestOf(fd);
}

// Where a document's snapshot goes: for a protected one, whose snapshot may
// hold plain bytes it took a protection over, a private folder in memory
// (`memory`, made when first asked for), so none of it reaches a disk even
// when the process is killed part-way; for any other, `folder`.
std::function<QString()> snapshotFolderFor(bool encrypted, const QString& folder,
                                           std::unique_ptr<QTemporaryDir>& memory)
{
    return [encrypted, folder, &memory]() -> QString {
        if (!encrypted)
            return folder;
        if (!memory)
            memory = Paths::makeMemoryFolder(QStringLiteral("pdf-write"));
        return memory && memory->isValid() ? memory->path() : QString();
    };
}

} // namespace

PdfResult<QByteArray> PdfDocument::writeToData(const PdfWriteOptions& options, PdfWritten* written) const
{
    using R = PdfResult<QByteArray>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<QByteArray>();
    QByteArray bytes;
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<QTemporaryDir> memory;
    WriteTarget target;
    target.memory = &bytes;
    if (d->encrypted) {
        target.snapshotFolder = snapshotFolderFor(true, {}, memory);
    } else {
        target.snapshotFolder = [&scratch]() -> QString {
            if (!scratch)
                scratch = Paths::makeTemporaryFolder(QStringLiteral("pdf-write"));
            return scratch && scratch->isValid() ? scratch->path() : QString();
        };
    }
    const int expected = pagesToHold(*d, options);
    PdfWritten made;
    if (PdfStatus status = writeDocument(*d, options, target, &made); !status.ok())
        return R::failure(status.error());
    if (PdfStatus checked = checkWritten(openData(bytes), *this, options, expected, made); !checked.ok())
        return R::failure(checked.error());
    if (written)
        *written = made;
    return bytes;
}

PdfResult<PdfWritten> PdfDocument::writeToPrivateFile(const QString& path, const PdfWriteOptions& options) const
{
    using R = PdfResult<PdfWritten>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfWritten>();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return R::failure(pdfError(PdfErrorCode::WriteFailed, QString::fromLocal8Bit(std::strerror(errno))));
    std::unique_ptr<QTemporaryDir> memory;
    PdfOutputDigest digest;
    WriteTarget target;
    target.fd = fd;
    target.digest = options.digest ? &digest : nullptr;
    target.snapshotFolder = snapshotFolderFor(d->encrypted, QFileInfo(path).absolutePath(), memory);
    const int expected = pagesToHold(*d, options);
    PdfWritten result;
    PdfStatus status = writeDocument(*d, options, target, &result);
    if (status.ok())
        status = checkWritten(openHeldFile(fd), *this, options, expected, result);
    if (status.ok() && options.digest)
        result.sha256 = writtenDigest(digest, fd);
    if (!status.ok() && ::ftruncate(fd, 0) != 0)
        davuLog("[PDF]", "a failed write could not be emptied");
    ::close(fd);
    return status.ok() ? R(result) : R::failure(status.error());
}

PdfResult<PdfWritten> PdfDocument::writeToFile(const QString& path, const PdfWriteOptions& options) const
{
    using R = PdfResult<PdfWritten>;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfWritten>();
    // Written in the target's folder into a file of its own (without a name
    // where the file system allows), then published over the target. What
    // killed saves left goes first.
    SaveLeftovers::removeRecorded();
    // A damaged file with nothing to append keeps its bytes and its times.
    if (leavesFileAlone(*d, options, path)) {
        PdfWritten result;
        result.appended = true;
        result.leftAlone = true;
        if (PdfStatus checked = checkWritten(openFile(path), *this, options, pagesToHold(*d, options), result);
            !checked.ok())
            return R::failure(checked.error());
        if (options.digest) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            result.sha256 = fd >= 0 ? digestOf(fd) : QString();
            if (fd >= 0)
                ::close(fd);
        }
        return result;
    }
    const QString folder = Paths::replacementFolder(path);
    FileError error;
    const std::unique_ptr<SaveScratchFile> file =
        SaveScratchFile::create(folder, QFileInfo(path).fileName(), SaveScratchFile::Kind::replacement, &error);
    if (!file)
        return R::failure(writeRefused(error));
    std::unique_ptr<QTemporaryDir> memory;
    PdfOutputDigest digest;
    WriteTarget target;
    target.fd = file->handle();
    target.digest = options.digest ? &digest : nullptr;
    target.snapshotFolder = snapshotFolderFor(d->encrypted, folder, memory);
    target.stop = options.stop ? &options.stop : nullptr;
    const int expected = pagesToHold(*d, options);
    PdfWritten result;
    if (PdfStatus written = writeDocument(*d, options, target, &result); !written.ok())
        return R::failure(options.stop && options.stop()
                              ? pdfError(PdfErrorCode::Aborted, QStringLiteral("stopped while the file was written"))
                              : written.error());
    WriteFaults::rewrite(file->handle());
    if (PdfStatus checked = checkWritten(openHeldFile(file->handle()), *this, options, expected, result); !checked.ok())
        return R::failure(checked.error());
    if (options.digest)
        result.sha256 = writtenDigest(digest, file->handle());
    if (const Status<FileError> published = file->publish(path, options.mayPublish); !published)
        return R::failure(published.error().systemError == ECANCELED
                              ? pdfError(PdfErrorCode::Aborted, published.error().description)
                              : writeRefused(published.error()));
    return result;
}

bool PdfDocument::isDamaged() const
{
    const detail::PdfDocumentCall call(d);
    if (!call || !d->hasSource())
        return false;
    fz_context* ctx = mu::context();
    int repaired = 0;
    mu::guarded(ctx, [&] { repaired = pdf_was_repaired(ctx, d->doc); });
    if (!repaired && !d->damageFound)
        d->damageFound = detail::damagedAsItStands(ctx, d->doc);
    return repaired || *d->damageFound;
}

bool PdfDocument::storesStreamsByTheirLength() const
{
    const detail::PdfDocumentCall call(d);
    if (!call || !d->hasSource())
        return true;
    return detail::everyStreamEndsAtItsLength(mu::context(), d->doc);
}

void PdfDocument::takeLayoutOf(const PdfDocument& source)
{
    const detail::PdfDocumentCall call({d, source.d});
    if (!call || d == source.d)
        return;
    d->objectStreams = d->objectStreams || detail::keptObjectStreams(mu::context(), *source.d);
}

} // namespace davu
