#include "charts/ChartColors.h"

namespace davu {

namespace {
// Six characters must remain after dropping white space and every "#"; the
// number is read from their start as a hexadecimal scanner does (an optional
// "0x", then as many digits as there are), so "12345G" reads 0x12345.
std::optional<QColor> readSixDigits(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('#'));
    if (digits.size() != 6)
        return std::nullopt;
    int i = 0;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        i = 2;
    uint n = 0;
    int read = 0;
    for (; i < digits.size(); ++i, ++read) {
        const char16_t c = digits[i].unicode();
        const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
        if (d < 0)
            break;
        n = n * 16 + uint(d);
    }
    if (read == 0)
        return std::nullopt;
    return QColor::fromRgb(int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF));
}
} // namespace

const std::array<QString, 8>& seriesPalette()
{
    static const std::array<QString, 8> palette{
        QStringLiteral("#378ADD"), QStringLiteral("#1D9E75"), QStringLiteral("#EF9F27"), QStringLiteral("#D4537E"),
        QStringLiteral("#7F77DD"), QStringLiteral("#D85A30"), QStringLiteral("#639922"), QStringLiteral("#5DCAA5")};
    return palette;
}

std::vector<QColor> seriesPaletteColors()
{
    std::vector<QColor> colors;
    for (const QString& hex : seriesPalette())
        colors.push_back(readSixDigits(hex).value_or(QColor(Qt::black)));
    return colors;
}

std::vector<QColor> seriesColors(const ChartSpec& spec)
{
    const std::vector<QColor> palette = seriesPaletteColors();
    std::vector<QColor> colors;
    colors.reserve(spec.series.size());
    for (size_t i = 0; i < spec.series.size(); ++i)
        colors.push_back(readSixDigits(spec.series[i].colorHex).value_or(palette[i % palette.size()]));
    return colors;
}

QColor chartTextColor()
{
    return QColor::fromRgbF(0.22f, 0.22f, 0.22f);
}

} // namespace davu
