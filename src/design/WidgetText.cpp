/*
 * Doubles ampersands in a copy; a second pass would double them again.
 */
#include "design/WidgetText.h"

namespace davu {

QString mnemonicSafe(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace davu
