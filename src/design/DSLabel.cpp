#include "design/DSLabel.h"

#include "design/DSFont.h"

#include "design/Theme.h"

#include <QEvent>
#include <QPainter>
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

int DSLabel::naturalWidth() const
{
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
    return QSize(m_compressible ? 0 : naturalWidth(), fontMetrics().height());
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
    QString shown = text();
    if (m_lineBreak == LineBreak::truncateTail)
        shown = fontMetrics().elidedText(shown, Qt::ElideRight, r.width());
    else if (m_lineBreak == LineBreak::truncateMiddle)
        shown = fontMetrics().elidedText(shown, Qt::ElideMiddle, r.width());
    p.setClipRect(r);
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, shown);
}

DSLabel* makeTextLabel(const QString& text, qreal points, QFont::Weight weight, const DSColor& color)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(points, weight));
    label->setTextColor(color);
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace davu
