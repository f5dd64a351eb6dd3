#pragma once

#include <QString>
#include <vector>

namespace davu {

// The fixed catalogue of sticker pictures, by asset name, in picker order.
namespace StickerRegistry {
struct StickerGroup {
    QString name;
    std::vector<QString> assetNames;
    QString title() const; // catalog text of "StickerGroup <name>"
};
const std::vector<StickerGroup>& groups();
} // namespace StickerRegistry

} // namespace davu
