/*
 * Feeds the decoder sound files with known content and checks the samples it returns: 16-bit
 * big-endian mono, at 22050 per second unless asked otherwise. Simple inputs are WAV files
 * assembled in memory, so rate, level and length are known exactly; streams that change shape
 * midway are made with ffmpeg. The samples are judged by length and peak level within a tolerance,
 * since resampling and lossy codecs do not return exact values. Inputs that cannot be decoded must
 * give no result, while one cut off by the size cap gives a partial one.
 */
#include "platform/audio/AudioDecoder.h"

#include "support/ExternalTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;

namespace {

// A PCM WAV file of `seconds` with every channel holding sample(i).
QByteArray wav(int rate, int channels, double seconds, const std::function<int16_t(int)>& sample)
{
    // A frame is one sample for each channel, so 44100 Hz for 1.0 s gives 44100 frames, and in
    // stereo 88200 samples or 176400 bytes.
    const int frames = int(rate * seconds);
    QByteArray data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            char b[2];
            qToLittleEndian<int16_t>(sample(i), b);
            data.append(b, 2);
        }
    auto le32 = [](quint32 v) { char b[4]; qToLittleEndian(v, b); return QByteArray(b, 4); };
    auto le16 = [](quint16 v) { char b[2]; qToLittleEndian(v, b); return QByteArray(b, 2); };
    // The first size counts what follows it: 36 bytes of header plus the data. For 44100 Hz stereo
    // the byte rate is 44100 * 2 * 2 = 176400 and a frame takes 4 bytes. Format 1 is plain PCM,
    // and the last header field gives 16 bits per sample.
    return "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(quint16(channels))
        + le32(quint32(rate)) + le32(quint32(rate * channels * 2)) + le16(quint16(channels * 2)) + le16(16) + "data"
        + le32(quint32(data.size())) + data;
}

// Returns the full path. The file is closed when the function returns, so the bytes are on disk
// before the decoder opens it. A name used before is overwritten.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// The index counts samples, not bytes, and must stay below half the size of the buffer.
int16_t sampleAt(const QByteArray& pcm, qsizetype index)
{
    return qFromBigEndian<int16_t>(pcm.constData() + index * 2);
}

} // namespace

TEST(AudioDecoder, ResamplesToMonoBigEndianAtTheAskedRate)
{
    QTemporaryDir dir;
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // One source above the output rate, one below it and one equal to it, so samples have to be
    // dropped, added and passed through.
    for (const Case& c : {Case{44100, 2, 1.0}, Case{8000, 1, 0.5}, Case{22050, 1, 2.0}}) {
        const QString path = writeFile(dir, "tone.wav", wav(c.rate, c.channels, c.seconds, [&](int i) {
                                           return int16_t(std::lround(8000 * std::sin(2 * M_PI * 441 * i / c.rate)));
                                       }));
        const auto pcm = AudioDecoder::decodeFirstTrack(path);
        ASSERT_TRUE(pcm) << c.rate;
        EXPECT_TRUE(pcm->completed);
        // Two bytes per sample: 1.0 s gives 44100 bytes, and the 2 % margin allows 882 either way
        // for what the resampler holds back or adds at the ends.
        const double expected = 22050 * c.seconds * 2;
        EXPECT_NEAR(double(pcm->samples.size()), expected, expected * 0.02) << c.rate;
        int peak = 0;
        for (qsizetype i = 0; i < pcm->samples.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(sampleAt(pcm->samples, i))));
        // The tone peaks at 8000. Both stereo channels are equal, so averaging them keeps that
        // level, while adding them would give about 16000 and fail the upper bound.
        EXPECT_GT(peak, 6000) << c.rate;
        EXPECT_LT(peak, 9000) << c.rate;
    }

    // A steady level reads back at that level: the bytes are big-endian.
    const QString dc = writeFile(dir, "dc.wav", wav(22050, 1, 0.5, [](int) { return int16_t(1000); }));
    const auto pcm = AudioDecoder::decodeFirstTrack(dc);
    ASSERT_TRUE(pcm);
    // A quarter of the byte count is the middle sample, away from both ends. 1000 is 0x03E8; with
    // its bytes swapped it would read as -6141.
    EXPECT_NEAR(sampleAt(pcm->samples, pcm->samples.size() / 4), 1000, 5);
}

TEST(AudioDecoder, FilesWithoutAudioGiveNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(dir.filePath("missing.wav")));
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "notes.txt", "just some text, not audio\n")));
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "empty.wav", QByteArray())));
    AudioDecodeOptions zero;
    // The WAV itself is valid here, so the sample rate is the one reason to get nothing.
    zero.sampleRate = 0;
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "t.wav", wav(8000, 1, 0.1, [](int) { return 0; })), zero));
}

TEST(AudioDecoder, StopsIncompleteAtItsSizeCap)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "long.wav", wav(22050, 1, 2.0, [](int i) { return int16_t(i % 100); }));
    AudioDecodeOptions small;
    // Two seconds at 22050 Hz come to 88200 bytes, far above this cap. The result still exists and
    // holds the beginning, but is marked as not completed.
    small.maximumBytes = 10000;
    const auto pcm = AudioDecoder::decodeFirstTrack(path, small);
    ASSERT_TRUE(pcm);
    EXPECT_FALSE(pcm->completed);
    EXPECT_LE(pcm->samples.size(), 10000);
}

// Streams whose shape changes between frames, made by ffmpeg as two raw
// streams joined byte for byte: the resampler must follow each new shape.
TEST(AudioDecoder, FollowsChangesOfLayoutRateAndFormatMidStream)
{
    DAVU_REQUIRE_TOOLS("ffmpeg");
    const QString ffmpeg = davu::test::findTool(QStringLiteral("ffmpeg"));
    QTemporaryDir dir;
    // One second of tone in the given codec, rate and channel layout.
    const auto part = [&](const QString& name, const QString& codec, int rate, const QString& layout,
                          const QString& muxer) {
        const QString path = dir.filePath(name);
        const QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                               QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:duration=1:sample_rate=%1").arg(rate),
                               QStringLiteral("-af"),
                               QStringLiteral("volume=4,aformat=channel_layouts=%1").arg(layout),
                               QStringLiteral("-c:a"), codec, QStringLiteral("-f"), muxer, path};
        QByteArray output;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(davu::test::runProgram(ffmpeg, args, &output), 0) << output.constData();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    struct Case {
        const char* name; // the joined file
        QString codec;
        QString muxer;
        int firstRate;
        QString firstLayout;
        int secondRate;
        QString secondLayout;
    };
    const Case cases[] = {
        // An ADTS stream also goes by .m4a: the content decides, not the name.
        {"stereo-then-mono.m4a", "aac", "adts", 44100, "stereo", 44100, "mono"},
        {"surround-then-mono.ac3", "ac3", "ac3", 48000, "5.1", 32000, "mono"},
        {"mono-then-stereo.mp2", "mp2", "mp2", 22050, "mono", 44100, "stereo"},
        // Each MP3 piece opens with its own tag and info frame, which the
        // decoder rejects in the middle of the stream.
        {"stereo-then-mono.mp3", "libmp3lame", "mp3", 44100, "stereo", 22050, "mono"},
    };
    for (const Case& c : cases) {
        // The operands of + may be evaluated in either order, so each part has its own file name.
        const QByteArray joined = part(QStringLiteral("a.raw"), c.codec, c.firstRate, c.firstLayout, c.muxer)
                                  + part(QStringLiteral("b.raw"), c.codec, c.secondRate, c.secondLayout, c.muxer);
        const QString path = writeFile(dir, QString::fromLatin1(c.name), joined);
        const auto pcm = AudioDecoder::decodeFirstTrack(path);
        ASSERT_TRUE(pcm) << c.name;
        EXPECT_TRUE(pcm->completed) << c.name;
        EXPECT_FALSE(pcm->decodeFailed) << c.name;
        // Both seconds come out, each carrying the tone.
        const qsizetype frames = pcm->samples.size() / 2;
        // Two seconds are 44100 frames, with 2205 of leeway for codec padding. Losing one part
        // would leave about 22050 missing.
        EXPECT_NEAR(double(frames), 2 * 22050, 22050 * 0.1) << c.name;
        // Each window lasts half a second and lies inside one part, frames 4410 to 15435 and 28665
        // to 39690, clear of the join near 22050. Silence in place of either part would fail its
        // own window.
        for (const double from : {0.2, 1.3}) {
            int peak = 0;
            for (qsizetype i = qsizetype(from * 22050); i < std::min(frames, qsizetype((from + 0.5) * 22050)); ++i)
                peak = std::max(peak, std::abs(int(sampleAt(pcm->samples, i))));
            EXPECT_GT(peak, 2000) << c.name << " at " << from << " s";
        }
    }
}
