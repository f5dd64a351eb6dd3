#pragma once

#include <QString>
#include <optional>

// The few stored values the design system reads and writes, through the
// application's settings store. Each reader tells "absent or of another type"
// (none) from a stored value.
namespace davu::designsettings {

std::optional<qint64> readInteger(const QString& key);
std::optional<bool> readBoolean(const QString& key);
std::optional<double> readNumber(const QString& key);
void writeInteger(const QString& key, qint64 value);

} // namespace davu::designsettings
