/*
 * Lays out and colours a picker card in two forms, chosen by m_showsTitle: a bordered card with
 * art and text, or bare art. The hover state comes from the base class; refreshLook turns it into
 * background and border and asks for a repaint, and paintContent then draws the picture and title.
 */
#include "editor/sheets/AssetCardButton.h"

#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "editor/sheets/AssetImages.h"

#include <QPainter>

namespace davu {

AssetCardButton::AssetCardButton(const QString& asset, const QString& title, bool showsTitle, Handler action,
                                 QWidget* parent)
    : ChromeHoverButton(QString(), std::move(action), parent), m_asset(asset), m_title(title),
      m_showsTitle(showsTitle)
{
    // The form without a painted title still gives it here, as tooltip and accessible name.
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(12);
    collapseHitTesting();
    refreshLook();
}

void AssetCardButton::refreshLook()
{
    const bool hot = isHovering();
    const DSColor idle = m_showsTitle ? DSPalette::surface() : DSPalette::subtleBackground();
    layer().setBackgroundColor(resolvedCGColor(this, hot ? DSPalette::accentSoft() : idle));
    layer().setBorderWidth(hot ? 1.5 : (m_showsTitle ? 1.0 : 0.0));
    layer().setBorderColor(resolvedCGColor(this, hot ? DSPalette::accent() : DSPalette::border()));
    update();
}

void AssetCardButton::paintContent(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_showsTitle) {
        const QRectF art(width() / 2.0 - 27, height() / 2.0 - 27, 54, 54);
        drawAssetArt(painter, m_asset, art);
        return;
    }
    const QRectF art(width() / 2.0 - 70, 12, 140, 48);
    drawAssetArt(painter, m_asset, art);
    painter.setFont(DSFont::system(12, QFont::Medium));
    painter.setPen(resolvedCGColor(this, isHovering() ? DSPalette::accent() : DSPalette::textSecondary()));
    // On a card 88 high the art spans 12 to 60 and the title 68 to 84; a title wider than the card
    // less 12 is elided.
    const QRectF text(6, art.bottom() + 8, width() - 12, 16);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(text.width())));
}

} // namespace davu
