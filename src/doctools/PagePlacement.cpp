#include "doctools/PagePlacement.h"

#include "doctools/ToolRun.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace davu {

int normalizedRotation(int degrees)
{
    const int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

QSizeF rotatedMediaSize(const PdfPage& page)
{
    const QSizeF size = page.mediaBox().size();
    const int r = normalizedRotation(page.rotation());
    return (r == 90 || r == 270) ? size.transposed() : size;
}

bool isUsableSize(const QSizeF& size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

QSizeF displayedSize(const PdfPage& page)
{
    return page.isNull() ? QSizeF() : page.displaySize(PdfBox::Crop);
}

namespace {

// Outputs of this many pages or bytes or more are put on the disk as they are staged.
constexpr int pagesWrittenThroughFile = 64;
constexpr qint64 bytesSyncedAlone = 16 << 20;

// The check of a written output, opened from its bytes or its file.
ToolStatus checkReopened(PdfResult<PdfDocument> reopened, int expectedPages, const PdfDocument* writtenFrom)
{
    if (reopened.ok() && reopened.value().isLocked() && writtenFrom)
        reopened.value().unlockLike(*writtenFrom);
    if (!reopened.ok() || reopened.value().isLocked())
        return toolFailure(ToolEngineError::message(Strings::format(Strings::toolsErrPagesLost(), 0, expectedPages)));
    return checkWrittenDocument(reopened.value(), expectedPages);
}

} // namespace

ToolStatus checkWrittenDocument(const PdfDocument& written, int expectedPages, const QList<int>& carried)
{
    const auto lost = [expectedPages](int held) {
        return toolFailure(
            ToolEngineError::message(Strings::format(Strings::toolsErrPagesLost(), held, expectedPages)));
    };
    // Reading a damaged page can make MuPDF rebuild the file's tables, and
    // count again: the count is read before and after the pages.
    const int counted = written.pageCount();
    QList<int> unreadablePages = written.unreadablePages();
    unreadablePages.removeIf([&carried](int page) { return carried.contains(page); });
    const int unreadable = int(unreadablePages.size());
    const int held = std::min(counted, written.pageCount()) - unreadable;
    if (held != expectedPages || written.pageCount() != expectedPages || expectedPages < 1)
        return lost(std::max(held, 0));
    return {};
}

void requireWrittenPages(PdfWriteOptions& options, int expectedPages, std::optional<ToolStatus>& lost,
                         const QList<int>& carried)
{
    options.check = [&lost, expectedPages, carried](const PdfDocument& written) {
        if (ToolStatus whole = checkWrittenDocument(written, expectedPages, carried); !whole) {
            lost = whole;
            return PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, whole.error().text));
        }
        return PdfStatus();
    };
}

ToolStatus checkWrittenPages(const QByteArray& bytes, int expectedPages, const PdfDocument* writtenFrom)
{
    return checkReopened(PdfDocument::openData(bytes), expectedPages, writtenFrom);
}

ToolStatus checkWrittenFile(int fd, int expectedPages, const PdfDocument* writtenFrom)
{
    return checkReopened(PdfDocument::openHeldFile(fd), expectedPages, writtenFrom);
}

ToolStatus pageUnreadable(int index, const QString& documentName)
{
    return toolFailure(ToolEngineError::message(Strings::format(Strings::toolsErrPageUnreadable(), index + 1, documentName)));
}

ToolStatus requireReadablePages(const PdfDocument& document, const QString& documentName, const QList<int>& indexes)
{
    for (int index : document.unreadablePages()) {
        if (indexes.isEmpty() || indexes.contains(index))
            return pageUnreadable(index, documentName);
    }
    return {};
}

ToolEngineError outputFailure(const PdfError& error)
{
    if (error.systemError != 0)
        return ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(error.systemError)));
    return ToolEngineError::message(Strings::toolsErrNotMade());
}

ToolEngineError protectionFailure()
{
    return ToolEngineError::message(Strings::toolsErrProtect());
}

void noteKeptUnreadable(ToolRun& run, QList<int> pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (!pages.isEmpty())
        run.addNote(Strings::format(Strings::toolsKeptUnreadable(), Strings::pageList(pages)));
}

void noteLeftOutUnreadable(ToolRun& run, QList<int> pages)
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    if (!pages.isEmpty())
        run.addNote(Strings::format(Strings::toolsLeftOutUnreadable(), Strings::pageList(pages)));
}

void notePartialPages(ToolRun& run, const QList<int>& pages)
{
    if (!pages.isEmpty())
        run.addNote(Strings::format(Strings::toolsWrittenWithoutParts(), Strings::pageList(pages)));
}

ToolStatus writeKeepingUnreadPages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                                   const QString& sourceName)
{
    const QList<int> carried = document.isDamaged() ? document.unreadablePages() : QList<int>();
    if (auto written = writeStagedDocument(run, document, baseName, -1, {}, sourceName); !written)
        return written;
    noteKeptUnreadable(run, carried);
    return {};
}

bool protectsAnew(ToolRun& run, const PdfDocument& document)
{
    return !run.protection().isNone() && !document.isEncrypted();
}

ToolStatus writeStagedDocument(ToolRun& run, const PdfDocument& document, const QString& baseName, int expectedPages,
                               const PdfWriteOptions& options, const QString& sourceName)
{
    // Counted before writing: the writer takes pages it cannot write out of the tree.
    const int expected = expectedPages >= 0 ? expectedPages : document.pageCount();
    if (expected < 1)
        return toolFailure(ToolEngineError::message(Strings::toolsErrCannotOpen()));
    // Pages the input's file holds but nothing here can read go along as the
    // file holds them: its update leaves them for the readers that read
    // them. A new protection, another layout, would have the whole file
    // written anew, where they could only come out empty: that is refused.
    const QList<int> carried = document.isDamaged() ? document.unreadablePages() : QList<int>();
    const QString named = sourceName.isEmpty() ? baseName : sourceName;
    const bool newProtection = options.encryption != PdfEncryption::Keep || protectsAnew(run, document);
    if (!carried.isEmpty() && (newProtection || options.layout != PdfLayout::LikeSource))
        return pageUnreadable(carried.front(), named);
    // The protection the run publishes it with goes on before anything is
    // written, so that not even the writer's scratch files hold a protected
    // input's content plain. The document's own protection stays (an input
    // written back keeps its keys, owner password and permissions).
    PdfDocument output = document;
    if (options.encryption == PdfEncryption::Keep && !run.protection().protect(output).ok())
        return toolFailure(protectionFailure());
    auto path = run.stageFile(baseName, QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    // Written once, straight into the private folder, and checked there by
    // the write (the tables and the page tree, not the content): an output
    // is never held in memory, nor written twice. One that does not hold
    // `expected` readable pages is not staged, so a tool never publishes
    // fewer pages than it set out to keep.
    std::optional<ToolStatus> lost;
    PdfWriteOptions write = options;
    write.expectedPages = expected;
    // Handed to the run: an engine's own document is not used after.
    write.lastUse = true;
    if (!carried.isEmpty())
        write.lostPages = PdfLostPages::refused;
    requireWrittenPages(write, expected, lost, carried);
    const PdfResult<PdfWritten> written = output.writeToPrivateFile(path.value(), write);
    if (!written.ok()) {
        run.discardStaged(path.value());
        if (lost)
            return *lost;
        if (written.error().code == PdfErrorCode::PagesUnreadable && !written.error().pages.isEmpty())
            return pageUnreadable(written.error().pages.front(), named);
        return toolFailure(outputFailure(written.error()));
    }
    if (!carried.isEmpty() && !written.value().appended) {
        // Only an update of the file itself carries them whole.
        run.discardStaged(path.value());
        return pageUnreadable(carried.front(), named);
    }
    notePartialPages(run, written.value().partialPages);
    // A large one is put on the disk before it can be published; a sync per
    // small file would cost more than the rest of a split into many.
    const bool large = expected >= pagesWrittenThroughFile || QFileInfo(path.value()).size() >= bytesSyncedAlone;
    if (large && !Paths::syncFile(path.value())) {
        run.discardStaged(path.value());
        return toolFailure(ToolEngineError::message(Strings::toolsErrWrite()));
    }
    return {};
}

} // namespace davu
