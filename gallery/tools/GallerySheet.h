/*
 * Lets a canvas be painted into an image with no window and no real document behind it. A caller
 * builds a Sheet, fills its store and labels or sets fields on its canvas, then calls render,
 * which paints guides, canvas content and labels in that order. Callers write coordinates at scale
 * 1 with y growing downwards, and the at and point helpers turn them into page space, where y
 * grows upwards. Page and canvas share one fixed scale, so a zoom request changes nothing.
 */
#pragma once
// A sheet for canvas renders: one upright page of the sheet's size shown at a
// scale, a store to fill, and a render in the light or dark appearance.
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "model/AnnotationStore.h"
#include "tools/geometry/PageGeometryProvider.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QImage>
#include <QPainter>
#include <memory>
#include <utility>
#include <vector>

namespace davu::gallery {

class SheetPage final : public PageGeometryProvider {
public:
    SheetPage(QSizeF size, double scale) : m_page{QRectF(QPointF(0, 0), size), 0}, m_scale(scale) {}
    int pageCount() const override { return 1; }
    PageGeometry pageGeometry(int) const override { return m_page; }
    QTransform pageToViewTransform(int) const override
    {
        // QTransform applies the left factor first, so the page is turned into its displayed form
        // before it is scaled.
        return m_page.pageToDisplayed() * QTransform::fromScale(m_scale, m_scale);
    }
    std::optional<int> pageForPoint(const QPointF&, bool) const override { return 0; }
    double scaleFactor() const override { return m_scale; }
    double minScaleFactor() const override { return m_scale; }
    double maxScaleFactor() const override { return m_scale; }
    void setScaleFactor(double) override {}
    QWidget* viewWidget() const override { return nullptr; }
    // Page and scale stay as constructed, so there is no change to report and an empty token is
    // enough.
    Token observe(std::function<void()>) override { return {}; }

private:
    PageGeometry m_page;
    double m_scale;
};

// Members are destroyed in reverse order, so the canvas goes before the page and store it was
// given. Keep it declared after them.
struct Sheet {
    QSizeF size;
    double scale;
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<SheetPage> page;
    AnnotationCanvasView canvas;
    std::vector<std::pair<QPointF, QString>> labels; // canvas points at scale 1

    Sheet(QSizeF pageSize, double s = 1) : size(pageSize), scale(s), page(std::make_shared<SheetPage>(pageSize, s))
    {
        canvas.resize((pageSize * s).toSize());
        canvas.setStore(store);
        canvas.attach(page);
    }

    // Page-space rectangle of the canvas rectangle (x, y, w, h) at scale 1.
    QRectF at(double x, double y, double w, double h) const { return QRectF(x, size.height() - y - h, w, h); }
    // On a page 520 high, point(20, 15) gives y 505, while at(20, 15, 110, 90) gives y 415, the
    // lower edge in page space.
    QPointF point(double x, double y) const { return QPointF(x, size.height() - y); }

    QImage render(Appearance appearance)
    {
        setViewAppearance(&canvas, appearance);
        // Twice the pixels at a ratio of 2 keeps painting in canvas units: a 600 by 520 page at
        // 1.5 is a 900 by 780 canvas and an 1800 by 1560 image.
        QImage image(canvas.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(appearance == Appearance::dark ? QColor(44, 44, 46) : QColor(255, 255, 255));
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Cell guides, so each piece can be told from its neighbours.
        painter.setPen(QPen(appearance == Appearance::dark ? QColor(70, 70, 74) : QColor(230, 230, 235), 0.5));
        for (double x = 0; x < canvas.width(); x += 150 * scale)
            painter.drawLine(QPointF(x, 0), QPointF(x, canvas.height()));
        for (double y = 0; y < canvas.height(); y += 130 * scale)
            painter.drawLine(QPointF(0, y), QPointF(canvas.width(), y));
        canvas.drawContent(painter, QRectF(canvas.rect()));
        QFont font = painter.font();
        // The font size is in canvas pixels and does not follow the scale; label positions do.
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(appearance == Appearance::dark ? QColor(160, 160, 165) : QColor(110, 110, 115));
        for (const auto& [p, text] : labels)
            painter.drawText(QPointF(p.x() * scale, p.y() * scale), text);
        return image;
    }
};

} // namespace davu::gallery
