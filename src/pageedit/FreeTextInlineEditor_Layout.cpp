// The free-text editor's geometry: the box as shown, its chrome laid out at
// the view's zoom, the preview of its fill and border, and the move and
// resize drags of its frame.
#include "pageedit/FreeTextInlineEditor.h"

#include "model/MeasureDrawing.h"
#include "model/ModelHelpers.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditLayout.h"
#include "pageedit/InlineEditPaintView.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineEditTextView.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QTextDocument>

#include <cmath>

namespace davu {

namespace {

// The ring, handles and grips sit this far outside the box, in view points.
constexpr double chromeOutset = 12;
// The text view's margin around the text (its document margin).
constexpr double textMargin = 12;

// Text is measured in page points, at a large size scaled back so that
// hinting does not round advances to whole points.
constexpr double measureScale = 64;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

bool movesTopEdge(EditFrameHandle h)
{
    return h == EditFrameHandle::nw || h == EditFrameHandle::n || h == EditFrameHandle::ne;
}

} // namespace

double FreeTextInlineEditor::neededHeight(const FreeTextAnnotation& box, double width)
{
    QFont font = box.resolvedFont();
    font.setPointSizeF(font.pointSizeF() * measureScale);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font, pointSpaceDevice());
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

QRectF FreeTextInlineEditor::draggedEdges(const QRectF& r, EditFrameHandle h, QPointF d, const QRectF& page)
{
    return draggedByHandle(r, h, d, QSizeF(16, 4), page);
}

QRectF FreeTextInlineEditor::movedWithinPage(const QRectF& r, QPointF d, const QRectF& page)
{
    return keptInside(r.translated(d), page);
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

QRectF FreeTextInlineEditor::visibleRectInLayer() const
{
    auto view = m_view.lock();
    if (!view)
        return rect();
    QWidget* area = scrollTarget ? scrollTarget->viewport() : view->viewWidget();
    if (!area)
        return rect();
    return QRectF(mapFromGlobal(area->mapToGlobal(QPointF(0, 0))), QSizeF(area->size()));
}

QRectF FreeTextInlineEditor::shownInLayer() const { return toLayer(m_shown); }

void FreeTextInlineEditor::refresh()
{
    auto view = m_view.lock();
    if (m_finished || !m_began || !view || !m_host || !parentWidget())
        return;
    if (geometry() != m_host->rect())
        setGeometry(m_host->rect());

    m_draft.text = m_text->toPlainText();
    m_shown = shownRect(m_draft, m_isNew, m_textTouched);
    const QRectF V = toLayer(m_shown);
    const double z = std::max(V.height() / std::max(m_shown.height(), 0.01), 0.01);

    // The box's fill and border as the page will show them, at the zoom.
    const double opacity = std::clamp(m_draft.opacity, 0.0, 1.0);
    m_paint->setGeometry(V.toAlignedRect());
    m_paint->fillColor = std::nullopt;
    if (m_draft.backgroundColor)
        if (std::optional<QColor> fill = colorFromHex(*m_draft.backgroundColor))
            m_paint->fillColor = withAlpha(*fill, opacity);
    m_paint->strokeColor = std::nullopt;
    if (m_draft.borderColor)
        if (std::optional<QColor> stroke = colorFromHex(*m_draft.borderColor)) {
            m_paint->strokeColor = withAlpha(*stroke, opacity);
            m_paint->lineWidth = std::max(z * m_draft.borderWidth, 0.75);
            m_paint->dash.clear();
            for (double d : MeasureMath::dashPattern(m_draft.borderStyle).value_or(std::vector<double>{}))
                m_paint->dash.append(d * z);
        }
    m_paint->update();

    layoutText(V, z);

    const QRectF visible = visibleRectInLayer();
    outsideClickRect = visible;

    // The bar above the box, or below it when there is no room above; the
    // frame's move button on the other side.
    const QRectF E = V.adjusted(-chromeOutset, -chromeOutset, chromeOutset, chromeOutset);
    const StyleBarPlacement placement = placeStyleBar(E.adjusted(-3, -3, 3, 3), m_bar->preferredSize(), visible);
    m_bar->setGeometry(placement.frame.toAlignedRect());
    m_frame->setGeometry(rect());
    m_frame->layoutAround(E, placement.below);

    // The font by the name the inspector and the saved file give it.
    const QString fontName = m_draft.shownFontName();
    m_bar->showStyle(fontName.isEmpty() ? std::nullopt : std::optional<QString>(fontName), m_draft.fontSize,
                     m_draft.fontWeight == FontWeight::bold, m_draft.isItalic,
                     colorFromHex(m_draft.color).value_or(QColor(Qt::black)));
    updateHitRegion();
}

void FreeTextInlineEditor::layoutText(const QRectF& V, double z)
{
    // The text in the draft's font, colour and alignment at the view's zoom.
    QFont font = m_draft.resolvedFont();
    font.setPixelSize(std::max(1, int(std::lround(m_draft.fontSize * z))));
    QColor ink = colorFromHex(m_draft.color).value_or(QColor(Qt::black));
    m_updatingText = true;
    m_text->setFont(font);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Text, withAlpha(ink, std::clamp(m_draft.opacity, 0.0, 1.0)));
    m_text->setPalette(pal);
    QTextOption option = m_text->document()->defaultTextOption();
    const Qt::Alignment align = m_draft.textAlignment == TextAlignmentCode::center ? Qt::AlignHCenter
        : m_draft.textAlignment == TextAlignmentCode::right                          ? Qt::AlignRight
        : m_draft.textAlignment == TextAlignmentCode::justified                      ? Qt::AlignJustify
                                                                                     : Qt::AlignLeft;
    option.setAlignment(align);
    m_text->document()->setDefaultTextOption(option);
    // The text's own box: the shown box without its inner padding.
    const QRectF T = V.adjusted(4 * z, 2 * z, -4 * z, -2 * z);
    const double width = std::max(T.width(), 1.0);
    const int wrapWidth = std::max(1, int(std::lround(width + 2 * textMargin)));
    m_text->setLineWrapColumnOrWidth(wrapWidth);
    m_text->document()->setTextWidth(wrapWidth);
    m_updatingText = false;
    const double m = m_text->document()->size().height() - 2 * textMargin;
    const double slack = std::max(T.height() - m, 0.0);
    const double f = m_draft.verticalAlignment == TextVerticalAlignment::top    ? 0
        : m_draft.verticalAlignment == TextVerticalAlignment::bottom ? 1
                                                                     : 0.5;
    // One spare line below the text, so the next line never scrolls.
    const double spare = std::ceil(QFontMetricsF(font).lineSpacing());
    m_text->setGeometry(QRectF(T.left() - textMargin, T.top() + slack * f - textMargin, width + 2 * textMargin,
                               std::ceil(m) + spare + 2 * textMargin)
                            .toAlignedRect());
}

std::optional<int> FreeTextInlineEditor::caretIndexAtTap() const
{
    if (!m_tapPoint || !pageToLayer())
        return std::nullopt;
    const QPointF p = toLayer(QRectF(*m_tapPoint, QSizeF(0, 0))).topLeft();
    const QRectF near = shownInLayer().adjusted(-chromeOutset, -chromeOutset, chromeOutset, chromeOutset);
    if (!near.contains(p))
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
    const double y = movesTopEdge(handle) ? R->top() : R->bottom() - height;
    m_draft.bounds = QRectF(R->left(), y, R->width(), height);
    m_draft.autoSize = false;
    refresh();
    if (phase == DragPhase::ended && onDraftChanged)
        onDraftChanged();
}

} // namespace davu
