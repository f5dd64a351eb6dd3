/*
 * Keeps a crop rectangle as fractions of the image and converts it to view coordinates for
 * painting and hit testing. A press records what was grabbed together with the crop and pointer
 * position at that moment; each move recomputes the crop from that starting state, and the release
 * hands the result to onCropChange. Both directions of the conversion rest on imageRect, so the
 * drawn frame and the mouse handling agree at any widget size. Dropped images are passed on to the
 * callbacks and do not change the shown picture here.
 */
#include "signatures/SigCropView.h"

#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "signatures/SignatureImageDrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace davu {

SigCropView::SigCropView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setAccessibleName(QString());
    redrawOnAppearanceChange(this);
}

void SigCropView::setImage(const QImage& image)
{
    // The crop is left as it was, so a caller that wants the full new image selected has to set it
    // too.
    m_image = image;
    update();
}

void SigCropView::setCropRect(const QRectF& crop)
{
    // Does not call onCropChange; only the end of a mouse drag does.
    m_crop = crop;
    update();
}

QRectF SigCropView::imageRect() const
{
    const QRectF area = QRectF(rect()).adjusted(12, 12, -12, -12);
    // Without an image the whole inset area stands in, so the crop frame still has a place to be
    // drawn.
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return area;
    const QSizeF size = m_image.deviceIndependentSize();
    // The smaller ratio keeps the whole image visible. In a 224 × 124 view the area is 200 × 100;
    // a 400 × 400 image gets 0.25 and is drawn 100 × 100 from x = 62.
    const double s = std::min(area.width() / size.width(), area.height() / size.height());
    const QSizeF fitted(size.width() * s, size.height() * s);
    return QRectF(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
}

QRectF SigCropView::cropInView() const
{
    const QRectF I = imageRect();
    return QRectF(I.left() + m_crop.left() * I.width(), I.top() + m_crop.top() * I.height(),
                  m_crop.width() * I.width(), m_crop.height() * I.height());
}

std::optional<SigCropView::Drag> SigCropView::hitTest(const QRectF& C, QPointF p)
{
    // The order must match the corner numbers that dragged uses.
    const QPointF corners[] = {C.topLeft(), C.topRight(), C.bottomLeft(), C.bottomRight()};
    int best = 0;
    double bestDistance = std::hypot(p.x() - corners[0].x(), p.y() - corners[0].y());
    for (int i = 1; i < 4; ++i) {
        const double d = std::hypot(p.x() - corners[i].x(), p.y() - corners[i].y());
        // The nearest corner wins, which matters when a small crop has several in reach; on a tie
        // the lower number stays.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Tested before the inside, so a press just within a corner resizes instead of moving. The
    // reach also extends outside the rectangle.
    if (bestDistance < 18)
        return Drag{Drag::Kind::corner, best};
    if (C.contains(p))
        return Drag{Drag::Kind::move, 0};
    return std::nullopt;
}

QRectF SigCropView::dragged(const QRectF& S, const Drag& drag, double dx, double dy)
{
    if (drag.kind == Drag::Kind::move) {
        // Limits the position, not the size: a crop 0.4 wide at 0.5 moved by 0.3 stops at 0.6, its
        // right edge on 1.
        const double x = std::min(std::max(S.left() + dx, 0.0), 1 - S.width());
        const double y = std::min(std::max(S.top() + dy, 0.0), 1 - S.height());
        return QRectF(x, y, S.width(), S.height());
    }
    double minX = S.left(), minY = S.top(), maxX = S.right(), maxY = S.bottom();
    const int c = drag.corner;
    // Only the two edges that meet at the grabbed corner move; the opposite ones stay put. With
    // left 0.2 and right 0.5, a dx of 0.4 would give 0.6 but is held at 0.42, so the edges cannot
    // cross.
    if (c == 0 || c == 2)
        minX = std::min(std::max(S.left() + dx, 0.0), S.right() - 0.08);
    if (c == 1 || c == 3)
        maxX = std::max(S.left() + 0.08, std::min(S.right() + dx, 1.0));
    if (c == 0 || c == 1)
        minY = std::min(std::max(S.top() + dy, 0.0), S.bottom() - 0.08);
    if (c == 2 || c == 3)
        maxY = std::max(S.top() + 0.08, std::min(S.bottom() + dy, 1.0));
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

void SigCropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, 12, 12);
    p.setClipPath(clip);
    p.fillRect(bounds, Qt::white);
    const QColor check = QColor::fromRgbF(0.914f, 0.92f, 0.941f);
    for (int y = 0; y < height(); y += 8) {
        // Every second row starts one square further right, and the step of 16 leaves a white gap
        // between grey squares.
        const int start = (y / 8) % 2 == 0 ? 0 : 8;
        for (int x = start; x < width(); x += 16)
            p.fillRect(QRect(x, y, 8, 8), check);
    }
    const QRectF I = imageRect();
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(I, m_image);
    }
    const QRectF C = cropInView();
    QPainterPath dim;
    // With the odd-even rule the crop lies inside both rectangles and stays unfilled, so only the
    // surroundings are darkened.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(bounds);
    dim.addRect(C);
    p.fillPath(dim, QColor(15, 20, 30, int(std::lround(0.28 * 255))));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawRect(C);

    QPainterPath marks;
    // sx and sy point from each corner towards the inside, so one loop draws all four L-shaped
    // marks with 14-point arms, set 2 points outside the frame.
    const struct {
        QPointF corner;
        double sx, sy;
    } corners[] = {{{C.left() - 2, C.top() - 2}, 1, 1},
                   {{C.right() + 2, C.top() - 2}, -1, 1},
                   {{C.left() - 2, C.bottom() + 2}, 1, -1},
                   {{C.right() + 2, C.bottom() + 2}, -1, -1}};
    for (const auto& k : corners) {
        marks.moveTo(k.corner + QPointF(14 * k.sx, 0));
        marks.lineTo(k.corner);
        marks.lineTo(k.corner + QPointF(0, 14 * k.sy));
    }
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(marks);

    // The outline follows the clip's own edge and would be trimmed by it, so clipping ends first.
    p.setClipping(false);
    p.setPen(QPen(resolvedCGColor(this, DSPalette::border()), 1));
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SigCropView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    m_drag = hitTest(cropInView(), p);
    // Kept for the whole drag. Adding up small steps instead would let the crop drift from the
    // pointer once it had been stopped at an edge.
    m_dragStartCrop = m_crop;
    m_dragStartPoint = p;
}

void SigCropView::mouseMoveEvent(QMouseEvent* event)
{
    const QRectF I = imageRect();
    // A view no larger than the insets leaves no width or height to divide by.
    if (!m_drag || I.width() <= 0 || I.height() <= 0)
        return;
    const QPointF p = event->position();
    // Converts points to fractions of the image: 50 points across a 200-point image is 0.25.
    const double dx = (p.x() - m_dragStartPoint.x()) / I.width();
    const double dy = (p.y() - m_dragStartPoint.y()) / I.height();
    m_crop = dragged(m_dragStartCrop, *m_drag, dx, dy);
    update();
}

void SigCropView::mouseReleaseEvent(QMouseEvent*)
{
    const bool wasDragging = m_drag.has_value();
    // Cleared before the callback, so code reading drag() there sees no drag. A press that grabbed
    // something but never moved also reports the unchanged crop.
    m_drag.reset();
    if (wasDragging && onCropChange)
        onCropChange(m_crop);
}

void SigCropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (canAcceptImageDrag(event->mimeData())) {
        // Asks for a copy whatever the source proposed, so that a source offering a move is not
        // told to remove its original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SigCropView::dropEvent(QDropEvent* event)
{
    if (acceptImageDrop(event->mimeData(), onDropURL, onDropImage)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace davu
