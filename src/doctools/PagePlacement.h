#pragma once
// Page sizes and placements shared by the engines that lay pages out.

#include "doctools/ToolEngineError.h"
#include "platform/pdf/PdfDocument.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace davu {

class PdfPage;
class ToolRun;

// Degrees reduced to 0 … 359 (a negative remainder plus 360).
int normalizedRotation(int degrees);

// The media box size, width and height exchanged for a page turned 90 or 270.
QSizeF rotatedMediaSize(const PdfPage& page);

// The size a viewer shows: the crop box, width and height exchanged for a
// page turned 90 or 270.
QSizeF displayedSize(const PdfPage& page);

// Finite and larger than zero both ways: a box that a scale can divide by.
bool isUsableSize(const QSizeF& size);

// Draws `source` upright (its rotation applied) as vectors into `target`,
// scaled by `scale` with the displayed media box's lower-left corner at
// `origin` (target page space, y up). Annotation appearances come along when
// `annotations` is set.
ToolStatus placePageUpright(PdfPage& target, const PdfPage& source, QPointF origin, double scale,
                            bool annotations);

// Draws `source` as a viewer shows it (its crop box, turned by its
// rotation) as vectors into `target`, scaled by `scale` with the shown box's
// lower-left corner at `origin` (target page space, y up); what lies outside
// the crop box stays hidden. Annotation appearances come along when
// `annotations` is set.
ToolStatus placeDisplayedPage(PdfPage& target, const PdfPage& source, QPointF origin, double scale, bool annotations);

// What a tool says when a document could not be made into its output: the
// system's words where the file system refused a write, else "Tools
// ErrNotMade" (the document's own failure, never the disk's).
ToolEngineError outputFailure(const PdfError& error);
// "Tools ErrProtect": an output could not take the protection asked for.
ToolEngineError protectionFailure();
// Names in the run's notes the pages (0-based, of the input) an output
// carries as the input's file holds them, nothing here could read them:
// the tool left them as they are.
void noteKeptUnreadable(ToolRun& run, QList<int> pages);
// Names in the run's notes the places (0-based, of the input) an output
// left out, where no reader reads a page.
void noteLeftOutUnreadable(ToolRun& run, QList<int> pages);
// Names in the run's notes the pages an output was written without
// something they use that nothing could read (PdfWritten::partialPages).
void notePartialPages(ToolRun& run, const QList<int>& pages);

// Writes `document` once as the run's output base.pdf, laid out as its
// source is and with the protection it carries unless `options` say
// otherwise (outputFailure when the writer fails); the write's own check
// of the file refuses an output that does not hold `expectedPages` readable
// pages (-1: as many as `document` counts): it is not staged, so a tool
// never publishes fewer pages than it set out to keep.
// Pages of a damaged document that cannot be read are carried as its file
// holds them where the write appends to that file, so every reader reads
// them as before; a write that would empty them is refused, naming the
// first as a page of `sourceName` (`baseName` when empty).
// A document without pages is never written ("Tools ErrCannotOpen").
ToolStatus writeStagedDocument(ToolRun& run, const PdfDocument& document, const QString& baseName,
                               int expectedPages = -1, const PdfWriteOptions& options = {},
                               const QString& sourceName = {});

// Whether the run publishes `document`'s output under a protection it does
// not carry: the output is then written anew, never an update of its file.
bool protectsAnew(ToolRun& run, const PdfDocument& document);

// writeStagedDocument for a tool that changes `document`, its input, in
// place: the pages it carries as the file holds them, which the tool could
// not change, are named in the run's notes.
ToolStatus writeKeepingUnreadPages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                                   const QString& sourceName);

// Success when `written` (opened, unlocked) holds `expectedPages` (at least
// one) pages that can all be read, but those at `carried`, which may be
// unreadable as their source was; else "Tools ErrPagesLost".
ToolStatus checkWrittenDocument(const PdfDocument& written, int expectedPages, const QList<int>& carried = {});
// Has the write of `options` check the file it wrote with
// checkWrittenDocument: a write that does not hold `expectedPages` readable
// pages (or carried ones) fails, and `lost` says why in the tools' words.
void requireWrittenPages(PdfWriteOptions& options, int expectedPages, std::optional<ToolStatus>& lost,
                         const QList<int>& carried = {});
// Success when `bytes` open as a PDF of `expectedPages` (at least one)
// pages that can all be read; else "Tools ErrPagesLost". Protected bytes are
// opened with the password that opened `writtenFrom`, when given.
ToolStatus checkWrittenPages(const QByteArray& bytes, int expectedPages, const PdfDocument* writtenFrom = nullptr);
// The same for an output written by a writer of its own into the file held
// open as `fd`, read through that descriptor (never opened again by name).
ToolStatus checkWrittenFile(int fd, int expectedPages, const PdfDocument* writtenFrom = nullptr);

// "Tools ErrPageUnreadable" naming page `index` (0-based) of `documentName`:
// a page that cannot be read or drawn, so nothing was made.
ToolStatus pageUnreadable(int index, const QString& documentName);

// Success when every page of `document` at `indexes` (all pages when empty)
// can be read; else "Tools ErrPageUnreadable" naming the first that cannot
// and `documentName`.
ToolStatus requireReadablePages(const PdfDocument& document, const QString& documentName,
                                const QList<int>& indexes = {});

} // namespace davu
