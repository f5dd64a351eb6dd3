#include "doctools/OverlayEngine.h"

#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "pdfedit/PDFPageOverlayWriter.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "strings/Strings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace davu {
namespace {

const QSizeF a4(595, 842);

// The upright box of a page whose box is `box` and rotation `rotation`.
QSizeF uprightBox(const QSizeF& box, int rotation)
{
    const int r = normalizedRotation(rotation);
    const QSizeF size = (r == 90 || r == 270) ? box.transposed() : box;
    return isUsableSize(size) ? size : a4;
}

QPageLayout layoutFor(const QSizeF& pageSize)
{
    return QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

struct RecordedOverlay {
    QByteArray pdf;
    std::vector<int> pageOf; // frame -> recorded page
    int recordedPages = 0;
};

// One page per distinct drawing, drawn by `draw`, in one PDF that shares its
// fonts. The recorder's pages are whole points: the drawing is shifted so
// that the box's top edge is the page's, and the box's lower-left corner is
// the page's origin.
RecordedOverlay recordOverlay(ToolRun& run, const std::vector<QSizeF>& boxes, bool samePerBox, const OverlayDrawing& draw,
                              double share, bool& cancelled)
{
    RecordedOverlay recorded;
    QByteArray& bytes = recorded.pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::map<std::pair<double, double>, int> byBox;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QString());
        auto pageSize = [](const QSizeF& box) { return QSizeF(std::ceil(box.width()), std::ceil(box.height())); };
        writer.setPageLayout(layoutFor(pageSize(boxes.front())));
        QPainter painter(&writer);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (run.cancelled()) {
                cancelled = true;
                break;
            }
            const std::pair<double, double> key{boxes[i].width(), boxes[i].height()};
            const auto known = samePerBox ? byBox.find(key) : byBox.end();
            if (known != byBox.end()) {
                recorded.pageOf.push_back(known->second);
            } else {
                if (recorded.recordedPages > 0) {
                    writer.setPageLayout(layoutFor(pageSize(boxes[i])));
                    writer.newPage();
                }
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.translate(0, pageSize(boxes[i]).height() - boxes[i].height());
                draw(painter, boxes[i], int(i));
                painter.restore();
                recorded.pageOf.push_back(recorded.recordedPages);
                byBox.emplace(key, recorded.recordedPages++);
            }
            run.report(double(i + 1) * share / double(boxes.size()));
        }
        painter.end();
    }
    return recorded;
}

// The recorded overlay with one page per frame, where pages of a shared
// drawing point at the same content and resources: the merge then finds
// them identical and imports the drawing once.
std::optional<QByteArray> overlayPerFrame(const RecordedOverlay& recorded)
{
    if (recorded.recordedPages == int(recorded.pageOf.size()))
        return recorded.pdf;
    auto parsed = PDFRawFile::parse(recorded.pdf);
    if (!parsed.ok() || int(parsed.value().pages().size()) != recorded.recordedPages)
        return std::nullopt;
    const PDFRawFile& file = parsed.value();
    const PDFRawObject* root = nullptr;
    if (auto it = file.trailer().find("Root"); it != file.trailer().end())
        root = &it->second;
    if (!root || !root->isReference())
        return std::nullopt;
    auto catalog = file.object(root->reference().objNum);
    if (!catalog.ok() || !catalog.value() || !catalog.value()->dictionaryOrStreamDict())
        return std::nullopt;
    const PDFRawDictionary& catalogDict = *catalog.value()->dictionaryOrStreamDict();
    const auto pagesRef = catalogDict.find("Pages");
    if (pagesRef == catalogDict.end() || !pagesRef->second.isReference())
        return std::nullopt;
    const int64_t pagesNum = pagesRef->second.reference().objNum;

    PDFIncrementalWriter writer(file, recorded.pdf);
    writer.nextObjectNumber = file.maxObjectNumber() + 1;
    PDFRawArray kids;
    for (int page : recorded.pageOf) {
        PDFRawDictionary dict = file.pages()[size_t(page)].dict;
        dict["Parent"] = PDFRawObject::makeReference(pagesNum, 0);
        kids.push_back(PDFRawObject::makeReference(writer.addObject(PDFRawObject::makeDictionary(std::move(dict))), 0));
    }
    PDFRawDictionary tree;
    tree["Type"] = PDFRawObject::makeName("Pages");
    tree["Count"] = PDFRawObject::makeInteger(int64_t(kids.size()));
    tree["Kids"] = PDFRawObject::makeArray(std::move(kids));
    writer.replaceObject(PDFRawObject::makeDictionary(std::move(tree)), pagesNum);
    return writer.finish();
}

QString describe(const PDFPageOverlayWriter::Error& error)
{
    if (const auto* w = std::get_if<PDFPageOverlayWriter::WriterError>(&error))
        return *w == PDFPageOverlayWriter::WriterError::pageCountMismatch ? QStringLiteral("pageCountMismatch")
                                                                          : QStringLiteral("invalidOutput");
    return std::get<PDFRawError>(error).description();
}

void logFallback(const QString& reason)
{
    Log::writeText("[RovavAro]", QStringLiteral("merging the overlay into the original pages failed (%1); redrawing the whole file").arg(reason));
}

// The objects an appended update wrote after the first `originalSize` bytes.
QList<int> appendedObjects(const PDFRawFile& file, qsizetype originalSize)
{
    QList<int> numbers;
    for (const auto& [num, entry] : file.xrefEntries()) {
        if (entry.offset >= originalSize && num > 0 && num <= std::numeric_limits<int>::max()
            && !file.freedObjects().count(num))
            numbers.append(int(num));
    }
    return numbers;
}

// A protected input: the overlay is merged into a decrypted copy whose
// objects carry the input's numbers, the merged objects come back into a
// copy of the input, and that copy is written with the input's own
// protection (its keys, owner password and permissions stay exactly).
// Every field, comment, link, outline entry and attachment stays.
std::optional<QByteArray> mergeProtected(const PdfDocument& document, const QByteArray& overlay,
                                         const OverlayTarget& target,
                                         const std::vector<PDFPageOverlayWriter::PageFrame>& frames)
{
    auto copy = document.clone();
    if (!copy.ok() || copy.value().isLocked()) {
        logFallback(QStringLiteral("invalidOutput"));
        return std::nullopt;
    }
    PdfDocument protectedCopy = copy.value();
    PdfWriteOptions decrypted;
    decrypted.encryption = PdfEncryption::None;
    decrypted.keepObjectNumbers = true;
    const auto plain = protectedCopy.writeToData(decrypted);
    if (!plain.ok()) {
        logFallback(plain.error().message);
        return std::nullopt;
    }
    auto merged = PDFPageOverlayWriter::merge(overlay, target.below, target.artifactProperties, frames, plain.value());
    if (!merged.ok()) {
        logFallback(describe(merged.error()));
        return std::nullopt;
    }
    auto parsed = PDFRawFile::parse(merged.value());
    const QList<int> numbers = parsed.ok() ? appendedObjects(parsed.value(), plain.value().size()) : QList<int>();
    if (numbers.isEmpty() || !protectedCopy.replaceObjects(merged.value(), numbers).ok()) {
        logFallback(QStringLiteral("invalidOutput"));
        return std::nullopt;
    }
    const auto written = protectedCopy.writeToData();
    if (!written.ok()) {
        logFallback(written.error().message);
        return std::nullopt;
    }
    return written.value();
}

// Writes into the private file at `path` the file at `copiedFrom` (when
// given) as it is, then `bytes`, then `update`; checks it through the file
// held open to hold `expectedPages` readable pages (opened as `writtenFrom`
// is), and puts it on the disk. A file is copied in pieces, never held whole.
// Empty on success, else why not.
QString writeStagedBytes(const QString& path, const QString& copiedFrom, const QByteArray& bytes,
                         const QByteArray& update, int expectedPages, const PdfDocument& writtenFrom)
{
    // Read and written: it is checked through this descriptor.
    QFile out(path);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return out.errorString();
    if (!copiedFrom.isEmpty()) {
        QFile in(copiedFrom);
        if (!in.open(QIODevice::ReadOnly))
            return in.errorString();
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 n; (n = in.read(chunk.data(), chunk.size())) != 0;) {
            if (n < 0)
                return in.errorString();
            if (out.write(chunk.constData(), n) != n)
                return out.errorString();
        }
    }
    if (out.write(bytes) != bytes.size() || out.write(update) != update.size() || !out.flush())
        return out.errorString();
    // A merge short of pages goes to the redraw, which refuses it in words.
    if (!checkWrittenFile(out.handle(), expectedPages, &writtenFrom).ok())
        return QStringLiteral("pageCountMismatch");
    if (::fdatasync(out.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// Merge path; false (after logging why) when the redraw path must run.
bool tryMerge(ToolRun& run, const PdfDocument& document, const OverlayTarget& target, const OverlayDrawing& draw,
              bool& cancelled)
{
    const bool protectedInput = document.isEncrypted();
    auto source = protectedInput ? std::nullopt : PDFPageOverlayWriter::sourceData(document, target.sourcePath);
    if (!source && !protectedInput)
        return false;
    const QList<PdfPageFrame> pageFrames = document.pageFrames();
    if (pageFrames.size() != document.pageCount() || pageFrames.isEmpty()) {
        logFallback(QStringLiteral("invalidOutput"));
        return false;
    }
    std::vector<PDFPageOverlayWriter::PageFrame> frames;
    std::vector<QSizeF> boxes;
    for (const PdfPageFrame& f : pageFrames) {
        frames.push_back({f.cropBox, f.rotation});
        boxes.push_back(uprightBox(f.cropBox.size(), f.rotation));
    }
    const RecordedOverlay recorded = recordOverlay(run, boxes, target.samePerBox, draw, 0.8, cancelled);
    if (cancelled)
        return false;
    const auto overlay = overlayPerFrame(recorded);
    if (!overlay) {
        logFallback(QStringLiteral("invalidOutput"));
        return false;
    }
    // The output is the input followed by the update: a file's bytes are
    // copied, never held whole, and the update is written after them.
    QByteArray head, update;
    if (protectedInput) {
        const std::optional<QByteArray> output = mergeProtected(document, *overlay, target, frames);
        if (!output)
            return false;
        head = *output;
    } else {
        auto merged = PDFPageOverlayWriter::mergeUpdate(*overlay, target.below, target.artifactProperties, frames,
                                                        source->bytes);
        if (!merged.ok()) {
            logFallback(describe(merged.error()));
            return false;
        }
        update = std::move(merged).value();
    }
    // A file the raw layer could not take as it is (its objects in object
    // streams) was given to it written out plain: the merged result goes
    // to the user laid out as the input's file is, through the one write.
    // The update's objects are set into the plain copy opened alone: opened
    // with the update after it, every object of the copy would be looked up
    // past each of the update's many table sections.
    if (source && !source->fromFile) {
        const QByteArray whole = source->bytes + update;
        update.clear();
        auto parsed = PDFRawFile::parse(whole);
        const QList<int> numbers = parsed.ok() ? appendedObjects(parsed.value(), source->bytes.size()) : QList<int>();
        auto merged = PdfDocument::openData(source->bytes);
        source.reset();
        if (!merged.ok() || numbers.isEmpty()) {
            logFallback(merged.ok() ? QStringLiteral("invalidOutput") : merged.error().message);
            return false;
        }
        if (PdfStatus replaced = merged.value().replaceObjects(whole, numbers); !replaced) {
            logFallback(replaced.error().message);
            return false;
        }
        merged.value().takeLayoutOf(document);
        if (!writeStagedDocument(run, merged.value(), target.outputBaseName, int(pageFrames.size())).ok()) {
            // A merge short of pages goes to the redraw, which refuses it in words.
            logFallback(QStringLiteral("pageCountMismatch"));
            return false;
        }
        run.report(1.0);
        return true;
    }
    auto path = run.stageFile(target.outputBaseName, QStringLiteral("pdf"));
    if (!path.ok()) {
        logFallback(path.error().text);
        return false;
    }
    const QString copiedFrom = source && source->fromFile ? target.sourcePath : QString();
    if (!copiedFrom.isEmpty() && QFileInfo(copiedFrom).size() != source->bytes.size()) {
        run.discardStaged(path.value());
        logFallback(QStringLiteral("invalidOutput"));
        return false;
    }
    const QString failed =
        writeStagedBytes(path.value(), copiedFrom, source && !source->fromFile ? source->bytes : head, update,
                         int(pageFrames.size()), document);
    source.reset();
    if (!failed.isEmpty()) {
        run.discardStaged(path.value());
        logFallback(failed);
        return false;
    }
    run.report(1.0);
    return true;
}

ToolStatus redraw(ToolRun& run, const PdfDocument& document, const OverlayTarget& target, const OverlayDrawing& draw)
{
    const auto writeError = [] { return toolFailure(ToolEngineError::message(Strings::toolsErrNotMade())); };
    const int pages = document.pageCount();
    std::vector<QSizeF> boxes;
    for (int i = 0; i < pages; ++i) {
        const PdfPage page = document.page(i);
        boxes.push_back(page.isNull() ? a4 : uprightBox(page.cropBox().size(), page.rotation()));
    }
    PdfDocument overlay;
    RecordedOverlay recorded;
    if (!boxes.empty()) {
        bool cancelled = false;
        // The overlays take no share of the progress here: the pages do.
        ToolRun quiet;
        recorded = recordOverlay(quiet, boxes, target.samePerBox, draw, 0, cancelled);
        auto opened = PdfDocument::openData(recorded.pdf);
        if (!opened.ok())
            return writeError();
        overlay = opened.value();
    }
    PdfDocument out = PdfDocument::create();
    // What the pages share, and the overlay pages one size shares, arrive
    // in the copy once.
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        const PdfPage page = document.page(i);
        if (!page.isNull()) {
            const QSizeF box = boxes[size_t(i)];
            auto sheet = out.insertBlankPage(QRectF(QPointF(0, 0), box), out.pageCount());
            if (!sheet.ok())
                return writeError();
            // The recorded page is whole points high; its top edge is the box's.
            const PdfPage drawn = overlay.page(recorded.pageOf[size_t(i)]);
            const QTransform toBox = QTransform::fromTranslate(0, box.height() - drawn.mediaBox().height());
            if (target.below && !sheet.value().placePage(drawn, toBox, QRectF(), false).ok())
                return writeError();
            if (isUsableSize(displayedSize(page))) {
                if (auto placed = placeDisplayedPage(sheet.value(), page, QPointF(0, 0), 1, true); !placed)
                    return placed;
            }
            if (!target.below && !sheet.value().placePage(drawn, toBox, QRectF(), false).ok())
                return writeError();
        }
        run.report(double(i + 1) / std::max(pages, 1));
    }
    placing.reset();
    // A protected input's redrawn copy is protected exactly as the input is.
    if (!PdfOutputProtection::like(document).protect(out).ok())
        return toolFailure(protectionFailure());
    return writeStagedDocument(run, out, target.outputBaseName, pages);
}

// A damaged file: the overlay goes on each page that can be read, in a copy
// of the document, and the copy is written as an update of the file, which
// keeps the pages nothing here can read as it holds them, so the readers
// that read them still do. A page whose own dictionary this program reads
// otherwise than the file holds it is kept so too, without the overlay:
// written again, other readers would lose what they read of it.
// The pages kept are named in the run's notes.
ToolStatus overlayKeepingUnread(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                const OverlayDrawing& draw, const QList<int>& unreadable, bool& cancelled)
{
    const QString sourceName = QFileInfo(target.sourcePath).completeBaseName();
    const auto writeError = [] { return toolFailure(ToolEngineError::message(Strings::toolsErrNotMade())); };
    auto copy = document.clone();
    if (!copy.ok())
        return writeError();
    PdfDocument out = copy.value();
    // A copy written out whole (the input changed since it was opened)
    // holds nothing of those pages: it cannot carry them.
    if (out.unreadablePages() != unreadable)
        return pageUnreadable(unreadable.isEmpty() ? 0 : unreadable.front(), sourceName);
    std::vector<int> readable;
    std::vector<QSizeF> boxes;
    for (int i = 0; i < out.pageCount(); ++i) {
        if (unreadable.contains(i))
            continue;
        const PdfPage page = out.page(i);
        if (page.isNull())
            return pageUnreadable(i, sourceName);
        readable.push_back(i);
        boxes.push_back(uprightBox(page.cropBox().size(), page.rotation()));
    }
    QList<int> kept = unreadable;
    if (!readable.empty()) {
        const RecordedOverlay recorded = recordOverlay(
            run, boxes, target.samePerBox,
            [&](QPainter& painter, const QSizeF& box, int k) { draw(painter, box, readable[size_t(k)]); }, 0.8,
            cancelled);
        if (cancelled)
            return toolFailure(ToolEngineError::cancelled());
        auto overlay = PdfDocument::openData(recorded.pdf);
        if (!overlay.ok())
            return writeError();
        // What the overlay pages share arrives in the copy once.
        PdfPlacementScope placing(out);
        for (size_t k = 0; k < readable.size(); ++k) {
            PdfPage page = out.page(readable[k]);
            // The recorded page's origin is the displayed box's lower-left corner.
            const QTransform toPage = page.displayTransform().inverted();
            const PdfStatus placed = page.placeOverlay(overlay.value().page(recorded.pageOf[k]), toPage,
                                                       target.below, target.artifactProperties);
            if (!placed && placed.error().code == PdfErrorCode::PagesUnreadable)
                kept.append(readable[k]);
            else if (!placed)
                return writeError();
        }
    }
    if (out.pageCount() < 1)
        return toolFailure(ToolEngineError::message(Strings::toolsErrCannotOpen()));
    // An output without the overlay on any page would be the input again.
    if (kept.size() >= out.pageCount())
        return pageUnreadable(*std::min_element(kept.begin(), kept.end()), sourceName);
    if (auto s = run.check(); !s)
        return s;
    if (auto written = writeStagedDocument(run, out, target.outputBaseName, -1, {}, sourceName); !written)
        return written;
    noteKeptUnreadable(run, kept);
    run.report(1.0);
    return {};
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(size > 0 ? size : 12);
    font.setWeight(weight);
    return font;
}

} // namespace

ToolResult<OverlayPath> runOverlayEngine(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                         const OverlayDrawing& draw)
{
    using R = ToolResult<OverlayPath>;
    bool cancelled = false;
    // A damaged file takes the overlay page by page, in an update of the
    // file as Save writes one: the merge maps overlay pages onto the file's
    // readable pages by order (with one missing, every later page would get
    // another's overlay), and both it and the redraw write the file anew as
    // this program reads it, where other readers read more of some pages.
    if (document.isDamaged()) {
        if (auto s = overlayKeepingUnread(run, document, target, draw, document.unreadablePages(), cancelled); !s)
            return R::failure(s.error());
        return OverlayPath::merged;
    }
    if (auto readable = requireReadablePages(document, QFileInfo(target.sourcePath).completeBaseName()); !readable)
        return R::failure(readable.error());
    if (tryMerge(run, document, target, draw, cancelled))
        return OverlayPath::merged;
    if (cancelled)
        return R::failure(ToolEngineError::cancelled());
    if (auto s = redraw(run, document, target, draw); !s)
        return R::failure(s.error());
    return OverlayPath::redrawn;
}

QString pageNumberText(int number, int total, PageNumberStyle style)
{
    switch (style) {
    case PageNumberStyle::ofTotal: return QStringLiteral("%1 / %2").arg(number).arg(total);
    case PageNumberStyle::pageWord: return Strings::format(Strings::toolsPageWordFormat(), number);
    case PageNumberStyle::plain: break;
    }
    return QString::number(number);
}

void drawOverlayText(QPainter& painter, const WatermarkStyle& style, const QSizeF& box)
{
    const QFont font = systemFont(style.fontSize, QFont::Bold);
    const QFontMetricsF metrics(font, painter.device());
    const double tw = metrics.horizontalAdvance(style.text);
    const double th = metrics.height();
    if (!(tw > 0))
        return;
    QColor color = style.color;
    color.setAlphaF(float(std::clamp(style.opacity, 0.0, 1.0)));
    painter.setFont(font);
    painter.setPen(color);
    auto stamp = [&](QPointF at) {
        painter.save();
        painter.translate(at);
        painter.rotate(-45);
        painter.drawText(QPointF(-tw / 2, -th / 2 + metrics.ascent()), style.text);
        painter.restore();
    };
    const double w = box.width();
    const double h = box.height();
    if (!style.tiled) {
        stamp({w / 2, h / 2});
        return;
    }
    const double d = std::sqrt(w * w + h * h);
    if (!(d > 0))
        return;
    const double sx = tw + 80;
    const double sy = th + 110;
    for (double y = -d; y < d; y += sy) {
        const long long k = static_cast<long long>(y / sy); // truncated toward zero
        const double shift = (k % 2 != 0) ? sx / 2 : 0;
        for (double x = -d; x < d; x += sx)
            stamp({w / 2 + x + shift, h / 2 + y});
    }
}

void drawPageNumber(QPainter& painter, const QSizeF& box, int pageIndex, PageNumberStyle style, double fontSize,
                    int total, int position)
{
    const QString text = pageNumberText(pageIndex + 1, total, style);
    const QFont font = systemFont(fontSize, QFont::Medium);
    const QFontMetricsF metrics(font, painter.device());
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    constexpr double m = 28;
    const double y = position < 3 ? m : box.height() - m - th;
    const int column = ((position % 3) + 3) % 3;
    const double x = column == 0 ? m : column == 1 ? (box.width() - tw) / 2 : box.width() - m - tw;
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

void drawHeaderFooterText(QPainter& painter, int alignment, const QString& header, const QString& footer,
                          const QSizeF& box, double fontSize)
{
    const QFont font = systemFont(fontSize, QFont::Medium);
    const QFontMetricsF metrics(font, painter.device());
    constexpr double m = 24;
    painter.setFont(font);
    painter.setPen(Qt::black);
    auto xFor = [&](double tw) {
        return alignment == 0 ? m : alignment == 1 ? (box.width() - tw) / 2 : box.width() - m - tw;
    };
    if (!header.isEmpty())
        painter.drawText(QPointF(xFor(metrics.horizontalAdvance(header)), m + metrics.ascent()), header);
    if (!footer.isEmpty()) {
        const double th = metrics.height();
        painter.drawText(QPointF(xFor(metrics.horizontalAdvance(footer)), box.height() - m - th + metrics.ascent()), footer);
    }
}

ToolResult<OverlayPath> addWatermark(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                     const WatermarkStyle& style)
{
    OverlayTarget shared = target;
    shared.samePerBox = true;
    return runOverlayEngine(run, document, shared,
                            [style](QPainter& p, const QSizeF& box, int) { drawOverlayText(p, style, box); });
}

ToolResult<OverlayPath> addPageNumbers(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                       PageNumberStyle style, double fontSize, int total, int position)
{
    return runOverlayEngine(run, document, target, [=](QPainter& p, const QSizeF& box, int i) {
        drawPageNumber(p, box, i, style, fontSize, total, position);
    });
}

ToolResult<OverlayPath> addHeaderFooter(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                        int alignment, double fontSize, const QString& header, const QString& footer)
{
    OverlayTarget shared = target;
    shared.samePerBox = true;
    return runOverlayEngine(run, document, shared, [=](QPainter& p, const QSizeF& box, int) {
        drawHeaderFooterText(p, alignment, header, footer, box, fontSize);
    });
}

ToolResult<OverlayPath> addBackgroundColor(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                           const QColor& color)
{
    OverlayTarget shared = target;
    shared.samePerBox = true;
    return runOverlayEngine(run, document, shared, [color](QPainter& p, const QSizeF& box, int) {
        p.fillRect(QRectF(QPointF(0, 0), box), color);
    });
}

QByteArray watermarkArtifactProperties()
{
    return QByteArrayLiteral("<</Type /Pagination /Subtype /Watermark>>");
}

QByteArray pageNumberArtifactProperties(int position)
{
    return position < 3 ? QByteArrayLiteral("<</Type /Pagination /Subtype /Header>>")
                        : QByteArrayLiteral("<</Type /Pagination /Subtype /Footer>>");
}

QByteArray headerFooterArtifactProperties()
{
    return QByteArrayLiteral("<</Type /Pagination>>");
}

QByteArray backgroundArtifactProperties()
{
    return QByteArrayLiteral("<</Type /Background>>");
}

} // namespace davu
