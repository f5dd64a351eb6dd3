#pragma once

#include "platform/gui/IconImage.h"
#include "platform/gui/SystemIcons.h"

#include <QString>

class QWidget;

namespace davu {

// The image an icon id names: an id beginning with "sig-" is an asset of that
// very name; any other id is the asset "ReroDarez/" followed by the id.
IconImage iconImageForID(const QString& iconID);

// A tool's icon; the selected look tries the "-selected" variant first.
IconImage toolIconImage(const QString& iconID, bool selected);

// A system symbol by name; none when the set has no such symbol.
IconImage systemSymbolImage(const QString& name, qreal pointSize,
                            SystemIcons::Weight weight = SystemIcons::Weight::regular,
                            const QString& accessibilityDescription = {});

// Views that draw palette colours themselves redraw when their appearance
// changes.
void redrawOnAppearanceChange(QWidget* view);

} // namespace davu
