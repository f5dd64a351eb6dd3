#pragma once

#include "model/AnyAnnotation.h"
#include "platform/PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace davu::test {

// A model of kind K with the common fields set for a test on page `page`.
template <typename K>
K modelOn(qint64 page, const QRectF& bounds, const QString& color = QStringLiteral("#D02020"))
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(page, bounds);
    k.color = color;
    return k;
}

inline PdfDocument blankDocument(int pages = 1)
{
    return openPdf(PdfFixtureBuilder().addPages(pages, {612, 792}).build());
}

inline bool nearColor(const QColor& c, const QColor& want, int tolerance = 60)
{
    return std::abs(c.red() - want.red()) < tolerance && std::abs(c.green() - want.green()) < tolerance
           && std::abs(c.blue() - want.blue()) < tolerance;
}

// Whether any pixel of `region` (page space of a 612 × 792 page rendered at
// one pixel per point) is close to `want`.
inline bool regionHas(const QImage& image, const QRectF& region, const QColor& want, int tolerance = 60)
{
    const QRect px = QRectF(region.left(), 792 - region.bottom(), region.width(), region.height()).toAlignedRect();
    for (int y = std::max(0, px.top()); y <= std::min(image.height() - 1, px.bottom()); ++y)
        for (int x = std::max(0, px.left()); x <= std::min(image.width() - 1, px.right()); ++x)
            if (nearColor(image.pixelColor(x, y), want, tolerance))
                return true;
    return false;
}

inline QRectF around(const QPointF& p, double half = 2)
{
    return QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half);
}

// The page drawn by Poppler (pdftoppm) or MuPDF (mutool draw) at 72 dpi.
inline QImage renderWith(const QString& tool, const QString& pdf, int pageNumber, const QString& folder)
{
    const QString out = folder + QStringLiteral("/%1-%2.png").arg(tool).arg(pageNumber);
    if (tool == QLatin1String("pdftoppm")) {
        const QString prefix = out.chopped(4);
        runTool(tool, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                       QStringLiteral("-f"), QString::number(pageNumber), QStringLiteral("-l"),
                       QString::number(pageNumber), pdf, prefix});
    } else {
        runTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("72"),
                                           QStringLiteral("-o"), out, pdf, QString::number(pageNumber)});
    }
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// A solid picture for image annotations.
inline QImage solidImage(const QColor& color, QSize size = {20, 20})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace davu::test
