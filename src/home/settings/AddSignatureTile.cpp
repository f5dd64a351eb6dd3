/*
 * Builds a button from a plus icon above a title and paints a dashed rounded outline over it. The
 * constructor lays out the two children and applies the first look; refreshLook then sets the
 * background according to the hover state.
 */
#include "home/settings/AddSignatureTile.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace davu {

// The base button gets an empty text because the label shows the title, so the accessible name has
// to be set separately.
AddSignatureTile::AddSignatureTile(const QString& title, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent)
{
    setToolTip(title);
    setAccessibleName(title);
    auto* plus = new VexaIconView;
    plus->setImage(iconImageForID(QStringLiteral("ui-plus")));
    plus->setTintColor(DSPalette::accent());
    plus->setFixedSize(18, 18);
    auto* label = new DSLabel(title);
    label->setFont(DSFont::system(12.5, QFont::DemiBold));
    label->setTextColor(DSPalette::accent());
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    // Equal stretches above and below keep the icon and title centred vertically.
    column->addStretch(1);
    column->addWidget(plus, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    collapseHitTesting();
    refreshLook();
}

void AddSignatureTile::refreshLook()
{
    layer().setCornerRadius(10);
    layer().setBackgroundColor(isHovering() ? resolvedCGColor(this, DSPalette::hover()) : QColor(Qt::transparent));
}

void AddSignatureTile::paintEvent(QPaintEvent* event)
{
    ChromeHoverButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(resolvedCGColor(this, DSPalette::textTertiary()), 1.5);
    // Qt measures dashes in pen widths, so dividing by 1.5 gives dashes of 5 and gaps of 4.
    pen.setDashPattern({5 / 1.5, 4 / 1.5});
    painter.setPen(pen);
    // The inset is half the pen's width, which keeps the whole stroke inside the widget. The
    // radius matches the layer's corners.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
}

} // namespace davu
