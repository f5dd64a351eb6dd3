#include "platform/audio/AacFileWriter.h"
#include "platform/audio/AudioDecoder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace davu;

namespace {

std::vector<int16_t> toneSeconds(double seconds)
{
    std::vector<int16_t> samples(size_t(seconds * 44100));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(9000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
    return samples;
}

void writeTake(const QString& path, const std::vector<int16_t>& samples)
{
    auto writer = AacFileWriter::create(path, {44100, 1});
    // Handed in as a device does: a tenth of a second at a time.
    for (size_t at = 0; at < samples.size(); at += 4410)
        (void)writer.value()->append(samples.data() + at, qsizetype(std::min<size_t>(4410, samples.size() - at)));
    (void)writer.value()->finish();
}

} // namespace

// Recording encodes on the UI thread as the sound arrives: one minute of
// sound must cost a small fraction of a minute.
static void encodeOneMinuteTake(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::vector<int16_t> minute = toneSeconds(60);
    for (auto _ : state)
        writeTake(dir.filePath(QStringLiteral("take.m4a")), minute);
    state.counters["realtime_x"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(encodeOneMinuteTake)->Unit(benchmark::kMillisecond);

// Playback decodes a whole note before it plays (off the UI thread): a ten
// minute note.
static void decodeTenMinuteNote(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.m4a"));
    writeTake(path, toneSeconds(600));
    for (auto _ : state) {
        auto pcm = AudioDecoder::decodeFirstTrack(path, {.sampleRate = 44100});
        benchmark::DoNotOptimize(pcm);
    }
}
BENCHMARK(decodeTenMinuteNote)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
