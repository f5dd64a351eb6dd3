#pragma once

#include <QString>
#include <vector>

namespace davu {

// The fixed catalogue of stamp pictures, by asset name, in picker order.
namespace StampRegistry {
struct StampGroup {
    QString name;
    std::vector<QString> assetNames;
    QString title() const; // catalog text of "StampStyle <name>"
};
const std::vector<StampGroup>& groups();
// The stamp's title from its asset name; any text is accepted.
QString displayName(const QString& assetName);
} // namespace StampRegistry

} // namespace davu
