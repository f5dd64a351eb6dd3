/*
 * Builds a fixed square tile whose corner radius and icon inset are derived from its size, with
 * the background set by a theme hook.
 */
#include "design/DSIconTile.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <cmath>

namespace davu {

DSIconTile::DSIconTile(const QString& iconID, const DSColor& background, qreal size, QWidget* parent)
    : DSLayerView(parent), m_icon(new VexaIconView), m_iconID(iconID)
{
    makePassThrough(this);
    layer().setCornerRadius(std::round(size * 0.29));
    // The colour is captured by value, since the hook may run after the constructor's argument is
    // gone.
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [background](QWidget* v) {
        static_cast<DSIconTile*>(v)->layer().setBackgroundColor(background.current());
    });
    m_icon->setImage(iconImageForID(iconID));
    m_icon->setParent(this);
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    // Widgets sit on whole points: the inset is rounded.
    const int inset = int(std::lround(std::max(size * 0.09, 3.0)));
    // Size 40 gives an inset of 4 and an icon 32 wide; size 24 takes the minimum inset of 3,
    // leaving 18.
    m_icon->setGeometry(inset, inset, side - 2 * inset, side - 2 * inset);
}

} // namespace davu
