/*
 * Paints annotation models into a PDF held in memory, then lays its pages over others. paint
 * groups the models by page, records each stretch of equal blend mode on a page of its own and
 * reopens the bytes as m_recording. m_pages ties a document page to its recorded page numbers,
 * their modes and the shift back to the shown page. placeOver replays them in that order, so later
 * models stay on top.
 */
#include "doctools/PaintedAnnotations.h"

#include "doctools/PagePlacement.h"
#include "interchange/AppearanceBlendMode.h"
#include "model/ImageStorageService.h"
#include "platform/core/Allocator.h"
#include "platform/pdf/PdfPage.h"
#include "render/AnnotationPainter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <optional>

namespace davu {

namespace {

// Page space onto a painter whose origin is the shown page's top-left
// corner, y down, one unit a point.
QTransform pageToPainter(const PdfPage& page, const QSizeF& upright)
{
    // displayTransform leaves y pointing up, so the second matrix flips it: y = 700 on a page 792
    // high lands 92 below the top.
    return page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, upright.height());
}

QSize recordedSize(const QSizeF& upright)
{
    // Rounded up so that the recording is never smaller than the shown page: 841.89 high becomes
    // 842, and paint's shift of -0.11 makes the top edges meet again.
    return QSize(int(std::ceil(upright.width())), int(std::ceil(upright.height())));
}

} // namespace

PdfResult<PaintedAnnotations> PaintedAnnotations::paint(const PdfDocument& document,
                                                        const std::vector<AnyAnnotation>& annotations,
                                                        const BlendModes& blendModes)
{
    // Holds pointers into `annotations`, used only during this call. Models keep the caller's
    // order within a page.
    std::map<int, std::vector<const AnyAnnotation*>> byPage;
    for (const AnyAnnotation& annotation : annotations) {
        if (annotation.pageIndex() >= 0 && annotation.pageIndex() < document.pageCount())
            byPage[int(annotation.pageIndex())].push_back(&annotation);
    }
    PaintedAnnotations painted;
    if (byPage.empty())
        return painted;
    // The writer takes and drops two blocks of 10 MB for every page.
    HeapForLargeBlocks heap;
    QByteArray bytes;
    int recordedPages = 0;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots an inch one painter unit is one point, which pageToPainter and the drawer's
        // scale of 1 rely on.
        writer.setResolution(72);
        writer.setCreator(QString());
        std::optional<QPainter> painter;
        ImageStorageService images; // a cache of the job's own
        for (const auto& [index, onPage] : byPage) {
            const PdfPage page = document.page(index);
            const QSizeF upright = displayedSize(page);
            if (page.isNull() || !isUsableSize(upright))
                continue;
            const QSize size = recordedSize(upright);
            const AnnotationPainter drawer(pageToPainter(page, upright), 1, normalizedRotation(page.rotation()),
                                           &images);
            PaintedPage& paintedPage = painted.m_pages[index];
            // The recording's top-left corner on the shown page's.
            paintedPage.recordedToDisplayed = QTransform::fromTranslate(0, upright.height() - size.height());
            for (size_t first = 0; first < onPage.size();) {
                const BlendMode mode = blendModes.value(onPage[first]->id(), BlendMode::normal);
                // Set before the page is begun, by the painter's start for the first and by
                // newPage for the others, because a layout does not alter a page already started.
                writer.setPageLayout(
                    QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
                if (!painter)
                    painter.emplace(&writer);
                else if (!writer.newPage())
                    return PdfResult<PaintedAnnotations>::failure(
                        {PdfErrorCode::WriteFailed, QStringLiteral("the annotations' drawing could not go on")});
                painter->setRenderHint(QPainter::Antialiasing);
                size_t next = first;
                // Only neighbours share a run: normal, normal, multiply, normal gives three
                // recorded pages, since merging the last with the first two would change what
                // covers what. The model at `first` matches its own mode, so the loop always
                // advances.
                for (; next < onPage.size() && blendModes.value(onPage[next]->id(), BlendMode::normal) == mode;
                     ++next) {
                    painter->save();
                    drawer.drawAnnotation(*onPage[next], *painter);
                    painter->restore();
                }
                // The count is the 0-based number of the page just recorded; document pages
                // skipped above do not raise it.
                paintedPage.runs.push_back({recordedPages++, mode});
                first = next;
            }
        }
        // Ending the painter has the writer complete the file, which must happen before `bytes` is
        // opened below.
        if (painter)
            painter->end();
    }
    if (recordedPages == 0)
        return painted;
    PdfResult<PdfDocument> opened = PdfDocument::openData(bytes);
    if (!opened.ok())
        return PdfResult<PaintedAnnotations>::failure(opened.error());
    painted.m_recording = opened.value();
    return painted;
}

PdfStatus PaintedAnnotations::placeOver(PdfPage& target, int index, const QTransform& displayedToTarget) const
{
    const auto found = m_pages.find(index);
    if (found == m_pages.end())
        return {};
    // The left factor applies first: recorded page to shown page, then on to the target.
    const QTransform toTarget = found->second.recordedToDisplayed * displayedToTarget;
    for (const Run& run : found->second.runs) {
        const PdfPage recorded = m_recording.page(run.recordedPage);
        const PdfStatus placed = run.mode == BlendMode::normal
                                     ? target.placePage(recorded, toTarget, QRectF(), false)
                                     : target.placeBlended(recorded, toTarget, AppearanceBlendMode::pdfName(run.mode));
        if (!placed.ok())
            return placed;
    }
    return {};
}

} // namespace davu
