/*
 * Draws and measures one-line text itself and hands wrapping text to QLabel. Colour goes from
 * setTextColor through a callback registered with ThemeCenter to applyColor, which stores the
 * resolved value for the one-line painter and puts it in the palette for QLabel's own painting.
 * Setters that change the space needed call updateGeometry, so layouts ask for the size hints
 * again. shownText works out the truncation from the current width on each call, so nothing needs
 * invalidating on resize.
 */
#include "design/DSLabel.h"

#include "design/DSFont.h"

#include "design/Theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace davu {

DSLabel::DSLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Inside buttons a label would otherwise draw in the button-text role.
    setForegroundRole(QPalette::WindowText);
    setTextColor(DSPalette::textPrimary());
}

void DSLabel::setTextColor(const DSColor& color)
{
    m_color = color;
    // The callback captures no colour: it reads m_color through applyColor when it runs, so it
    // resolves the colour set last.
    ThemeCenter::shared().registerView(this, QStringLiteral("text"), [](QWidget* v) {
        static_cast<DSLabel*>(v)->applyColor();
    });
}

void DSLabel::applyColor()
{
    m_resolved = m_color.current();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_resolved);
    pal.setColor(QPalette::Text, m_resolved);
    pal.setColor(QPalette::ButtonText, m_resolved);
    setPalette(pal);
    update();
}

void DSLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void DSLabel::setLineBreak(LineBreak mode)
{
    m_lineBreak = mode;
    setWordWrap(mode == LineBreak::wrap);
    if (mode == LineBreak::wrap) {
        // A wrapping label's height follows its width, however it was set up.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    updateGeometry();
    update();
}

void DSLabel::setMaximumLines(int lines)
{
    m_maxLines = lines;
    // The height is fixed from the font in use at this call, so set the font first. With a line
    // spacing of 16, three lines give 16 * 3 + 1 = 49; zero or less lifts the limit.
    if (lines > 0)
        setMaximumHeight(fontMetrics().lineSpacing() * lines + 1);
    else
        setMaximumHeight(QWIDGETSIZE_MAX);
    updateGeometry();
}

void DSLabel::setCompressible(bool compressible)
{
    m_compressible = compressible;
    updateGeometry();
}

void DSLabel::setKeptTail(int characters)
{
    m_keptTail = std::max(characters, 0);
    updateGeometry();
    update();
}

QString DSLabel::shownText() const
{
    const QString all = text();
    const int width = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    switch (m_lineBreak) {
    case LineBreak::truncateTail: {
        // Plain eliding is enough when no tail is kept, the tail would be the whole text, or
        // everything fits. Otherwise only the head is elided, in the width left by the tail:
        // "Invoices 12" with 3 kept characters shortens "Invoices" and appends " 12" whole.
        if (m_keptTail <= 0 || m_keptTail >= all.size() || metrics.horizontalAdvance(all) <= width)
            return metrics.elidedText(all, Qt::ElideRight, width);
        const QString tail = all.right(m_keptTail);
        return metrics.elidedText(all.left(all.size() - m_keptTail), Qt::ElideRight,
                                  width - metrics.horizontalAdvance(tail))
               + tail;
    }
    case LineBreak::truncateMiddle:
        return metrics.elidedText(all, Qt::ElideMiddle, width);
    case LineBreak::clip:
    case LineBreak::wrap:
        break;
    }
    return all;
}

int DSLabel::naturalWidth() const
{
    // Rounded up, because a width of 40.2 cut to 40 would elide text that should just fit.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

QSize DSLabel::sizeHint() const
{
    if (m_lineBreak == LineBreak::wrap)
        return QLabel::sizeHint();
    return QSize(naturalWidth(), fontMetrics().height());
}

QSize DSLabel::minimumSizeHint() const
{
    if (m_lineBreak == LineBreak::wrap)
        return QLabel::minimumSizeHint();
    if (!m_compressible)
        return QSize(naturalWidth(), fontMetrics().height());
    // At least an ellipsis and the kept tail.
    const bool keeps = m_lineBreak == LineBreak::truncateTail && m_keptTail > 0 && m_keptTail < text().size();
    // Without a kept tail this is empty, so the minimum width is 0 and a layout may squeeze the
    // label away entirely.
    const QString least = keeps ? QStringLiteral("\u2026") + text().right(m_keptTail) : QString();
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(least))), fontMetrics().height());
}

void DSLabel::paintEvent(QPaintEvent* event)
{
    if (m_lineBreak == LineBreak::wrap) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(m_resolved);
    p.setFont(font());
    const QRect r = contentsRect();
    // In clip mode shownText returns the whole text, so this rectangle is what cuts it off.
    p.setClipRect(r);
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, shownText());
}

DSLabel* makeTextLabel(const QString& text, qreal points, QFont::Weight weight, const DSColor& color)
{
    // Created without a parent; the caller has to put it in a layout or give it an owner.
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(points, weight));
    label->setTextColor(color);
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace davu
