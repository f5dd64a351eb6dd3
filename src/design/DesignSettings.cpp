#include "design/DesignSettings.h"

#include <QHash>
#include <QVariant>

// Interim store until the settings service lands.
namespace davu::designsettings {
namespace {
QHash<QString, QVariant>& store()
{
    static QHash<QString, QVariant> s;
    return s;
}
} // namespace

std::optional<qint64> readInteger(const QString& key)
{
    const QVariant v = store().value(key);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    return std::nullopt;
}
std::optional<bool> readBoolean(const QString& key)
{
    const QVariant v = store().value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}
std::optional<double> readNumber(const QString& key)
{
    const QVariant v = store().value(key);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toDouble();
    return std::nullopt;
}
void writeInteger(const QString& key, qint64 value) { store().insert(key, QVariant::fromValue(value)); }
} // namespace davu::designsettings
