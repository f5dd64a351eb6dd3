#include "doctools/FlattenedExport.h"

#include "doctools/PagePlacement.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "model/AudioAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/LinkAnnotation.h"
#include "platform/core/Allocator.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "render/AnnotationPainter.h"
#include "strings/Strings.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <map>
#include <optional>

namespace davu::FlattenedExport {

namespace {

const QSizeF a4(595, 842);

ToolResult<Output> failure(const QString& message)
{
    return ToolResult<Output>::failure(ToolEngineError::message(message));
}

// Page space onto a painter whose origin is the shown page's top-left
// corner, y down, one unit a point.
QTransform pageToPainter(const PdfPage& page, const QSizeF& upright)
{
    return page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, upright.height());
}

QSize recordedSize(const QSizeF& upright)
{
    return QSize(int(std::ceil(upright.width())), int(std::ceil(upright.height())));
}

// The annotations of each page painted onto one page each of a recorded PDF,
// in one pass (fonts and images are written once for the whole document).
// Maps a source page index to its recorded page.
struct Recording {
    QByteArray bytes;
    std::map<int, int> recordedPage;
};

Recording recordAnnotations(const PdfDocument& document, const std::map<int, std::vector<const AnyAnnotation*>>& byPage)
{
    // The writer takes and drops two blocks of 10 MB for every page.
    HeapForLargeBlocks heap;
    Recording recording;
    QBuffer buffer(&recording.bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator(QString());
    std::optional<QPainter> painter;
    ImageStorageService images; // a cache of the job's own
    for (const auto& [index, annotations] : byPage) {
        const PdfPage page = document.page(index);
        const QSizeF upright = displayedSize(page);
        if (page.isNull() || !isUsableSize(upright))
            continue;
        const QSize size = recordedSize(upright);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (!painter) {
            painter.emplace(&writer);
        } else if (!writer.newPage()) {
            break;
        }
        painter->setRenderHint(QPainter::Antialiasing);
        const AnnotationPainter drawer(pageToPainter(page, upright), 1, normalizedRotation(page.rotation()), &images);
        for (const AnyAnnotation* annotation : annotations) {
            painter->save();
            drawer.drawAnnotation(*annotation, *painter);
            painter->restore();
        }
        recording.recordedPage[index] = int(recording.recordedPage.size());
    }
    if (painter)
        painter->end();
    return recording;
}

// The editor's own links stay live as well: put on the job's copy of their
// page once that is drawn, they are carried like the document's own.
void addEditorLinks(const PdfDocument& source, const std::vector<AnyAnnotation>& annotations)
{
    for (const AnyAnnotation& model : annotations) {
        const LinkAnnotation* link = model.as<LinkAnnotation>();
        if (!link || model.pageIndex() < 0 || model.pageIndex() >= source.pageCount())
            continue;
        PdfPage page = source.page(int(model.pageIndex()));
        std::optional<PdfAnnotation> made = NativePDFAnnotationConverter::exportLink(*link, source);
        if (page.isNull() || !made || !page.addAnnotation(*made).ok())
            continue;
        NativePDFAnnotationConverter::applyLinkDestination(*link, *made, source);
    }
}

// The editor's voice notes and attached files go onto the written copy at
// their bounds: those placed as their page was drawn.
std::vector<AnyAnnotation> placedMedia(const std::vector<AnyAnnotation>& annotations,
                                       const QList<PdfDocumentParts::DrawnPage>& drawn)
{
    std::vector<AnyAnnotation> placed;
    for (const AnyAnnotation& annotation : annotations) {
        if ((!annotation.is<AudioAnnotation>() && !annotation.is<FileAttachAnnotation>()) || annotation.pageIndex() < 0
            || annotation.pageIndex() >= drawn.size())
            continue;
        AnyAnnotation moved = annotation;
        moved.base().bounds = drawn[int(annotation.pageIndex())].toTarget.mapRect(annotation.bounds().normalized());
        placed.push_back(std::move(moved));
    }
    return placed;
}

} // namespace

ToolResult<Output> make(const Request& request)
{
    const PdfDocument& source = request.document;
    if (source.isNull() || source.isLocked())
        return failure(Strings::toolsErrCannotOpen());
    // A page left out would make a copy short of pages: none is made, and
    // the refusal names the page.
    const auto unreadablePage = [&request](int index) {
        return failure(Strings::format(Strings::toolsErrPageUnreadable(), index + 1, request.documentName));
    };
    if (const QList<int> unreadable = source.unreadablePages(); !unreadable.isEmpty())
        return unreadablePage(unreadable.first());
    std::map<int, std::vector<const AnyAnnotation*>> byPage;
    for (const AnyAnnotation& annotation : request.annotations) {
        if (annotation.pageIndex() >= 0 && annotation.pageIndex() < source.pageCount())
            byPage[int(annotation.pageIndex())].push_back(&annotation);
    }
    const Recording recording = recordAnnotations(source, byPage);
    PdfDocument drawings;
    if (!recording.recordedPage.empty()) {
        PdfResult<PdfDocument> opened = PdfDocument::openData(recording.bytes);
        if (!opened.ok())
            return failure(Strings::toolsErrWrite());
        drawings = opened.value();
    }

    PdfDocument out = PdfDocument::create();
    // Drawn from the document's pages, the copy is laid out as its file is.
    out.takeLayoutOf(source);
    QList<PdfDocumentParts::DrawnPage> drawn;
    // Fonts and images the pages share arrive in the copy once.
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    for (int i = 0; i < source.pageCount(); ++i) {
        const PdfPage page = source.page(i);
        if (page.isNull())
            return unreadablePage(i);
        // The page as a viewer shows it: its crop box, turned by its rotation.
        const QSizeF upright = displayedSize(page);
        const bool usable = isUsableSize(upright);
        PdfResult<PdfPage> sheet = out.insertBlankPage(QRectF(QPointF(0, 0), usable ? upright : a4), out.pageCount());
        if (!sheet.ok())
            return failure(Strings::toolsErrWrite());
        // Where the page's links, attachments and destinations go: drawn
        // upright with its crop box's lower-left corner at the origin.
        drawn.append({page, sheet.value(), usable ? page.displayTransform(PdfBox::Crop) : QTransform()});
        if (!usable)
            continue;
        // The page with the annotations of other programs baked in; a page
        // whose drawing cannot be read is not left empty.
        if (!placeDisplayedPage(sheet.value(), page, QPointF(0, 0), 1, true).ok())
            return unreadablePage(i);
        const auto recorded = recording.recordedPage.find(i);
        if (recorded == recording.recordedPage.end())
            continue;
        // The recording's top-left corner on the page's.
        const QTransform toPage = QTransform::fromTranslate(0, upright.height() - recordedSize(upright).height());
        if (!sheet.value().placePage(drawings.page(recorded->second), toPage, QRectF(), false).ok())
            return failure(Strings::toolsErrWrite());
    }

    placing.reset(); // the source changes next
    addEditorLinks(source, request.annotations);
    // The outline, links, labels, information and attached files: what the
    // document holds besides its drawing stays with the flattened copy.
    if (const PdfStatus carried = PdfDocumentParts::carry(source, out, drawn); !carried.ok()) {
        davuLog("[Export]", "The flattened copy cannot keep the document's parts: %s",
                qPrintable(carried.error().message));
        return failure(Strings::toolsErrWrite());
    }

    const NativePDFAnnotationConverter::EmbeddedMedia media =
        NativePDFAnnotationConverter::embedMedia(out, placedMedia(request.annotations, drawn));
    drawn.clear(); // no handle into the copy outlives its making
    // A protected copy is protected before it is written, so not even the
    // writer's scratch files hold its content plain.
    if (!request.protection.protect(out).ok())
        return failure(Strings::toolsErrWrite());
    Output output;
    output.document = out;
    output.pages = source.pageCount();
    output.embeddedMedia = media.voiceNotes + media.attachments;
    output.expectedMedia = media.expectedVoiceNotes + media.expectedAttachments;
    if (output.embeddedMedia < output.expectedMedia)
        davuLog("[Export]", "Embedded %d of %d media file(s) into the flattened copy", output.embeddedMedia,
                output.expectedMedia);
    return output;
}

ToolStatus write(const Output& output, const QString& path)
{
    PdfDocument copy = output.document;
    if (copy.pageCount() != output.pages)
        return toolFailure(
            ToolEngineError::message(Strings::format(Strings::toolsErrPagesLost(), copy.pageCount(), output.pages)));
    std::optional<ToolStatus> lost;
    PdfWriteOptions options;
    options.expectedPages = output.pages;
    options.lastUse = true;
    // The writer leaves out a page it cannot write: such a copy is not put
    // in place. The write's check reads it back with its protection.
    requireWrittenPages(options, output.pages, lost);
    const PdfResult<PdfWritten> written = copy.writeToFile(path, options);
    if (written.ok())
        return {};
    if (lost)
        return *lost;
    davuLog("[Export]", "Writing the flattened copy failed: %s", qPrintable(written.error().message));
    return toolFailure(ToolEngineError::platform(written.error().message));
}

} // namespace davu::FlattenedExport
