/*
 * Paints the editing chrome that lies over the page: outline, handles and knob of a selected
 * annotation, the dashed boxes of a group selection, snap guides and the small label shown during
 * a drag. Geometry arrives as a Frame from selectionHandles or groupSelectionHandles, and the
 * optional or empty parts of that frame decide what is drawn. The store, the PDF view and the tool
 * state are locked afresh in each method that needs them. Rotation is put on the painter only
 * around the outlines and resize handles; the knob and the dots are placed by points used as they
 * come.
 */
#include "tools/canvas/AnnotationCanvasView.h"

#include "design/DSPalette.h"
#include "model/AnnotationStore.h"
#include "platform/gui/SystemIcons.h"
#include "tools/state/EditorToolState.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace davu {

namespace {

// Replaces the alpha of its own copy, so the caller's colour is unchanged and an alpha it already
// had is lost, not multiplied.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// A soft shadow under handles: the shape again, offset and blurred a little.
void fillWithShadow(QPainter& painter, const QPainterPath& path, const QColor& fill, double alpha, double blur)
{
    // The shape itself is painted last, so only the shadow's edge shows around it. An alpha of 0.2
    // gives a body of 0.12 and a rim of 0.06.
    const QPainterPath shadow = path.translated(0, 1);
    painter.fillPath(shadow, withAlpha(Qt::black, alpha * 0.6));
    QPainterPathStroker stroker;
    // The stroke is centred on the shadow's outline, so it reaches half of blur beyond it: 1.5
    // units for a blur of 3.
    stroker.setWidth(blur);
    painter.fillPath(stroker.createStroke(shadow), withAlpha(Qt::black, alpha * 0.3));
    painter.fillPath(path, fill);
}

void drawSymbolCentred(QPainter& painter, const QString& name, double pointSize, SystemIcons::Weight weight,
                       const QColor& tint, const QPointF& centre)
{
    const double ratio = painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    // Asks for at least double density even on a plain screen. The target square below is
    // pointSize wide whatever the image's pixel size, so the extra pixels add sharpness, not size.
    const QImage image = tintedSymbol(name, pointSize, int(weight), tint, std::max(ratio, 2.0));
    // Without an image the symbol is left out, and whatever the caller drew beneath it stands
    // alone.
    if (image.isNull())
        return;
    painter.drawImage(QRectF(centre.x() - pointSize / 2, centre.y() - pointSize / 2, pointSize, pointSize), image);
}

} // namespace

void AnnotationCanvasView::drawResizeHandles(QPainter& painter, const QRectF& rect,
                                             const QSet<EditFrameHandle>& visible) const
{
    const QColor accent = DSPalette::accent().resolve(appearance());
    for (EditFrameHandle h : allEditFrameHandles) {
        if (!visible.contains(h))
            continue;
        // Handles are placed on the unrotated rect. drawSelectionOverlay has already turned the
        // painter, so they turn together with the outline and must be drawn before its restore.
        const QPointF c = SelectionHandleLayout::handlePoint(h, rect, 0);
        QPainterPath square;
        square.setFillRule(Qt::WindingFill);
        square.addRoundedRect(QRectF(c.x() - 6, c.y() - 6, 12, 12), 2.5, 2.5);
        painter.save();
        fillWithShadow(painter, square, Qt::white, 0.2, 1.5);
        painter.restore();
        painter.strokePath(square, QPen(accent, 1.5));
    }
}

// Expects both points with any rotation already applied, so callers restore a rotated painter
// first; otherwise the knob would be turned twice.
void AnnotationCanvasView::drawRotationKnob(QPainter& painter, const QPointF& stemBase, const QPointF& knob) const
{
    const QColor accent = DSPalette::accent().resolve(appearance());
    painter.save();
    painter.setPen(QPen(accent, 1));
    // The stem runs to the knob's centre, and the disc painted afterwards hides its end.
    painter.drawLine(stemBase, knob);
    QPainterPath disc;
    const QRectF r(knob.x() - 12, knob.y() - 12, 24, 24);
    disc.addEllipse(r);
    fillWithShadow(painter, disc, accent, 0.25, 3);
    QPainterPath ring;
    // Half of the 1.5 pen width is taken off each side, so the ring's outer edge meets the edge of
    // the disc instead of spilling over it.
    ring.addEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.strokePath(ring, QPen(Qt::white, 1.5));
    painter.restore();
    drawSymbolCentred(painter, QStringLiteral("arrow.clockwise"), 12, SystemIcons::Weight::bold, Qt::white, knob);
}

void AnnotationCanvasView::drawSelectionOverlay(const AnyAnnotation& annotation, QPainter& painter, int page)
{
    using SelectionPolicy::HandleSet;
    const SelectionHandleLayout::Frame f = selectionHandles(annotation, page).frame;
    const QColor accent = DSPalette::accent().resolve(appearance());

    // An unlocked annotation with endpoint handles gets no box. Once locked it does get one, since
    // the dashed outline is part of what marks the lock.
    if (!(f.handleSet == HandleSet::endpoints && !f.locked)) {
        painter.save();
        if (f.rotationDeg != 0) {
            // Turns about the centre of the rect: the last call acts on points first, moving the
            // centre to zero, then comes the rotation, then the way back.
            painter.translate(f.rect.center());
            painter.rotate(f.rotationDeg);
            painter.translate(-f.rect.center());
        }
        // The lock colour wins over the handle set; only an unlocked vertices frame gets the
        // fainter accent.
        QColor stroke = f.locked ? lockColor() : accent;
        if (!f.locked && f.handleSet == HandleSet::vertices)
            stroke = withAlpha(accent, 0.45);
        QPen pen(stroke, 1, Qt::SolidLine, Qt::FlatCap);
        if (f.locked)
            pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The inset of half the pen width keeps the 1 unit line inside the rect.
        painter.drawRect(f.rect.adjusted(0.5, 0.5, -0.5, -0.5));
        drawResizeHandles(painter, f.rect, f.visible);
        painter.restore();
    }
    // Comes after the restore above because these points must not pass through the outline's
    // rotation.
    if (f.knob && f.stemBase)
        drawRotationKnob(painter, *f.stemBase, *f.knob);
    if (!f.plusCenters.empty()) {
        painter.save();
        for (const QPointF& c : f.plusCenters) {
            const QRectF r(c.x() - 7.5, c.y() - 7.5, 15, 15);
            QPainterPath disc;
            disc.addEllipse(r);
            // White goes down first, so the 0.16 accent tint lies on an opaque disc and the page
            // does not show through.
            painter.fillPath(disc, Qt::white);
            painter.fillPath(disc, withAlpha(accent, 0.16));
            QPainterPath ring;
            ring.addEllipse(r.adjusted(0.6, 0.6, -0.6, -0.6));
            painter.strokePath(ring, QPen(accent, 1.2));
            QPainterPath plus;
            plus.moveTo(c.x() - 3, c.y());
            plus.lineTo(c.x() + 3, c.y());
            plus.moveTo(c.x(), c.y() - 3);
            plus.lineTo(c.x(), c.y() + 3);
            painter.strokePath(plus, QPen(accent, 1.4));
        }
        painter.restore();
    }
    if (!f.vertexCenters.empty()) {
        // Stays -1, which matches no index, unless this very annotation is the one selected in the
        // store; a vertex index belonging to another annotation is thus not highlighted here.
        qint64 selectedIndex = -1;
        if (const auto store = m_store.lock(); store && store->selectedAnnotationID() == annotation.id())
            selectedIndex = store->selectedVertexIndex();
        painter.save();
        for (size_t i = 0; i < f.vertexCenters.size(); ++i) {
            const QPointF c = f.vertexCenters[i];
            const QRectF r(c.x() - 6.5, c.y() - 6.5, 13, 13);
            QPainterPath disc;
            disc.addEllipse(r);
            QPainterPath ring;
            ring.addEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
            if (qint64(i) == selectedIndex) {
                QPainterPath halo;
                // Three units wider on each side than the 13 unit disc, so 19 across. It is filled
                // first and shows only as a rim.
                halo.addEllipse(r.adjusted(-3, -3, 3, 3));
                painter.fillPath(halo, withAlpha(accent, 0.25));
                fillWithShadow(painter, disc, accent, 0.2, 1.5);
                painter.strokePath(ring, QPen(Qt::white, 1.5));
            } else {
                fillWithShadow(painter, disc, Qt::white, 0.2, 1.5);
                painter.strokePath(ring, QPen(accent, 1.5));
            }
        }
        painter.restore();
    }
    // The lock badge comes last, so it covers the outline and any vertex dot at the same spot.
    if (f.locked) {
        const QPointF b = f.centers.value(EditFrameHandle::ne, QPointF());
        painter.save();
        const QRectF r(b.x() - 9, b.y() - 9, 18, 18);
        QPainterPath disc;
        disc.addEllipse(r);
        painter.fillPath(disc, DSPalette::surface().resolve(appearance()));
        QPainterPath ring;
        ring.addEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.strokePath(ring, QPen(lockColor(), 1));
        painter.restore();
        drawSymbolCentred(painter, QStringLiteral("lock.fill"), 9, SystemIcons::Weight::semibold, lockColor(), b);
    }
}

void AnnotationCanvasView::drawSnapGuides(QPainter& painter) const
{
    if (snapGuideSegments.empty())
        return;
    painter.save();
    QPainterPath path;
    for (const auto& [a, b] : snapGuideSegments) {
        // Each segment starts with its own moveTo, so no line joins one guide to the next.
        path.moveTo(a);
        path.lineTo(b);
    }
    painter.strokePath(path, QPen(snapGuideColor(), 1));
    painter.restore();
}

// Finds the frame being dragged, sizes a badge to the text, places it by the knob or below the
// frame, and finally pushes it inside the view. Nothing is drawn without a label or a frame.
void AnnotationCanvasView::drawDragLabel(QPainter& painter)
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!m_dragLabel || !store || !view)
        return;
    std::optional<SelectionHandleLayout::Frame> frame;
    std::optional<AnyAnnotation> selected;
    if (const auto& id = store->selectedAnnotationID())
        selected = store->annotationWithID(*id);
    // The single selection comes first. The group frame is tried only when there is no such
    // annotation on an existing page and the multi-select tool is active.
    if (selected && view->hasPage(selected->pageIndex())) {
        frame = selectionHandles(*selected, int(selected->pageIndex())).frame;
    } else if (const auto toolState = m_toolState.lock();
               toolState && toolState->currentTool().kind == EditorTool::Kind::multiSelect) {
        if (const auto group = groupSelectionHandles())
            frame = group->frame;
    }
    if (!frame)
        return;
    QFont font = this->font();
    // Point sizes are scaled by dpi / 72, so this cancels the device's dpi and gives 11.5 pixels:
    // at 96 dpi the size is 8.625 points, and 8.625 * 96 / 72 = 11.5.
    font.setPointSizeF(11.5 * 72.0 / (painter.device() ? painter.device()->logicalDpiY() : 72));
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    const QFontMetricsF metrics(font, painter.device());
    const QSizeF s(metrics.horizontalAdvance(*m_dragLabel), metrics.height());
    // Leaves 7 units on either side of the text; the height is fixed and does not follow the font.
    const double w = std::ceil(s.width()) + 14, h = 22;
    const QRectF bounds = rect();
    double x = 0, y = 0;
    if (m_dragLabelKind == DragLabelKind::angle && frame->knob) {
        const QPointF k = *frame->knob;
        // The knob has a radius of 12, so 20 from its centre leaves a gap of 8. A label that would
        // pass the right edge moves to the left side with the same gap.
        x = k.x() + 20;
        if (x + w > bounds.right())
            x = k.x() - 20 - w;
        y = k.y() - 11;
    } else {
        const std::vector<QPointF> extent = frame->allPoints();
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        if (!extent.empty()) {
            minX = maxX = extent[0].x();
            minY = maxY = extent[0].y();
            for (const QPointF& p : extent) {
                minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
            }
        }
        // Centred below the lowest point, or above the highest if it would pass the bottom. With x
        // from 100 to 300 and w = 60, x is 170; with maxY = 590 in a view 600 high, 598 + 22 is
        // too low, so minY = 400 gives y = 370.
        x = (minX + maxX) / 2 - w / 2;
        y = maxY + 8;
        if (y + h > bounds.bottom())
            y = minY - 8 - h;
    }
    // The left and top limits are applied last, so a label wider than the view keeps its start
    // visible and is cut off at the right.
    x = std::max(bounds.left(), std::min(x, bounds.right() - w));
    y = std::max(bounds.top(), std::min(y, bounds.bottom() - h));
    const QRectF badge(x, y, w, h);
    painter.save();
    QPainterPath path;
    path.addRoundedRect(badge, 7, 7);
    painter.fillPath(path, dragLabelFill(appearance()));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, *m_dragLabel);
    painter.restore();
}

void AnnotationCanvasView::drawGroupSelection(QPainter& painter)
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!store || !view || store->multiSelectedIDs().isEmpty())
        return;
    const QColor accent = DSPalette::accent().resolve(appearance());
    painter.save();
    for (const AnyAnnotation& a : store->multiSelectedAnnotations()) {
        if (!view->hasPage(a.pageIndex()))
            continue;
        // Each member is mapped with its own page's painter, since a group may span several pages.
        const QRectF r = painterForPage(int(a.pageIndex())).mapRect(a.bounds());
        painter.save();
        if (a.rotation() != 0) {
            painter.translate(r.center());
            painter.rotate(a.rotation());
            painter.translate(-r.center());
        }
        QPen pen(a.isLocked() ? lockColor() : withAlpha(accent, 0.8), 1, Qt::SolidLine, Qt::FlatCap);
        pen.setDashPattern({3, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Drawn 2 units outside the bounds, so the dashes do not cover the annotation's own edge.
        painter.drawRect(r.adjusted(-2, -2, 2, 2));
        painter.restore();
    }
    painter.restore();
    // The members' outlines are already drawn at this point and remain even when there is no
    // common frame.
    const auto group = groupSelectionHandles();
    if (!group)
        return;
    const SelectionHandleLayout::Frame& f = group->frame;
    const QColor c = f.locked ? lockColor() : accent;
    painter.save();
    painter.fillRect(f.rect, withAlpha(c, 0.04));
    QPen pen(c, 1, Qt::SolidLine, Qt::FlatCap);
    pen.setDashPattern({4.5, 3});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(f.rect.adjusted(0.5, 0.5, -0.5, -0.5));
    // A locked group keeps its tint and dashed box but offers no resize handles.
    if (!f.locked)
        drawResizeHandles(painter, f.rect, f.visible);
    painter.restore();
    if (f.knob && f.stemBase)
        drawRotationKnob(painter, *f.stemBase, *f.knob);
}

} // namespace davu
