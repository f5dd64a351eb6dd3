#pragma once

#include "platform/gui/IconImage.h"

#include <QString>
#include <QStringList>

namespace davu {

// Named icons: the system symbols and the image assets that the interface asks
// for by name, served from one table (resources/icons/icons.tsv) over the
// pinned open icon set compiled into the binary. An unknown name gives a null
// image; the caller's view keeps its size and draws nothing.
namespace SystemIcons {

enum class Weight { regular, medium, semibold, bold };

// A template symbol at a point size and weight; its image is square with a
// side of about the point size.
IconImage symbol(const QString& name, qreal pointSize, Weight weight = Weight::regular,
                 const QString& accessibilityDescription = {});

// An image asset by its full name ("ReroDarez/ui-close", "sig-…"). Assets of
// the table come first; other subsystems may add raster or SVG files under
// the resource folder ":/davu/assets/<name>.png" or ".svg".
IconImage asset(const QString& name);

// Names listed in the table, for checks of the table itself.
QStringList symbolNames();
QStringList assetNames();

} // namespace SystemIcons
} // namespace davu
