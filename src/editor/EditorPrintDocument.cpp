#include "editor/EditorPrintDocument.h"

#include "doctools/PaintedAnnotations.h"
#include "interchange/AppearanceLessAnnotations.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "platform/pdf/PdfShownAnnotations.h"

#include <algorithm>
#include <optional>

namespace davu::EditorPrintDocument {

std::vector<int> pageOrder(const std::vector<int>& pages, int copies, bool collate, bool lastPageFirst)
{
    std::vector<int> once = pages;
    if (lastPageFirst)
        std::reverse(once.begin(), once.end());
    const int times = std::max(1, copies);
    std::vector<int> order;
    order.reserve(once.size() * size_t(times));
    if (collate) {
        for (int copy = 0; copy < times; ++copy)
            order.insert(order.end(), once.begin(), once.end());
    } else {
        for (int page : once)
            order.insert(order.end(), size_t(times), page);
    }
    return order;
}

namespace {

// Where `source`, as it is shown (its crop box turned by its rotation,
// lower-left corner at the origin, y up), goes on a sheet whose printable
// area is `area` (sheet space, y up): as large as fits, centred, turned a
// quarter when that makes it larger (a landscape page on a portrait sheet),
// its top to the sheet's left. None for a page of no size.
std::optional<QTransform> placement(const PdfPage& source, const QRectF& area)
{
    const QSizeF shown = source.displaySize(PdfBox::Crop);
    if (!(shown.width() > 0) || !(shown.height() > 0) || area.isEmpty())
        return std::nullopt;
    const auto fit = [&area](QSizeF size) {
        return std::min(area.width() / size.width(), area.height() / size.height());
    };
    const bool turned = fit(shown.transposed()) > fit(shown);
    const QSizeF onSheet = turned ? shown.transposed() : shown;
    const double scale = fit(onSheet);
    const QPointF origin(area.left() + (area.width() - onSheet.width() * scale) / 2,
                         area.top() + (area.height() - onSheet.height() * scale) / 2);
    // A quarter turn anticlockwise (y up) that keeps the page at the origin.
    const QTransform turn = turned ? QTransform(0, 1, -1, 0, shown.height(), 0) : QTransform();
    return turn * QTransform::fromScale(scale, scale) * QTransform::fromTranslate(origin.x(), origin.y());
}

} // namespace

PdfResult<PdfDocument> make(const PdfDocument& document, const std::vector<int>& pages, const QPageLayout& paper,
                            const std::function<bool()>& stop, const std::function<void(int placed)>& placed)
{
    using R = PdfResult<PdfDocument>;
    if (document.isNull() || document.isLocked())
        return R::failure({PdfErrorCode::InvalidArgument, QStringLiteral("no readable document to print")});
    const QRectF sheet = paper.fullRectPoints();
    if (sheet.isEmpty())
        return R::failure({PdfErrorCode::InvalidArgument, QStringLiteral("the paper has no size")});
    // The paint rectangle is measured from the sheet's top; pages are y up.
    const QRectF paint = paper.paintRectPoints();
    const QRectF area(paint.left(), sheet.height() - paint.bottom(), paint.width(), paint.height());

    // What the pages print without an appearance of its own, drawn as the
    // editor draws it. On paper, as readers print, an annotation shows when
    // it has the Print flag and is not hidden, whatever the screen shows.
    const AppearanceLessAnnotations appearanceLess =
        AppearanceLessAnnotations::read(document, PdfShownAnnotations::printed);
    PdfResult<PaintedAnnotations> painted =
        PaintedAnnotations::paint(document, appearanceLess.models, appearanceLess.blendModes);
    if (!painted)
        return R::failure(painted.error());

    PdfDocument out = PdfDocument::create();
    {
        // Fonts and pictures the pages share go into the print once.
        const PdfPlacementScope sharing(out);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (stop && stop())
                return R::failure({PdfErrorCode::Aborted, QStringLiteral("the print was cancelled")});
            PdfResult<PdfPage> made = out.insertBlankPage(QRectF(QPointF(0, 0), sheet.size()), out.pageCount());
            if (!made)
                return R::failure(made.error());
            const PdfPage source = document.page(pages[i]);
            const std::optional<QTransform> onSheet = source.isNull() ? std::nullopt : placement(source, area);
            PdfPage sheetPage = made.value();
            if (!onSheet
                || !placePageShowing(sheetPage, source, source.displayTransform(PdfBox::Crop) * *onSheet,
                                     source.cropBox(), PdfShownAnnotations::printed)
                        .ok())
                davuLog("[Editor]", "page %d printed blank: it cannot be drawn", pages[i] + 1);
            else if (!painted.value().placeOver(made.value(), pages[i], *onSheet).ok())
                davuLog("[Editor]", "page %d printed without the annotations the editor draws", pages[i] + 1);
            if (placed)
                placed(int(i) + 1);
        }
    }
    return out;
}

PdfWriteOptions writeOptions(int sheets)
{
    PdfWriteOptions write;
    write.lastUse = true;
    write.expectedPages = sheets;
    return write;
}

} // namespace davu::EditorPrintDocument
