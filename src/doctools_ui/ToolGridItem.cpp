#include "doctools_ui/ToolGridItem.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>

namespace davu {

namespace {
constexpr int wellSide = 38;
constexpr int inset = 14;
constexpr int symbolSide = 20;
constexpr qreal titlePoints = 13;
// The smallest size a long title is set in before it has to wrap.
constexpr qreal smallestTitlePoints = 11;
} // namespace

ToolGridItem::ToolGridItem(QWidget* parent)
    : ClickableCardView(12, false, parent), m_iconWrap(new DSLayerView(this)), m_iconView(new VexaIconView(m_iconWrap)),
      m_titleField(new DSLabel(QString(), this))
{
    setMinimumSize(cardWidth, cardHeight);
    resize(cardWidth, cardHeight);
    m_iconWrap->layer().setCornerRadius(10);
    m_iconWrap->setGeometry(inset, inset, wellSide, wellSide);
    const int symbolInset = (wellSide - symbolSide) / 2;
    m_iconView->setGeometry(symbolInset, symbolInset, symbolSide, symbolSide);
    m_titleField->setFont(DSFont::system(titlePoints, QFont::DemiBold));
    m_titleField->setTextColor(DSPalette::textPrimary());
    m_titleField->setLineBreak(DSLabel::LineBreak::wrap);
    m_titleField->setMaximumLines(2);
    m_titleField->setTextInteractionFlags(Qt::NoTextInteraction);
    layoutTitle();
    m_titleField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QColor ToolGridItem::wellColor(const QColor& tint)
{
    if (!tint.isValid())
        return tint;
    const auto toWhite = [](float c) { return c + (1.0f - c) * 0.86f; };
    return QColor::fromRgbF(toWhite(tint.redF()), toWhite(tint.greenF()), toWhite(tint.blueF()), 1.0f);
}

void ToolGridItem::configure(const ToolTask& task)
{
    m_toolID = task.id;
    m_iconView->setImage(IconImage());
    m_titleField->setText(QString());
    m_iconWrap->layer().setBackgroundColor(wellColor(task.tint()));
    // A symbol the icon set lacks leaves the well empty.
    m_iconView->setImage(systemSymbolImage(task.sfSymbol, 17, SystemIcons::Weight::semibold, task.title));
    m_iconView->setTintColor(DSColor::fixed(task.tint()));
    m_titleField->setText(task.title);
    fitTitle();
    setToolTip(task.title);
    setAccessibleName(task.title);
}

void ToolGridItem::layoutTitle()
{
    const int titleTop = inset + wellSide + 8;
    m_titleField->setGeometry(inset, titleTop, std::max(0, width() - inset - 12), std::max(0, height() - titleTop - 10));
    fitTitle();
}

void ToolGridItem::fitTitle()
{
    // Below the well the card has room for one line only; a title wider than
    // that line is set a little smaller rather than wrapped into a second
    // line the card would cut off.
    const qreal room = m_titleField->width();
    qreal points = titlePoints;
    QFont font = DSFont::system(points, QFont::DemiBold);
    while (points > smallestTitlePoints && QFontMetricsF(font).horizontalAdvance(m_titleField->text()) > room) {
        points -= 0.5;
        font = DSFont::system(points, QFont::DemiBold);
    }
    if (font != m_titleField->font())
        m_titleField->setFont(font);
}

void ToolGridItem::resizeEvent(QResizeEvent* event)
{
    ClickableCardView::resizeEvent(event);
    layoutTitle();
}

} // namespace davu
