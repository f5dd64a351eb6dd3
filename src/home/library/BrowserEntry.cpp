/*
 * Picks an entry's label: the override when set, even if empty, otherwise the path's last part.
 */
#include "home/library/BrowserEntry.h"

#include <QFileInfo>

namespace davu {

QString BrowserEntry::displayName() const
{
    return displayNameOverride ? *displayNameOverride : QFileInfo(url).fileName();
}

} // namespace davu
