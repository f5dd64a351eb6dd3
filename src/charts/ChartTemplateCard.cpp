/*
 * Shows either a template with a rendered preview, name and kind, or the blank start card with an
 * icon and a title. The constructor used fixes m_blank, and layout and painting branch on that
 * flag, because each form creates just its own children. refreshLook sets fill and border from the
 * selected and hover states, and paintContent adds the dashed outline that the blank card has in
 * place of a border.
 */
#include "charts/ChartTemplateCard.h"

#include "charts/ChartRenderer.h"
#include "charts/ChartTexts.h"
#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {

namespace {
DSLabel* nameLabelFor(const QString& text)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(12.5, QFont::DemiBold));
    label->setTextColor(DSPalette::textPrimary());
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    return label;
}
} // namespace

ChartTemplateCard::ChartTemplateCard(const ChartTemplate& chartTemplate, Handler onClick)
    : ChromeHoverButton(QString(), std::move(onClick)), m_blank(false), m_nameLabel(nameLabelFor(chartTemplate.name))
{
    m_kindLabel = new DSLabel(chartKindDisplayName(chartTemplate.spec.chartType));
    m_kindLabel->setFont(DSFont::system(11.5));
    m_kindLabel->setTextColor(DSPalette::textTertiary());
    m_kindLabel->setLineBreak(DSLabel::LineBreak::truncateTail);
    setToolTip(chartTemplate.name);
    setAccessibleName(chartTemplate.name);
    layer().setCornerRadius(12);

    m_box = new DSLayerView(this);
    m_box->layer().setCornerRadius(8);
    m_box->layer().setBackgroundColor(Qt::white);
    m_preview = new VexaIconView;
    m_preview->setParent(m_box);
    // The card shows the chart alone; its headings would not fit.
    ChartSpec spec = chartTemplate.spec;
    // Works on a copy, so the template keeps its title. With both texts empty chartHeaderHeight is
    // 0 and the chart gets the whole area inside the padding.
    spec.title.clear();
    spec.subtitle.clear();
    // Drawn once, at 330 by 208 pixels; a resize changes the view's geometry and does not render
    // the chart again.
    m_preview->setImage(IconImage::fromImage(renderChartImage(spec, 165, 104, 2)));
    m_nameLabel->setParent(this);
    m_kindLabel->setParent(this);
    refreshLook();
    collapseHitTesting();
}

ChartTemplateCard::ChartTemplateCard(const QString& title, Handler onClick)
    : ChromeHoverButton(QString(), std::move(onClick)), m_blank(true), m_nameLabel(nameLabelFor(title))
{
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(12);
    m_icon = new VexaIconView;
    m_icon->setImage(iconImageForID(QStringLiteral("ui-plus")));
    m_icon->setTintColor(DSPalette::accent());
    m_icon->setParent(this);
    m_nameLabel->setParent(this);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    refreshLook();
    collapseHitTesting();
}

void ChartTemplateCard::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    const int lh = m_nameLabel->sizeHint().height();
    if (m_blank) {
        // Icon and title centred as one column.
        const int total = 30 + 8 + lh;
        // With a text height of 16 the column is 54 high; in a card 150 high it starts at 48, and
        // the title follows at 48 + 38 = 86.
        const int top = (height() - total) / 2;
        m_icon->setGeometry((width() - 30) / 2, top, 30, 30);
        m_nameLabel->setGeometry(8, top + 38, width() - 16, lh);
        return;
    }
    m_box->setGeometry(8, 8, width() - 16, 86);
    m_preview->setGeometry(2, 2, m_box->width() - 4, m_box->height() - 4);
    m_nameLabel->setGeometry(10, 8 + 86 + 8, width() - 18, lh);
    const int kh = m_kindLabel->sizeHint().height();
    // bottom() of a QRect is top + height - 1, so the 1 restores the true edge and the 3 is the
    // gap. A name 16 high at 102 puts the kind at 121.
    m_kindLabel->setGeometry(10, m_nameLabel->geometry().bottom() + 1 + 3, width() - 18, kh);
}

void ChartTemplateCard::refreshLook()
{
    QColor fill;
    qreal border = 1.0;
    if (m_selected) {
        fill = resolvedCGColor(this, DSPalette::accentSoft());
        border = 1.5;
    } else if (isHovering()) {
        fill = resolvedCGColor(this, DSPalette::hover());
        // The blank card takes no layer border unless selected, since a solid line would run along
        // its dashed outline.
        border = m_blank ? 0 : 1.0;
    } else if (m_blank) {
        fill = Qt::transparent;
        border = 0;
    } else {
        fill = resolvedCGColor(this, DSPalette::surface());
    }
    layer().setBackgroundColor(fill);
    layer().setBorderWidth(border);
    layer().setBorderColor(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::border()));
    m_nameLabel->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
    update();
}

void ChartTemplateCard::paintContent(QPainter& painter)
{
    if (!m_blank || m_selected)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(resolvedCGColor(this, DSPalette::textTertiary()), 1.5);
    pen.setDashPattern({5 / 1.5, 4 / 1.5}); // Qt dashes are in pen widths
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the pen width of 1.5 is taken off each side, so the stroke is not cut at the widget's
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    painter.restore();
}

void ChartTemplateCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click picks the card at once.
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        // Called through a copy, so the function object survives if the action replaces the
        // handler or deletes this card. Nothing of the card is touched afterwards.
        const std::function<void()> action = onDoubleClick;
        action();
        return;
    }
    ChromeHoverButton::mouseDoubleClickEvent(event);
}

} // namespace davu
