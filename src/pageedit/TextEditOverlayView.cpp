/*
 * Paints the outlines and the short message of the text-edit tool over the page view. The setters
 * store rectangles already in this widget's coordinates and schedule a repaint; paintEvent reads
 * that stored state and converts nothing. A message ends by its deadline, which visibleFlash
 * checks at each paint, so the timer started by flash only has to cause one more repaint.
 */
#include "pageedit/TextEditOverlayView.h"

#include "design/DSFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace davu {

TextEditOverlayView::TextEditOverlayView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TextEditOverlayView::setBlockRects(QList<QRectF> rects)
{
    m_blockRects = std::move(rects);
    update();
}

void TextEditOverlayView::setImageRects(QList<QRectF> rects)
{
    m_imageRects = std::move(rects);
    update();
}

void TextEditOverlayView::setClipRect(std::optional<QRectF> clip)
{
    // Without a clip, paintEvent falls back to the whole widget.
    m_clipRect = clip;
    update();
}

void TextEditOverlayView::flash(const QString& text)
{
    m_flashText = text;
    m_hasFlash = true;
    m_flashUntil = QDeadlineTimer(1600);
    update();
    QPointer<TextEditOverlayView> self(this);
    // Fires 100 ms after the 1600 ms deadline, so the repaint finds the message expired and erases
    // it. A timer left from an earlier flash merely repaints, since the newer deadline decides.
    QTimer::singleShot(1700, this, [self] {
        if (self)
            self->update();
    });
}

std::optional<QString> TextEditOverlayView::visibleFlash() const
{
    // The deadline starts as Forever, so the flag is what keeps an empty message box from showing
    // before the first flash.
    if (!m_hasFlash || m_flashUntil.hasExpired())
        return std::nullopt;
    return m_flashText;
}

void TextEditOverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF clip = m_clipRect.value_or(QRectF(rect()));
    painter.save();
    painter.setClipRect(clip);
    auto outline = [&](const QList<QRectF>& rects, QColor color, qreal dash) {
        QPen pen(color, 1.2);
        // Qt counts dashes in pen widths, so lengths are divided by 1.2: a dash of 5 becomes 4.17
        // widths, drawn 5 pixels long.
        pen.setDashPattern({dash / 1.2, 3 / 1.2});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QRectF& r : rects) {
            const QRectF grown = r.adjusted(-2, -2, 2, 2);
            if (grown.isEmpty() || !grown.intersects(clip))
                continue;
            painter.drawRoundedRect(grown, 3, 3);
        }
    };
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(0.9);
    outline(m_blockRects, accent, 5);
    outline(m_imageRects, QColor(255, 149, 0, int(0.85 * 255)), 6);
    // Drops the page clip, so the message can lie outside the pages.
    painter.restore();

    if (const std::optional<QString> text = visibleFlash()) {
        // The interface font at 12 points (logical pixels), as the rest of the chrome.
        const QFont font = DSFont::system(12, QFont::Medium);
        painter.setFont(font);
        const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, *text);
        // 60 points below the top edge, as a box of the text's size plus margins.
        const QRectF box((width() - size.width()) / 2 - 8, 60 - size.height() - 8, size.width() + 16, size.height() + 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(0.75 * 255)));
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, *text);
    }
}

} // namespace davu
