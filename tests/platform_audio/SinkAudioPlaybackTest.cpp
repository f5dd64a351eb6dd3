// Playing a recording: opened without decoding on the UI thread, its length
// and positions, and what happens without a sound output.
#include "platform/audio/AacFileWriter.h"
#include "platform/audio/SinkAudioPlayback.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace davu;

namespace {

// Writes a 330 Hz tone at about a quarter of full scale; 2.5 s makes 110250 samples. The checks
// are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
QString writeToneTake(const QTemporaryDir& dir, double seconds)
{
    const QString path = dir.filePath(QStringLiteral("tone.m4a"));
    auto writer = AacFileWriter::create(path, {44100, 1});
    EXPECT_TRUE(writer.ok());
    std::vector<int16_t> samples(size_t(seconds * 44100));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * M_PI * 330 * double(i) / 44100));
    EXPECT_TRUE(writer.value()->append(samples.data(), qsizetype(samples.size())).ok());
    // The file has to be finished before its path is returned, as the caller opens it at once.
    EXPECT_TRUE(writer.value()->finish().ok());
    return path;
}

} // namespace

TEST(SinkAudioPlayback, opensAtOnceAndKnowsItsLengthBeforeAndAfterDecoding)
{
    QTemporaryDir dir;
    auto player = SinkAudioPlayback::open(writeToneTake(dir, 2.5));
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 2.5, 0.06) << "the container's length while decoding";
    player->setCurrentTime(1.0);
    ASSERT_TRUE(player->waitUntilDecoded(10000));
    EXPECT_NEAR(player->duration(), 2.5, 0.06);
    EXPECT_NEAR(player->currentTime(), 1.0, 1e-6) << "a position set while decoding is kept";

    // Positions outside the recording are clamped to its ends, so 99 becomes the full length. NaN
    // needs its own row because every ordered comparison with it is false, which a plain clamp may
    // let through.
    const struct {
        double asked;
        double expected;
    } positions[] = {{-3, 0}, {1.25, 1.25}, {99, player->duration()}, {std::nan(""), 0}};
    for (const auto& p : positions) {
        player->setCurrentTime(p.asked);
        EXPECT_NEAR(player->currentTime(), p.expected, 1e-6) << p.asked;
    }

    // Runs only on a machine without a sound output; elsewhere play() is not exercised here.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_FALSE(player->play()) << "no sound output: nothing plays";
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST(SinkAudioPlayback, filesWithoutPlayableAudioGiveNoPlayer)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath(QStringLiteral("garbage.m4a")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes, so open() below meets a file of 4096 bytes that is no
    // audio container, unlike the second path, where no file exists.
    garbage.close();
    EXPECT_EQ(SinkAudioPlayback::open(garbage.fileName()), nullptr);
    EXPECT_EQ(SinkAudioPlayback::open(dir.filePath(QStringLiteral("missing.m4a"))), nullptr);
}
