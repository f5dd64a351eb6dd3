/*
 * Redraws the pages of one document, scaled, onto blank sheets of a new one: a grid of pages per
 * A4 sheet, all pages stacked on a single sheet, or one page per sheet of a common size. The three
 * tools take the same path: refuse an empty or unreadable document, add sheets and draw pages
 * while a placement scope is open on the output, close the scope, carry over document parts, then
 * write. Each failure returns early, so the write is reached only with every page handled.
 */
#include "doctools/PageImposition.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "strings/Strings.h"

#include <algorithm>
#include <optional>

namespace davu {
namespace {

// Serves both as the margin around the grid and as the space between cells, so n columns use n + 1
// gaps.
constexpr double gap = 16;
// Upper bound on the combined sheet's height; a taller stack is shrunk to it.
constexpr double maxCombinedHeight = 14400;
const QSizeF a4(595, 842);

struct Grid {
    int columns;
    int rows;
};

Grid gridFor(int layout)
{
    static constexpr int columns[] = {2, 2, 3};
    // A layout out of range falls to the nearest end, which keeps the array access in bounds: 7 is
    // taken as 2, giving 3 columns and 3 rows.
    const int index = std::clamp(layout, 0, 2);
    return {columns[index], index + 1};
}

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

ToolResult<PdfPage> newSheet(PdfDocument& document, const QSizeF& size)
{
    // Inserting at pageCount() appends, so sheets keep the order they are made in. The box starts
    // at (0, 0), which lets placement origins be plain offsets from the sheet's lower-left corner.
    auto page = document.insertBlankPage(QRectF(QPointF(0, 0), size), document.pageCount());
    if (!page.ok())
        return ToolResult<PdfPage>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
    return page.value();
}

// `page` (page `index` of the document `name`) drawn onto `sheet`; a page
// that cannot be drawn is refused by its number, never left out.
ToolStatus placeOrRefuse(PdfPage& sheet, const PdfPage& page, int index, const QString& name, QPointF origin,
                         double scale)
{
    if (!placeDisplayedPage(sheet, page, origin, scale, true))
        return pageUnreadable(index, name);
    return {};
}

// The document around the redrawn pages: what leads to no page when pages
// share a sheet, everything (outline, labels, named destinations re-pointed
// to their sheet) when each sheet stands for one page.
ToolStatus carryDocumentParts(const PdfDocument& document, PdfDocument& out,
                              const QList<PdfDocumentParts::DrawnPage>* drawn = nullptr)
{
    const PdfStatus carried = drawn ? PdfDocumentParts::carry(document, out, *drawn, PdfDocumentParts::LiveAnnotations::None)
                                    : PdfDocumentParts::carryDocument(document, out);
    return carried.ok() ? ToolStatus() : fail(Strings::toolsErrWrite());
}

} // namespace

int clampTargetSizeIndex(qint64 value)
{
    // The unsigned cast turns negative values into huge ones, so a single comparison rejects both
    // ends. It runs before narrowing to int, so 4294967296 gives 4 and not 0.
    return quint64(value) <= 3 ? int(value) : 4;
}

QSizeF nUpCellSize(int layout, bool landscape)
{
    const Grid g = gridFor(layout);
    const QSizeF sheet = landscape ? a4.transposed() : a4;
    // Portrait layout 0 gives (595 - 48) / 2 = 273.5 by 842 - 32 = 810. Landscape swaps only the
    // sheet's sides; the column and row counts stay.
    return {(sheet.width() - (g.columns * gap + gap)) / g.columns, (sheet.height() - (g.rows * gap + gap)) / g.rows};
}

QSizeF resizeTargetSize(const PdfDocument& document, int target)
{
    // Starting from A4 means the largest-page target never has less area than A4. Pages compete by
    // area, so a 500 x 1200 page wins although it is narrower, and the first of equal areas is
    // kept.
    QSizeF largest = a4;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QSizeF size = displayedSize(document.page(i));
        if (isUsableSize(size) && size.width() * size.height() > largest.width() * largest.height())
            largest = size;
    }
    switch (target) {
    case 0: return a4;
    case 1: return a4.transposed();
    case 2: return {612, 792};
    default: return largest;
    }
}

ToolStatus nUpPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, int layout, bool landscape)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    const Grid g = gridFor(layout);
    const QSizeF sheetSize = landscape ? a4.transposed() : a4;
    const QSizeF cell = nUpCellSize(layout, landscape);
    PdfDocument out = PdfDocument::create();
    // Fonts and images the pages share arrive in the output once.
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    int next = 0;
    while (next < pages) {
        if (auto s = run.check(); !s)
            return s;
        auto sheet = newSheet(out, sheetSize);
        if (!sheet.ok())
            return toolFailure(sheet.error());
        // Both loops share `next`, so the last sheet may be part full: 5 pages at 4 per sheet make
        // two sheets. It advances on `continue` too, which is how a page without area uses up its
        // cell.
        for (int k = 0; k < g.columns * g.rows && next < pages; ++k, ++next) {
            const PdfPage page = document.page(next);
            if (page.isNull())
                return pageUnreadable(next, baseName);
            const QSizeF size = displayedSize(page);
            // A page without area has nothing to scale: its cell stays empty.
            if (!isUsableSize(size))
                continue;
            // The smaller ratio makes the page fit both ways with its proportions kept; small
            // pages are enlarged.
            const double s = std::min(cell.width() / size.width(), cell.height() / size.height());
            const int row = k / g.columns;
            const int column = k - row * g.columns;
            const double left = gap + column * (cell.width() + gap);
            const double top = gap + row * (cell.height() + gap);
            // Rows count down from the top edge while page space runs up. With two portrait rows
            // the cells are 397 high, so row 0 has its bottom at 842 - 16 - 397 = 429 and row 1 at
            // 16.
            const double bottom = sheetSize.height() - top - cell.height();
            const QPointF origin(left + (cell.width() - size.width() * s) / 2, bottom + (cell.height() - size.height() * s) / 2);
            if (auto placed = placeOrRefuse(sheet.value(), page, next, baseName, origin, s); !placed)
                return placed;
        }
        run.report(double(next) / pages);
    }
    // Held in an optional so that the scope can end here, before the parts are carried and the
    // output is written, and not at the function's return.
    placing.reset();
    if (auto carried = carryDocumentParts(document, out); !carried)
        return carried;
    return writeStagedDocument(run, out, outputBaseName(baseName, Strings::toolsSuffixNUp()));
}

ToolStatus combineToSinglePage(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    // Measured in a first pass because the sheet's size depends on all pages. Pages without area
    // are stored too, so that sizes[i] stays the size of page i.
    QList<QSizeF> sizes;
    double widest = 0;
    double total = 0;
    for (int i = 0; i < pages; ++i) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            return pageUnreadable(i, baseName);
        const QSizeF size = displayedSize(page);
        sizes.append(size);
        if (isUsableSize(size)) {
            widest = std::max(widest, size.width());
            total += size.height();
        }
    }
    // Reached when no page has a usable size; the result is then one blank sheet 595 wide and 1
    // high.
    if (widest <= 0)
        widest = 595;
    // One scale for all pages keeps their relative sizes, and it only ever shrinks: a total of
    // 28800 gives 0.5. The test on `total` also avoids dividing by zero.
    const double s = total > 1 ? std::min(maxCombinedHeight / total, 1.0) : 1.0;
    PdfDocument out = PdfDocument::create();
    auto sheet = newSheet(out, QSizeF(widest * s, std::max(total * s, 1.0)));
    if (!sheet.ok())
        return toolFailure(sheet.error());
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    // Scaled height already used, measured from the top. Two pages 842 high at scale 1 get origins
    // at 1684 - 0 - 842 = 842 and then 0, so the first page is on top.
    double y = 0;
    for (int i = 0; i < pages; ++i) {
        if (auto c = run.check(); !c)
            return c;
        const QSizeF size = sizes[i];
        if (isUsableSize(size)) {
            const QPointF origin((widest * s - size.width() * s) / 2, (total * s - y) - size.height() * s);
            if (auto placed = placeOrRefuse(sheet.value(), document.page(i), i, baseName, origin, s); !placed)
                return placed;
            y += size.height() * s;
        }
        run.report(double(i + 1) / pages);
    }
    placing.reset();
    if (auto carried = carryDocumentParts(document, out); !carried)
        return carried;
    return writeStagedDocument(run, out, outputBaseName(baseName, Strings::toolsSuffixCombined()));
}

ToolStatus resizePagesToTarget(ToolRun& run, const PdfDocument& document, const QString& baseName, int target)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    const QSizeF targetSize = resizeTargetSize(document, target);
    PdfDocument out = PdfDocument::create();
    QList<PdfDocumentParts::DrawnPage> drawn;
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    for (int i = 0; i < pages; ++i) {
        if (auto c = run.check(); !c)
            return c;
        const PdfPage page = document.page(i);
        if (page.isNull())
            return pageUnreadable(i, baseName);
        auto sheet = newSheet(out, targetSize);
        if (!sheet.ok())
            return toolFailure(sheet.error());
        const QSizeF size = displayedSize(page);
        // Stays the identity for a page without area, which still gets a blank sheet and an entry
        // in `drawn`.
        QTransform toSheet;
        if (isUsableSize(size)) {
            const double s = std::min(targetSize.width() / size.width(), targetSize.height() / size.height());
            const QPointF origin((targetSize.width() - size.width() * s) / 2, (targetSize.height() - size.height() * s) / 2);
            if (auto placed = placeOrRefuse(sheet.value(), page, i, baseName, origin, s); !placed)
                return placed;
            // Applied left to right, repeating the placement just drawn. Scaling must precede the
            // shift: x = 100 at scale 0.5 with origin 20 lands at 70, while the other order would
            // give 60.
            toSheet = page.displayTransform(PdfBox::Crop) * QTransform::fromScale(s, s)
                      * QTransform::fromTranslate(origin.x(), origin.y());
        }
        // Where the page's outline entries and destinations lead on its sheet.
        drawn.append({page, sheet.value(), toSheet});
        run.report(double(i + 1) / pages);
    }
    placing.reset();
    if (auto carried = carryDocumentParts(document, out, &drawn); !carried)
        return carried;
    // Each source page gave exactly one sheet, so the source's page count is also the output's.
    return writeStagedDocument(run, out, outputBaseName(baseName, Strings::toolsSuffixFixedSize()), pages);
}

} // namespace davu
