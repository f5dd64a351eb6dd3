/*
 * Turns raw voice-note numbers into values fit to show, answering unusable input with 0 or an
 * empty result instead of an error.
 */
#include "editor/sheets/VoiceNoteMath.h"

#include <algorithm>
#include <cmath>

namespace davu::VoiceNoteMath {

double saneDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return std::min(seconds, maximumDuration);
}

QString formatDuration(double seconds)
{
    // The cast drops the fraction: 59.9 reads 0:59. Clamping first keeps the value within qint64.
    const auto whole = qint64(saneDuration(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double levelForPower(double decibels)
{
    // NaN would pass through clamp. Minus infinity needs no case, as pow makes it 0.
    if (std::isnan(decibels))
        return 0;
    // -20 dB is an amplitude of 0.1, its root 0.316, so the level is about 0.44; full level is
    // reached near -5.8 dB.
    const double level = 1.4 * std::sqrt(std::pow(10.0, decibels / 20));
    return std::clamp(level, 0.0, 1.0);
}

std::vector<double> resampleLevels(const std::vector<double>& levels, int count)
{
    const auto n = qint64(levels.size());
    if (n == 0 || count <= 0)
        return {};
    std::vector<double> out(size_t(count), 0.0);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 start = i * n / count;
        // At least one level per bucket, or max_element would have nothing to point at. With 3
        // levels and 6 buckets, buckets 0 and 1 both cover level 0.
        const qint64 end = std::min(std::max(start + 1, (i + 1) * n / count), n);
        out[size_t(i)] = *std::max_element(levels.begin() + start, levels.begin() + end);
    }
    return out;
}

} // namespace davu::VoiceNoteMath
