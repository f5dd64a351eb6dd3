#pragma once

#include "platform/gui/IconImage.h"

#include <QString>

namespace davu {

// A square template image of side points drawn from the icon id's asset
// ("sig-" ids by their own name, others under "ReroDarez/"), optionally
// mirrored left to right; null when the asset does not exist.
IconImage tintedToolIconImage(const QString& iconID, bool mirrored, qreal side);

} // namespace davu
