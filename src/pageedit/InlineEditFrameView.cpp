/*
 * Draws a dashed frame around an edit box and turns drags on its child widgets into move and
 * resize callbacks. The constructor creates the parts once; layoutAround places them and stores
 * the ring that paintEvent strokes. The widget's mask is rebuilt after each layout, because it
 * decides both what is drawn and what takes clicks. A drag changes nothing here by itself: the
 * callback's receiver works out the new box, and the frame follows when layoutAround is called
 * with it.
 */
#include "pageedit/InlineEditFrameView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "pageedit/InlineEditLayout.h"
#include "strings/Strings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace davu {

namespace {

Qt::CursorShape resizeCursor(EditFrameHandle handle)
{
    switch (handle) {
    case EditFrameHandle::nw:
    case EditFrameHandle::se:
        return Qt::SizeFDiagCursor;
    case EditFrameHandle::ne:
    case EditFrameHandle::sw:
        return Qt::SizeBDiagCursor;
    case EditFrameHandle::n:
    case EditFrameHandle::s:
        return Qt::SizeVerCursor;
    case EditFrameHandle::e:
    case EditFrameHandle::w:
        return Qt::SizeHorCursor;
    }
    return Qt::ArrowCursor;
}

// A soft shadow: the shape filled a few times, growing and fading, offset down.
void drawShadow(QPainter& p, const QPainterPath& shape, double alpha, double blur, double offsetDown)
{
    p.save();
    p.setPen(Qt::NoPen);
    // At least one grown layer is drawn, even for a blur below 1. With alpha 0.25 and blur 2 there
    // are three fills of alpha 21 each: grown by 2, grown by 1, and the shape itself. They overlap
    // fully under the shape and singly at the rim, which makes the fade.
    const int steps = std::max(1, int(blur));
    for (int i = steps; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(2.0 * i);
        stroker.setJoinStyle(Qt::RoundJoin);
        // A stroke is centred on the outline, so a width of 2i reaches i outwards. The stroke
        // alone would be a hollow band; uniting it with the shape fills the middle.
        const QPainterPath grown = stroker.createStroke(shape).united(shape);
        p.setBrush(QColor(0, 0, 0, int(255 * alpha / (steps + 1))));
        p.drawPath(grown.translated(0, offsetDown));
    }
    p.setBrush(QColor(0, 0, 0, int(255 * alpha / (steps + 1))));
    p.drawPath(shape.translated(0, offsetDown));
    p.restore();
}

void drawHandle(QPainter& p, const QRectF& bounds, const QWidget* view)
{
    // The drawn square is 12 wide inside a part of 26, so a handle can be grabbed well beside its
    // visible mark.
    QRectF square(0, 0, 12, 12);
    square.moveCenter(bounds.center());
    QPainterPath path;
    path.addRoundedRect(square, 2.5, 2.5);
    drawShadow(p, path, 0.25, 2, 1);
    p.fillPath(path, Qt::white);
    QPen pen(resolvedCGColor(view, DSPalette::accent()), 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The inset is half the pen's width of 1.5, which keeps the border inside the white square.
    p.drawRoundedRect(square.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
}

void drawMoveButton(QPainter& p, const QRectF& bounds, const QWidget* view)
{
    QRectF disc(0, 0, 28, 28);
    disc.moveCenter(bounds.center());
    QPainterPath path;
    path.addEllipse(disc);
    drawShadow(p, path, 0.28, 4, 2);
    p.fillPath(path, resolvedCGColor(view, DSPalette::accent()));
    p.setPen(QPen(resolvedCGColor(view, DSPalette::surface()), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    const IconImage symbol = systemSymbolImage(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), 12,
                                               SystemIcons::Weight::bold);
    if (symbol.isNull())
        return;
    // Leaves 13 by 13 in the middle of the disc of 28.
    const QRectF area = disc.adjusted(7.5, 7.5, -7.5, -7.5);
    QRectF target = area;
    const QSizeF size = symbol.size();
    if (size.width() > 0 && size.height() > 0) {
        // The smaller ratio fits the whole symbol without distortion: one of 26 by 13 is scaled by
        // 0.5 to 13 by 6.5 and then centred.
        const double scale = std::min(area.width() / size.width(), area.height() / size.height());
        target.setSize(size * scale);
        target.moveCenter(area.center());
    }
    p.drawImage(target, symbol.toImage(target.size(), view->devicePixelRatioF(), QColor(Qt::white)));
}

} // namespace

InlineEditFrameView::InlineEditFrameView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The drag callbacks hold a guarded pointer, so a drag reported after the frame is gone does
    // nothing.
    QPointer<InlineEditFrameView> self(this);
    // Later siblings are stacked above earlier ones. Grips are made first, then handles, then the
    // move button, so a handle wins where it overlaps a grip. partAt lists the parts in the same
    // order; change both together.
    for (int i = 0; i < 4; ++i) {
        auto* grip = new ChromeDragView(this);
        grip->onDrag = [self](QPointF delta, Phase phase) {
            if (self && self->onMove)
                self->onMove(delta, phase);
        };
        m_grips.append(grip);
    }
    for (EditFrameHandle handle : allEditFrameHandles) {
        auto* view = new ChromeDragView(this);
        view->resize(int(handleSide), int(handleSide));
        view->setCursor(resizeCursor(handle));
        view->drawBody = [view](QPainter& p, const QRectF& bounds) { drawHandle(p, bounds, view); };
        view->onDrag = [self, handle](QPointF delta, Phase phase) {
            if (self && self->onResize)
                self->onResize(handle, delta, phase);
        };
        m_handles.insert(handle, view);
    }
    m_moveButton = new ChromeDragView(this);
    m_moveButton->resize(int(moveButtonSide), int(moveButtonSide));
    m_moveButton->setToolTip(Strings::inlineEditMove());
    m_moveButton->setAccessibleName(Strings::inlineEditMove());
    ChromeDragView* button = m_moveButton;
    m_moveButton->drawBody = [button](QPainter& p, const QRectF& bounds) { drawMoveButton(p, bounds, button); };
    m_moveButton->onDrag = [self](QPointF delta, Phase phase) {
        if (self && self->onMove)
            self->onMove(delta, phase);
    };
    // Colours are read when drawing; a change of appearance only redraws.
    ThemeCenter::shared().registerView(this, QStringLiteral("frame"), [](QWidget* view) {
        view->update();
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->update();
    });
    updateHitRegion();
}

void InlineEditFrameView::setDragReference(QWidget* view)
{
    // Parts can be moved by layoutAround while they are being dragged. They all get the same
    // reference view, so their deltas do not depend on a part's own changing position.
    for (ChromeDragView* grip : m_grips)
        grip->setReference(view);
    for (ChromeDragView* handle : std::as_const(m_handles))
        handle->setReference(view);
    m_moveButton->setReference(view);
}

void InlineEditFrameView::layoutAround(const QRectF& box, bool moveButtonAbove)
{
    const QRectF ring = box.adjusted(-2.5, -2.5, 2.5, 2.5);
    // The margin of 2 used for both updates covers the pen and its smoothed edge, which reach past
    // the ring's own rectangle.
    if (!m_ring || *m_ring != ring) {
        // Only the old and the new ring are redrawn; the parts are views of their own.
        if (m_ring)
            update(m_ring->adjusted(-2, -2, 2, 2).toAlignedRect());
        m_ring = ring;
        update(ring.adjusted(-2, -2, 2, 2).toAlignedRect());
    }
    const QRectF& r = *m_ring;
    // The strips lie just outside the ring, 8 thick. Top and bottom are 16 wider and take the
    // corners, so the side strips need only the ring's height. The order matches m_grips: top,
    // bottom, left, right.
    const QRectF strips[4] = {QRectF(r.left() - 8, r.top() - 8, r.width() + 16, 8),
                              QRectF(r.left() - 8, r.bottom(), r.width() + 16, 8),
                              QRectF(r.left() - 8, r.top(), 8, r.height()),
                              QRectF(r.right(), r.top(), 8, r.height())};
    for (int i = 0; i < 4; ++i)
        m_grips[i]->setGeometry(strips[i].toRect());
    // Both the choice of handles and their centres come from the box itself, not from the ring,
    // which is 2.5 larger on each side.
    const QList<EditFrameHandle> shown = visibleEditHandles(box.width(), box.height());
    for (EditFrameHandle handle : allEditFrameHandles) {
        ChromeDragView* view = m_handles.value(handle);
        view->setVisible(shown.contains(handle));
        // Hidden handles are moved too, so they are already in place when the box grows enough to
        // show them.
        const QPointF origin = editHandleCenter(handle, box) - QPointF(handleSide / 2, handleSide / 2);
        view->move(origin.toPoint());
    }
    // The button is 34 high, so a centre 26 from the ring leaves 9 between them. The grip strip
    // takes 8 of that and stays free of the button.
    const QPointF center(box.center().x(), moveButtonAbove ? r.top() - 26 : r.bottom() + 26);
    m_moveButton->move((center - QPointF(m_moveButton->width() / 2.0, m_moveButton->height() / 2.0)).toPoint());
    // Has to come after the moves: with the old mask, parts would be cut off at their new places.
    updateHitRegion();
}

QWidget* InlineEditFrameView::partAt(const QPointF& point) const
{
    const QList<QWidget*> order = [this] {
        QList<QWidget*> parts;
        for (ChromeDragView* grip : m_grips)
            parts.append(grip);
        for (EditFrameHandle handle : allEditFrameHandles)
            parts.append(m_handles.value(handle));
        parts.append(m_moveButton);
        return parts;
    }();
    // Walks the list backwards so that the topmost part is found first.
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        // isHidden asks about the part itself; isVisible would also be false whenever a parent is
        // not shown.
        if (!(*it)->isHidden() && QRectF((*it)->geometry()).contains(point))
            return *it;
    }
    return nullptr;
}

void InlineEditFrameView::updateHitRegion()
{
    // Only the parts and the ring take part in hit testing; the rest of the
    // frame lets clicks through to the text box below.
    QRegion region;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            region += child->geometry();
    }
    if (m_ring) {
        // A band about 4 wide along the ring. Without it the mask would cut away the dashed line
        // wherever no part lies over it.
        QRegion band(m_ring->adjusted(-2, -2, 2, 2).toAlignedRect());
        band -= QRegion(m_ring->adjusted(2, 2, -2, -2).toAlignedRect());
        region += band;
    }
    // Qt treats an empty mask as no mask, and the frame would then take every click in its bounds.
    // One pixel stands in for nothing.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

void InlineEditFrameView::paintEvent(QPaintEvent*)
{
    if (!m_ring)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(resolvedCGColor(this, DSPalette::accent()), 1);
    // Dash lengths count in pen widths; at width 1 that is 4 drawn and 3 left open.
    pen.setDashPattern({4, 3});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(*m_ring, 2, 2);
}

} // namespace davu
