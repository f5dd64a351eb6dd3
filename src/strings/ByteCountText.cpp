/*
 * Writes a byte count with the largest fitting decimal unit and the default locale's number
 * format; zero and negative counts share one text.
 */
#include "strings/ByteCountText.h"

#include <QLocale>

namespace davu {

QString byteCountText(qint64 bytes)
{
    const QLocale locale;
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(locale.toString(bytes));
    const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000;
    int unit = 0;
    // With one decimal, 999.95 would print as 1000.0, so 999,950,000 bytes become 1.0 GB. The unit
    // limit keeps the index inside the array.
    while (value >= 999.95 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    // Kilobytes are whole; larger units keep one decimal.
    const int decimals = unit == 0 ? 0 : 1;
    return locale.toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace davu
