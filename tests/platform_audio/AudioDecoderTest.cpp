#include "platform/audio/AudioDecoder.h"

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
    return "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(quint16(channels))
        + le32(quint32(rate)) + le32(quint32(rate * channels * 2)) + le16(quint16(channels * 2)) + le16(16) + "data"
        + le32(quint32(data.size())) + data;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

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
    for (const Case& c : {Case{44100, 2, 1.0}, Case{8000, 1, 0.5}, Case{22050, 1, 2.0}}) {
        const QString path = writeFile(dir, "tone.wav", wav(c.rate, c.channels, c.seconds, [&](int i) {
                                           return int16_t(std::lround(8000 * std::sin(2 * M_PI * 441 * i / c.rate)));
                                       }));
        const auto pcm = AudioDecoder::decodeFirstTrack(path);
        ASSERT_TRUE(pcm) << c.rate;
        EXPECT_TRUE(pcm->completed);
        const double expected = 22050 * c.seconds * 2;
        EXPECT_NEAR(double(pcm->samples.size()), expected, expected * 0.02) << c.rate;
        int peak = 0;
        for (qsizetype i = 0; i < pcm->samples.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(sampleAt(pcm->samples, i))));
        EXPECT_GT(peak, 6000) << c.rate;
        EXPECT_LT(peak, 9000) << c.rate;
    }

    // A steady level reads back at that level: the bytes are big-endian.
    const QString dc = writeFile(dir, "dc.wav", wav(22050, 1, 0.5, [](int) { return int16_t(1000); }));
    const auto pcm = AudioDecoder::decodeFirstTrack(dc);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(sampleAt(pcm->samples, pcm->samples.size() / 4), 1000, 5);
}

TEST(AudioDecoder, FilesWithoutAudioGiveNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(dir.filePath("missing.wav")));
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "notes.txt", "just some text, not audio\n")));
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "empty.wav", QByteArray())));
    AudioDecodeOptions zero;
    zero.sampleRate = 0;
    EXPECT_FALSE(AudioDecoder::decodeFirstTrack(writeFile(dir, "t.wav", wav(8000, 1, 0.1, [](int) { return 0; })), zero));
}

TEST(AudioDecoder, StopsIncompleteAtItsSizeCap)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "long.wav", wav(22050, 1, 2.0, [](int i) { return int16_t(i % 100); }));
    AudioDecodeOptions small;
    small.maximumBytes = 10000;
    const auto pcm = AudioDecoder::decodeFirstTrack(path, small);
    ASSERT_TRUE(pcm);
    EXPECT_FALSE(pcm->completed);
    EXPECT_LE(pcm->samples.size(), 10000);
}
