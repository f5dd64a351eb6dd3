/*
 * Draws a pill-shaped chip whose look depends on two states: selection, set from outside through
 * setSelected, and hovering, kept by the base class. Changing the selection goes through
 * refreshLook, which recolours the layer and asks for a repaint; paintContent then picks the
 * matching title weight and colour. The width is fixed by sizeHint, whose sums must agree with the
 * offsets used in painting.
 */
#include "editor/sheets/AssetGroupChip.h"

#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "editor/sheets/AssetImages.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace davu {

AssetGroupChip::AssetGroupChip(const QString& title, const QString& coverAsset, Handler action, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(action), parent), m_title(title), m_cover(coverAsset)
{
    setToolTip(title);
    setAccessibleName(title);
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layer().setCornerRadius(17);
    collapseHitTesting();
    refreshLook();
}

void AssetGroupChip::setSelected(bool selected)
{
    m_selected = selected;
    refreshLook();
}

QFont AssetGroupChip::titleFont() const
{
    return DSFont::system(12.5, m_selected ? QFont::DemiBold : QFont::Medium);
}

QSize AssetGroupChip::sizeHint() const
{
    // Measured in the selected weight so selecting never truncates the title.
    // Rounded up, and a point spare: a title measured a fraction short is elided.
    const QFont bold = DSFont::system(12.5, QFont::DemiBold);
    // A title measuring 50.2 becomes 51, then 52 with the spare point, for a chip 100 wide.
    // paintContent takes 36 on the left and 12 on the right, which leaves exactly those 52.
    const int title = int(std::ceil(QFontMetricsF(bold).horizontalAdvance(m_title))) + 1;
    return QSize(4 + 26 + 6 + title + 12, 34);
}

void AssetGroupChip::refreshLook()
{
    // Selection wins over hovering: a selected chip looks the same under the pointer.
    if (m_selected) {
        layer().setBackgroundColor(resolvedCGColor(this, DSPalette::accentSoft()));
        layer().setBorderWidth(1.5);
        layer().setBorderColor(resolvedCGColor(this, DSPalette::accent()));
    } else {
        layer().setBackgroundColor(
            resolvedCGColor(this, isHovering() ? DSPalette::hover() : DSPalette::subtleBackground()));
        layer().setBorderWidth(0);
    }
    update();
}

void AssetGroupChip::paintContent(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a cover the title still starts at 36, so titles line up from chip to chip.
    if (!m_cover.isEmpty())
        drawAssetArt(painter, m_cover, QRectF(4, (height() - 26) / 2.0, 26, 26));
    painter.setFont(titleFont());
    painter.setPen(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::textPrimary()));
    const QRectF text(36, 0, width() - 36 - 12, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(text.width())));
}

} // namespace davu
