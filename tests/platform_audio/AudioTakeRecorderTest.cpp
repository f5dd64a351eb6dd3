// A take recorded from generated sound: an AAC file at 44.1 kHz, one channel,
// whose length is the sound captured and which decodes back to the tone.
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioTakeRecorder.h"

#include "support/ExternalTools.h"
#include "support/GeneratedAudioInput.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Sign changes per second of big-endian PCM, halved: the tone's frequency.
double takeToneFrequency(const QByteArray& pcm, int rate)
{
    // Two bytes make one 16-bit sample, and the count is right only for one channel.
    const qsizetype n = pcm.size() / 2;
    int crossings = 0;
    int16_t previous = 0;
    // Only the middle: the encoder fades in and pads the end.
    const qsizetype from = rate / 10, to = n - rate / 10;
    // A tenth of a second is left out at each end, 4410 samples at 44100 Hz, so the sound must
    // last longer than 0.2 s for the window and the divisor below to be positive.
    for (qsizetype i = from; i < to; ++i) {
        const int16_t v = qFromBigEndian<int16_t>(pcm.constData() + i * 2);
        // Zero counts as positive, so -5, 0, 5 is one crossing and not two.
        if ((previous < 0 && v >= 0) || (previous >= 0 && v < 0))
            ++crossings;
        previous = v;
    }
    // A tone crosses zero twice per cycle: 1.5 s at 440 Hz leaves a window of 1.3 s with about
    // 1144 crossings, and 1144 / 2 / 1.3 gives 440.
    return crossings / 2.0 / (double(to - from) / rate);
}

struct TakeProbe {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
};

// Output that is no JSON, or lacks a stream, leaves an empty codec and zeros, so a failed run
// shows up in the caller's comparisons.
TakeProbe probeTake(const QString& path)
{
    const test::ToolRun run = test::runTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_name,sample_rate,channels:format=duration"),
                                    QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject root = QJsonDocument::fromJson(run.out).object();
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().at(0).toObject();
    TakeProbe probe;
    probe.codec = stream.value(QStringLiteral("codec_name")).toString();
    // ffprobe writes the sample rate and the duration as JSON strings but the channel count as a
    // number; toInt() straight on the string value would give 0.
    probe.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    probe.channels = stream.value(QStringLiteral("channels")).toInt();
    probe.duration = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return probe;
}

} // namespace

TEST(AudioTakeRecorder, aTakeIsMonoAacAt44100HzOfTheCapturedLength)
{
    QTemporaryDir dir;
    struct Case {
        PcmFormat input;
        double seconds;
    };
    // The microphone's own format when it does not take 44.1 kHz mono.
    for (const Case& c : {Case{{44100, 1}, 1.5}, Case{{48000, 2}, 0.8}, Case{{16000, 1}, 2.2}}) {
        SCOPED_TRACE(c.input.sampleRate);
        const QString path = dir.filePath(QStringLiteral("take-%1.m4a").arg(c.input.sampleRate));
        auto generated = std::make_unique<test::GeneratedAudioInput>(c.input, 440);
        // The pointer is taken before the move, as the recorder owns the input from then on. The
        // test still pushes sound through it and reads its counters, even after stop(), so the
        // input has to outlive that call.
        test::GeneratedAudioInput* tone = generated.get();
        auto take = AudioTakeRecorder::start(std::move(generated), path);
        ASSERT_TRUE(take.ok()) << take.error().toStdString();
        // Delivered in device-sized pieces.
        for (double at = 0; at < c.seconds - 1e-9; at += 0.1)
            tone->push(std::min(0.1, c.seconds - at));
        // The 1e-9 in the loop above absorbs rounding: eight steps of 0.1 add up to slightly less
        // than 0.8, which would otherwise cause a ninth, nearly empty push.
        EXPECT_NEAR(take.value()->seconds(), c.seconds, 0.01);
        ASSERT_TRUE(take.value()->stop().ok());
        EXPECT_EQ(tone->stops, 1);

        const auto pcm = AudioDecoder::decodeFirstTrack(path, {.sampleRate = 44100});
        ASSERT_TRUE(pcm && pcm->completed);
        // At two bytes per sample, 1.5 s is 66150 samples or 132300 bytes. The 0.06 s allowed is
        // 2646 samples, room for a couple of AAC frames of 1024 samples added by the encoder.
        EXPECT_NEAR(double(pcm->samples.size()) / 2 / 44100, c.seconds, 0.06);
        EXPECT_NEAR(takeToneFrequency(pcm->samples, 44100), 440, 5);

        DAVU_REQUIRE_TOOLS("ffprobe");
        const TakeProbe probe = probeTake(path);
        EXPECT_EQ(probe.codec, QStringLiteral("aac"));
        EXPECT_EQ(probe.sampleRate, 44100);
        EXPECT_EQ(probe.channels, 1);
        EXPECT_NEAR(probe.duration, c.seconds, 0.06);
    }
}

TEST(AudioTakeRecorder, pausedTimeIsLeftOutAndAFailedStartLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paused.m4a"));
    auto generated = std::make_unique<test::GeneratedAudioInput>();
    test::GeneratedAudioInput* tone = generated.get();
    auto take = AudioTakeRecorder::start(std::move(generated), path);
    ASSERT_TRUE(take.ok());
    AudioTakeRecorder& recorder = *take.value();
    tone->push(1.0);
    recorder.pause();
    EXPECT_EQ(tone->pauses, 1);
    tone->push(2.0); // a paused device delivers nothing
    recorder.resume();
    tone->push(0.5);
    // Of the 3.5 s pushed, 1.0 s came before the pause and 0.5 s after resume(); counting the
    // paused push would give 3.5.
    EXPECT_NEAR(recorder.seconds(), 1.5, 0.01);
    ASSERT_TRUE(recorder.stop().ok());
    EXPECT_FALSE(recorder.stop().ok()) << "a take ends once";

    auto refusing = std::make_unique<test::GeneratedAudioInput>();
    // Set before the input is handed over, since start() is what runs into it. The text has to
    // come back unchanged as the recorder's error.
    refusing->startError = QStringLiteral("device busy");
    const QString refusedPath = dir.filePath(QStringLiteral("refused.m4a"));
    auto refused = AudioTakeRecorder::start(std::move(refusing), refusedPath);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("device busy"));
    EXPECT_FALSE(QFileInfo::exists(refusedPath));

    // This input has no start error set, so the failure has to come from the path, whose folders
    // do not exist.
    auto unwritable = AudioTakeRecorder::start(std::make_unique<test::GeneratedAudioInput>(),
                                               dir.filePath(QStringLiteral("missing/folder/x.m4a")));
    EXPECT_FALSE(unwritable.ok());
}

TEST(AudioTakeRecorder, averagePowerIsTheMeanSquareInDecibels)
{
    struct Case {
        double sumOfSquares;
        qsizetype count;
        double decibels;
    };
    const Case cases[] = {
        {0, 0, -160},         // nothing captured
        {0, 4410, -160},      // silence
        {4410, 4410, 0},      // full scale
        {0.5 * 4410, 4410, -3.0103},  // a full-scale sine
        {0.01 * 4410, 4410, -20},
        {1e-30, 4410, -160},  // below the floor
    };
    // The expected values follow 10 * log10(sum / count) with a floor of -160: 0.5 gives -3.0103
    // and 0.01 gives -20, while 1e-30 / 4410 would be about -336 and is raised to the floor. A
    // count of 0 must give the floor too, without a division.
    for (const Case& c : cases)
        EXPECT_NEAR(AudioTakeRecorder::averagePower(c.sumOfSquares, c.count), c.decibels, 1e-3) << c.sumOfSquares;
}
