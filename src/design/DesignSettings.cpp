/*
 * Forwards each call to the shared settings store and adds no defaults, so the caller decides what
 * a missing value means, for example with value_or().
 */
#include "design/DesignSettings.h"

#include "platform/core/Settings.h"

namespace davu::designsettings {

std::optional<qint64> readInteger(const QString& key) { return Settings::shared().integer(key); }
std::optional<bool> readBoolean(const QString& key) { return Settings::shared().boolean(key); }
std::optional<double> readNumber(const QString& key) { return Settings::shared().number(key); }
void writeInteger(const QString& key, qint64 value) { Settings::shared().setInteger(key, value); }

} // namespace davu::designsettings
