/*
 * Turns icon ids and symbol names into images by building an asset name and asking SystemIcons for
 * it. It also registers views with the theme centre for a plain repaint.
 */
#include "design/DesignIcons.h"

#include "design/Theme.h"

namespace davu {

IconImage iconImageForID(const QString& iconID)
{
    if (iconID.startsWith(QLatin1String("sig-")))
        return SystemIcons::asset(iconID);
    return SystemIcons::asset(QStringLiteral("ReroDarez/") + iconID);
}

IconImage toolIconImage(const QString& iconID, bool selected)
{
    // These ids have a single look, so the selected flag plays no part.
    if (iconID.startsWith(QLatin1String("sig-")))
        return SystemIcons::asset(iconID);
    const QString base = QStringLiteral("ReroDarez/") + iconID;
    if (selected) {
        // An empty image tests false, so a tool without a "-selected" asset falls through to its
        // normal icon.
        if (IconImage variant = SystemIcons::asset(base + QStringLiteral("-selected")))
            return variant;
    }
    return SystemIcons::asset(base);
}

IconImage systemSymbolImage(const QString& name, qreal pointSize, SystemIcons::Weight weight,
                            const QString& accessibilityDescription)
{
    return SystemIcons::symbol(name, pointSize, weight, accessibilityDescription);
}

void redrawOnAppearanceChange(QWidget* view)
{
    ThemeCenter::shared().registerView(view, QStringLiteral("redraw"), [](QWidget* v) { v->update(); });
}

} // namespace davu
