// The free-text editor's geometry: the box as shown, its chrome laid out at
// the view's zoom, the preview of its fill and border, and the move and
// resize drags of its frame.
#include "pageedit/FreeTextInlineEditor.h"

#include "model/ModelHelpers.h"
#include "pageedit/InlineEditStyleBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <QWheelEvent>

#include <cmath>

namespace davu {

namespace {

constexpr double chromeOutset = 12; // the frame ring around the box, view points
constexpr double handleRadius = 4.5;
constexpr double barGap = 3;

// Text is measured in page points on a 72-dots-per-inch device, at a large
// size scaled back so that hinting does not round advances to whole points.
constexpr double measureScale = 64;
const QPaintDevice* pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

QPointF handleCentre(const QRectF& r, EditFrameHandle h)
{
    switch (h) {
    case EditFrameHandle::nw: return r.topLeft();
    case EditFrameHandle::n: return {r.center().x(), r.top()};
    case EditFrameHandle::ne: return r.topRight();
    case EditFrameHandle::e: return {r.right(), r.center().y()};
    case EditFrameHandle::se: return r.bottomRight();
    case EditFrameHandle::s: return {r.center().x(), r.bottom()};
    case EditFrameHandle::sw: return r.bottomLeft();
    case EditFrameHandle::w: return {r.left(), r.center().y()};
    }
    return r.center();
}

bool movesRight(EditFrameHandle h) { return h == EditFrameHandle::ne || h == EditFrameHandle::e || h == EditFrameHandle::se; }
bool movesLeft(EditFrameHandle h) { return h == EditFrameHandle::nw || h == EditFrameHandle::w || h == EditFrameHandle::sw; }
bool movesTop(EditFrameHandle h) { return h == EditFrameHandle::nw || h == EditFrameHandle::n || h == EditFrameHandle::ne; }
bool movesBottom(EditFrameHandle h) { return h == EditFrameHandle::sw || h == EditFrameHandle::s || h == EditFrameHandle::se; }

} // namespace

double FreeTextInlineEditor::neededHeight(const FreeTextAnnotation& box, double width)
{
    QFont font = box.resolvedFont();
    font.setPointSizeF(font.pointSizeF() * measureScale);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font, pointDevice());
    const QString text = box.text.isEmpty() ? QStringLiteral(" ") : box.text;
    const QRectF bound = fm.boundingRect(QRectF(0, 0, std::max(width - 8, 1.0) * measureScale, 1e9),
                                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    const double textHeight = bound.height() / measureScale;
    const double oneLine = fm.lineSpacing() / measureScale;
    return std::max(std::ceil(textHeight) + 4, std::ceil(oneLine) + 4);
}

QRectF FreeTextInlineEditor::shownRect(const FreeTextAnnotation& draft, bool isNew, bool textTouched)
{
    if (draft.autoSize) {
        if (!isNew && !textTouched)
            return draft.bounds;
        FreeTextAnnotation measured = draft;
        if (measured.text.isEmpty())
            measured.text = QStringLiteral(" ");
        return measured.fittedBounds();
    }
    const QRectF& b = draft.bounds;
    const double need = neededHeight(draft, b.width());
    // Page space is y up: bottom() is the top edge, which stays.
    if (b.height() + 0.01 < need)
        return QRectF(b.left(), b.bottom() - need, b.width(), need);
    return b;
}

QRectF FreeTextInlineEditor::draggedEdges(const QRectF& r, EditFrameHandle h, QPointF d, const QRectF& P)
{
    double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    if (movesRight(h))
        right = std::min(std::max(P.right(), r.left() + 16), std::max(r.left() + 16, r.right() + d.x()));
    if (movesLeft(h))
        left = std::max(std::min(right - 16, P.left()), std::min(right - 16, r.left() + d.x()));
    if (movesBottom(h))
        bottom = std::min(std::max(P.bottom(), r.top() + 4), std::max(r.top() + 4, r.bottom() + d.y()));
    if (movesTop(h))
        top = std::max(std::min(r.bottom() - 4, P.top()), std::min(r.bottom() - 4, r.top() + d.y()));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF FreeTextInlineEditor::movedWithinPage(const QRectF& r, QPointF d, const QRectF& P)
{
    const double x = std::min(std::max(P.left(), r.left() + d.x()), std::max(P.left(), P.right() - r.width()));
    const double y = std::min(std::max(P.top(), r.top() + d.y()), std::max(P.top(), P.bottom() - r.height()));
    return QRectF(QPointF(x, y), r.size());
}

QList<double> FreeTextInlineEditor::dashPattern(BorderStyle style)
{
    switch (style) {
    case BorderStyle::solid: return {};
    case BorderStyle::dashed: return {8, 4};
    case BorderStyle::dotted: return {2, 3};
    case BorderStyle::dashDot: return {8, 4, 2, 4};
    case BorderStyle::dashDotDot: return {8, 4, 2, 4, 2, 4};
    }
    return {};
}

std::optional<QTransform> FreeTextInlineEditor::pageToLayer() const
{
    auto view = m_view.lock();
    if (!view || !parentWidget())
        return std::nullopt;
    QTransform transform = view->pageToViewTransform(int(m_draft.pageIndex));
    QPointF offset = -QPointF(pos());
    if (QWidget* viewWidget = view->viewWidget())
        offset = mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0)));
    return transform * QTransform::fromTranslate(offset.x(), offset.y());
}

QRectF FreeTextInlineEditor::toLayer(const QRectF& pageRect) const
{
    const std::optional<QTransform> t = pageToLayer();
    return t ? t->mapRect(pageRect) : QRectF();
}

std::optional<QRectF> FreeTextInlineEditor::toPage(const QRectF& layerRect) const
{
    const std::optional<QTransform> t = pageToLayer();
    bool invertible = false;
    const QTransform back = t ? t->inverted(&invertible) : QTransform();
    if (!invertible)
        return std::nullopt;
    return back.mapRect(layerRect);
}

QRectF FreeTextInlineEditor::pageRectInLayer() const
{
    auto view = m_view.lock();
    if (!view)
        return rect();
    return toLayer(view->pageGeometry(int(m_draft.pageIndex)).box);
}

QRectF FreeTextInlineEditor::visibleRectInLayer() const { return rect(); }

QRectF FreeTextInlineEditor::shownInLayer() const { return toLayer(m_shown); }

QRectF FreeTextInlineEditor::frameInLayer() const
{
    return shownInLayer().adjusted(-chromeOutset, -chromeOutset, chromeOutset, chromeOutset);
}

void FreeTextInlineEditor::refresh()
{
    auto view = m_view.lock();
    QWidget* host = parentWidget();
    if (m_finished || !m_began || !view || !host)
        return;
    // The layer covers what the page view shows.
    QRect area = host->rect();
    if (QWidget* viewWidget = view->viewWidget())
        area = QRect(host->mapFromGlobal(viewWidget->mapToGlobal(QPoint(0, 0))), viewWidget->size());
    setGeometry(area);

    m_draft.text = m_text->toPlainText();
    m_shown = shownRect(m_draft, m_isNew, m_textTouched);
    const QRectF V = toLayer(m_shown);
    const double z = std::max(V.height() / std::max(m_shown.height(), 0.01), 0.01);

    // The text in the draft's font, colour and alignment at the view's zoom.
    QFont font = m_draft.resolvedFont();
    font.setPixelSize(std::max(1, int(std::lround(m_draft.fontSize * z))));
    QColor ink = colorFromHex(m_draft.color).value_or(QColor(Qt::black));
    ink.setAlphaF(float(std::clamp(m_draft.opacity, 0.0, 1.0)));
    m_updatingText = true;
    m_text->setFont(font);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Text, ink);
    m_text->setPalette(pal);
    QTextOption option = m_text->document()->defaultTextOption();
    const Qt::Alignment align = m_draft.textAlignment == TextAlignmentCode::center ? Qt::AlignHCenter
        : m_draft.textAlignment == TextAlignmentCode::right                          ? Qt::AlignRight
        : m_draft.textAlignment == TextAlignmentCode::justified                      ? Qt::AlignJustify
                                                                                     : Qt::AlignLeft;
    option.setAlignment(align);
    m_text->document()->setDefaultTextOption(option);
    const QRectF T = V.adjusted(4 * z, 2 * z, -4 * z, -2 * z);
    const int textWidth = std::max(1, int(std::lround(T.width())));
    m_text->setLineWrapColumnOrWidth(textWidth);
    m_text->document()->setTextWidth(textWidth);
    m_updatingText = false;
    const double m = m_text->document()->size().height();
    const double slack = std::max(T.height() - m, 0.0);
    const double f = m_draft.verticalAlignment == TextVerticalAlignment::top    ? 0
        : m_draft.verticalAlignment == TextVerticalAlignment::bottom ? 1
                                                                     : 0.5;
    // One spare line below the text, so the next line never scrolls.
    const double spare = std::ceil(QFontMetricsF(font).lineSpacing());
    m_text->setGeometry(QRectF(T.left(), T.top() + slack * f, std::max(T.width(), 1.0), std::ceil(m) + spare)
                            .toAlignedRect());

    // The bar above the frame, or below it when there is no room above.
    const QRectF E = frameInLayer().adjusted(-barGap, -barGap, barGap, barGap);
    const QSize barSize = m_bar->sizeHint();
    const QRectF visible = visibleRectInLayer();
    double y = E.top() - barSize.height();
    if (y < visible.top() + 4)
        y = E.bottom();
    const double x = std::min(std::max(visible.left() + 4, E.left()),
                              std::max(visible.left() + 4, visible.right() - barSize.width() - 4));
    m_bar->setGeometry(QRectF(QPointF(x, y), barSize).toAlignedRect());
    m_bar->raise();
    update();
}

std::optional<int> FreeTextInlineEditor::caretIndexAtTap() const
{
    if (!m_tapPoint || !pageToLayer())
        return std::nullopt;
    const QPointF p = toLayer(QRectF(*m_tapPoint, QSizeF(0, 0))).topLeft();
    if (!frameInLayer().contains(p))
        return std::nullopt;
    const QPoint inViewport = m_text->viewport()->mapFrom(this, p.toPoint());
    const int index = m_text->cursorForPosition(inViewport).position();
    return std::clamp(index, 0, int(m_text->toPlainText().size()));
}

void FreeTextInlineEditor::moveBox(QPointF delta, DragPhase phase)
{
    if (m_finished || !m_began)
        return;
    const std::optional<QRectF> moved = toPage(movedWithinPage(shownInLayer(), delta, pageRectInLayer()));
    if (!moved)
        return; // the view is gone: the box stays where it was
    m_draft.bounds = *moved;
    refresh();
    if (phase == DragPhase::ended && onDraftChanged)
        onDraftChanged();
}

void FreeTextInlineEditor::resizeBox(EditFrameHandle handle, QPointF delta, DragPhase phase)
{
    if (m_finished || !m_began)
        return;
    if (phase == DragPhase::began)
        m_dragHugging = std::abs(m_shown.height() - neededHeight(m_draft, m_shown.width())) < 0.5;
    const std::optional<QRectF> R = toPage(draggedEdges(shownInLayer(), handle, delta, pageRectInLayer()));
    if (!R)
        return;
    const double need = neededHeight(m_draft, R->width());
    const bool sideways = handle == EditFrameHandle::e || handle == EditFrameHandle::w;
    const double height = sideways && m_dragHugging ? need : std::max(R->height(), need);
    // Page space is y up: the top handles keep the bottom edge (R's top()), the others the top edge.
    const double y = movesTop(handle) ? R->top() : R->bottom() - height;
    m_draft.bounds = QRectF(R->left(), y, R->width(), height);
    m_draft.autoSize = false;
    refresh();
    if (phase == DragPhase::ended && onDraftChanged)
        onDraftChanged();
}

std::optional<EditFrameHandle> FreeTextInlineEditor::handleAt(QPointF point) const
{
    const QRectF E = frameInLayer();
    for (EditFrameHandle h : allEditFrameHandles) {
        const QPointF c = handleCentre(E, h);
        if (std::abs(point.x() - c.x()) <= handleRadius + 3 && std::abs(point.y() - c.y()) <= handleRadius + 3)
            return h;
    }
    return std::nullopt;
}

void FreeTextInlineEditor::paintEvent(QPaintEvent*)
{
    if (m_finished || !m_began)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF V = shownInLayer();
    const double z = std::max(V.height() / std::max(m_shown.height(), 0.01), 0.01);
    // The box's own fill and border, as the page will show them.
    p.save();
    p.setOpacity(std::clamp(m_draft.opacity, 0.0, 1.0));
    if (m_draft.backgroundColor)
        if (std::optional<QColor> fill = colorFromHex(*m_draft.backgroundColor)) {
            fill->setAlpha(255);
            p.fillRect(V, *fill);
        }
    if (m_draft.borderColor)
        if (std::optional<QColor> stroke = colorFromHex(*m_draft.borderColor)) {
            const double width = std::max(z * m_draft.borderWidth, 0.75);
            QPen pen(*stroke, width);
            if (const QList<double> dash = dashPattern(m_draft.borderStyle); !dash.isEmpty()) {
                QList<qreal> scaled;
                for (double d : dash)
                    scaled << d * z / width; // a pen's dashes are counted in pen widths
                pen.setDashPattern(scaled);
            }
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(V);
        }
    p.restore();
    // The frame that moves and resizes the box.
    const QColor accent = palette().color(QPalette::Highlight);
    const QRectF E = frameInLayer();
    QPen ring(accent, 1, Qt::DashLine);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawRect(E);
    p.setPen(QPen(accent, 1.2));
    p.setBrush(Qt::white);
    for (EditFrameHandle h : allEditFrameHandles)
        p.drawEllipse(handleCentre(E, h), handleRadius, handleRadius);
}

void FreeTextInlineEditor::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    m_lastPoint = point;
    if (const std::optional<EditFrameHandle> handle = handleAt(point)) {
        m_drag = Drag::resize;
        m_dragHandle = *handle;
        resizeBox(*handle, {}, DragPhase::began);
        return;
    }
    if (frameInLayer().contains(point)) {
        m_drag = Drag::move;
        moveBox({}, DragPhase::began);
        return;
    }
    // A press on the page beside the box ends the edit, keeping what was typed.
    m_drag = Drag::none;
    finish();
}

void FreeTextInlineEditor::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_drag == Drag::none) {
        const std::optional<EditFrameHandle> handle = handleAt(point);
        setCursor(handle ? (*handle == EditFrameHandle::n || *handle == EditFrameHandle::s   ? Qt::SizeVerCursor
                            : *handle == EditFrameHandle::e || *handle == EditFrameHandle::w ? Qt::SizeHorCursor
                            : *handle == EditFrameHandle::nw || *handle == EditFrameHandle::se ? Qt::SizeFDiagCursor
                                                                                               : Qt::SizeBDiagCursor)
                         : frameInLayer().contains(point) ? Qt::SizeAllCursor
                                                          : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = point - m_lastPoint;
    m_lastPoint = point;
    if (m_drag == Drag::move)
        moveBox(delta, DragPhase::changed);
    else
        resizeBox(m_dragHandle, delta, DragPhase::changed);
}

void FreeTextInlineEditor::mouseReleaseEvent(QMouseEvent*)
{
    const Drag drag = std::exchange(m_drag, Drag::none);
    if (drag == Drag::move)
        moveBox({}, DragPhase::ended);
    else if (drag == Drag::resize)
        resizeBox(m_dragHandle, {}, DragPhase::ended);
}

void FreeTextInlineEditor::wheelEvent(QWheelEvent* event)
{
    // Scrolling over the layer scrolls the pages under it.
    auto view = m_view.lock();
    QWidget* target = view ? view->viewWidget() : nullptr;
    // A scroll area takes wheel events through its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        target = area->viewport();
    if (!target) {
        event->ignore();
        return;
    }
    const QPointF at = target->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(target, &forwarded);
}

} // namespace davu
