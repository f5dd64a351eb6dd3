#pragma once
// Pages as readers draw them and as the editor shows them, in grey, for
// tests that judge where each annotation is drawn: Poppler's drawing, the
// editor's canvas over Poppler's bare page, and where a drawing differs
// from the bare page.
#include "editor/OutputEditor.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/geometry/PageViewGeometry.h"

#include "support/ExternalTools.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace davu::test {

// Page 1 of `pdf` in grey as Poppler draws it at `dpi`, its annotations
// left out when `annotations` is false.
inline QImage popplerGreyPage(const QString& pdf, int dpi, bool annotations = true)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/poppler-%1").arg(dpi);
    QStringList arguments{QStringLiteral("-gray"),   QStringLiteral("-png"), QStringLiteral("-r"),
                          QString::number(dpi),      QStringLiteral("-f"),   QStringLiteral("1"),
                          QStringLiteral("-l"),      QStringLiteral("1"),    QStringLiteral("-singlefile"),
                          QStringLiteral("-cropbox")};
    if (!annotations)
        arguments << QStringLiteral("-hide-annotations");
    const ToolRun run = runTool(QStringLiteral("pdftoppm"), arguments << pdf << prefix);
    if (run.exitCode != 0)
        return {};
    QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return page.convertToFormat(QImage::Format_Grayscale8);
}

// Where `page` differs from `bare` (the same page drawn without its
// annotations) inside `rect` (page space of `dpi`, y up): the box around
// the pixels a drawing changed by more than a trace, in pixels; empty for
// none. A highlight's tint over words counts, the words do not.
inline QRect changedExtentIn(const QImage& page, const QImage& bare, const QRectF& rect, int dpi)
{
    const double s = dpi / 72.0;
    const QRect pixels(QPoint(int(rect.left() * s), int(page.height() - rect.bottom() * s)),
                       QPoint(int(rect.right() * s), int(page.height() - rect.top() * s)));
    QRect extent;
    if (page.size() != bare.size())
        return extent;
    for (int y = std::max(0, pixels.top()); y <= std::min(page.height() - 1, pixels.bottom()); ++y) {
        const uchar* row = page.constScanLine(y);
        const uchar* under = bare.constScanLine(y);
        for (int x = std::max(0, pixels.left()); x <= std::min(page.width() - 1, pixels.right()); ++x)
            if (std::abs(int(row[x]) - int(under[x])) > 8)
                extent |= QRect(x, y, 1, 1);
    }
    return extent;
}

// The grey the canvas's margin is filled with, around the page.
inline constexpr uchar canvasMarginGrey = 160;

// The editor's canvas over the page at `input` as the editor shows it: the
// canvas's drawing of the annotations it read, over Poppler's drawing of the
// page without them (the page view's part), at `dpi`; with `margin` pixels
// of canvas (grey) on each side of the page, where only what reaches past
// the page is drawn.
inline QImage canvasDrawing(const QString& input, int dpi, int margin = 0)
{
    const QImage bare = popplerGreyPage(input, dpi, false);
    if (bare.isNull())
        return {};
    QImage page(bare.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(canvasMarginGrey, canvasMarginGrey, canvasMarginGrey));
    OutputEditor opened(input);
    SavePieces& editor = opened.editor;
    const PdfPage shown = editor.session.pdfDocument.page(0);
    if (shown.isNull())
        return {};
    const double s = dpi / 72.0;
    // The canvas holds the view's geometry weakly: it lives as long as the canvas.
    const auto geometry = std::make_shared<PageViewGeometry>(&editor.pageView);
    AnnotationCanvasView canvas;
    canvas.setStore(editor.session.store);
    canvas.setImageService(editor.session.imageService);
    canvas.setBlendModes(editor.session.blendModes);
    canvas.setShowing(editor.session.showing);
    canvas.attach(geometry);
    canvas.offscreen = AnnotationCanvasView::Offscreen{
        shown.displayTransform(PdfBox::Crop) * QTransform(s, 0, 0, -s, margin, bare.height() + margin), s};
    canvas.resize(page.size());
    {
        QPainter painter(&page);
        painter.drawImage(margin, margin, bare);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawContent(painter, QRectF(canvas.rect()));
    }
    // In grey as Poppler makes it (a weighted sum of the components): Qt's
    // own conversion weighs them in linear light, which pales yellow.
    QImage grey(page.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < page.width(); ++x)
            out[x] = uchar(qGray(row[x]));
    }
    return grey;
}

// A copy of `fixture` at `path` whose page 1 is changed by `change`.
inline bool writeChanged(const QString& fixture, const QString& path, const std::function<bool(PdfPage&)>& change)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(fixture);
    if (!opened.ok())
        return false;
    PdfPage page = opened.value().page(0);
    return change(page) && opened.value().writeToFile(path).ok();
}

} // namespace davu::test
