#include "doctools/FlattenedExport.h"

#include "doctools/PagePlacement.h"
#include "doctools/PaintedAnnotations.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "model/AudioAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/LinkAnnotation.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "platform/pdf/PdfShownAnnotations.h"
#include "strings/Strings.h"

#include <optional>

namespace davu::FlattenedExport {

namespace {

const QSizeF a4(595, 842);

ToolResult<Output> failure(const QString& message)
{
    return ToolResult<Output>::failure(ToolEngineError::message(message));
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
    const PdfResult<PaintedAnnotations> painted =
        PaintedAnnotations::paint(source, request.annotations, request.blendModes);
    if (!painted.ok())
        return failure(Strings::toolsErrWrite());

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
        // The page with the annotations of other programs baked in, but for
        // the links and files that stay live on it and draw themselves; a
        // page whose drawing cannot be read is not left empty.
        if (!placePageShowing(sheet.value(), page, page.displayTransform(PdfBox::Crop), page.cropBox(),
                              PdfShownAnnotations::besideLive)
                 .ok())
            return unreadablePage(i);
        if (!painted.value().placeOver(sheet.value(), i, QTransform()).ok())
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
