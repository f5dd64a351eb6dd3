#pragma once
// The numbers of voice notes: the clock text, stored durations made safe,
// the meter level of a power reading and the waveform's bars of a take.
#include <QString>

#include <vector>

namespace davu::VoiceNoteMath {

// The longest duration taken at its word (a day); longer ones are clamped.
inline constexpr double maximumDuration = 24 * 60 * 60;

// A stored duration (sidecar, PDF key) made safe to show and convert:
// not finite or negative gives 0, more than a day gives a day.
double saneDuration(double seconds);
// Whole seconds as "m:ss" (0:05, 1:30, 75:00; no hour field).
QString formatDuration(double seconds);
// The meter level 0 ... 1 of an average power in decibels of full scale.
double levelForPower(double decibels);
// count buckets over levels, each the loudest level of its stretch; levels
// repeat when there are fewer than buckets. Empty for no levels or count 0.
std::vector<double> resampleLevels(const std::vector<double>& levels, int count);

} // namespace davu::VoiceNoteMath
