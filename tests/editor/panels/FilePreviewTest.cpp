// The file preview sheet: what it previews, its description line, that a
// program attached to a PDF is never run, saving a copy over a file, and
// playing a recording.
#include "editor/panels/FilePreviewViewController.h"

#include "design/DSLabel.h"
#include "design/DSSliderCell.h"
#include "editor/sheets/DSCircleButton.h"
#include "platform/audio/AacFileWriter.h"
#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include "support/FakeAudioPlayback.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using Preview = FilePreviewViewController;

namespace {

// Opening with WriteOnly empties an existing file, so writing a name twice leaves just the later
// bytes. The path comes back even when the open fails, which is recorded without stopping the
// test, so calls can sit directly inside a case table.
QString filePreviewWrite(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Execute permission is added to whatever the new file already has. In the desktop test it is
    // all that separates run.txt from n.txt, whose bytes are the same.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// GoogleTest constructs the fixture anew for each test, so env lives exactly as long as one test
// body. Within a test a repeated name means the same file: png() and m4a() each write to one fixed
// name and overwrite it when called again.
class FilePreviewTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString at(const QString& name) const { return env.root() + QLatin1Char('/') + name; }
    QString png()
    {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(at(QStringLiteral("p.png")));
        return at(QStringLiteral("p.png"));
    }
    // A 440 Hz tone of the given length, written as a voice-note take is.
    QString m4a(double seconds)
    {
        const QString path = at(QStringLiteral("tone.m4a"));
        auto writer = AacFileWriter::create(path, {44100, 1});
        EXPECT_TRUE(writer.ok());
        // A function that returns a value cannot use ASSERT_TRUE, so the early return is what
        // keeps value() from being called on a failed result.
        if (!writer.ok())
            return path;
        // One sample per 1/44100 s, the same rate the writer was given: 1.5 s makes 66150 samples.
        // The amplitude of 8000 stays well inside the int16_t range of ±32767.
        std::vector<int16_t> samples(size_t(seconds * 44100));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
        EXPECT_TRUE(writer.value()->append(samples.data(), qsizetype(samples.size())).ok());
        // The writer has to finish before the path is handed out, because the tests read the file
        // straight away.
        EXPECT_TRUE(writer.value()->finish().ok());
        return path;
    }
};

// This only waits and asserts nothing, so a test that depends on the sheet being ready has to
// check previewReady() afterwards, as the recording test does.
void filePreviewWaitUntilReady(const Preview& sheet)
{
    test::waitFor([&] { return sheet.previewReady(); });
}

} // namespace

TEST_F(FilePreviewTest, previewKindFollowsTheContent)
{
    // The files are written while this table is built, before the first check. Byte strings
    // holding zeros are given their length (16 for the WAV header, 10 for the ID3 one), since
    // otherwise the first zero would end them.
    const std::vector<std::pair<QString, Preview::PreviewKind>> cases = {
        {filePreviewWrite(at(QStringLiteral("a.pdf")), test::PdfFixtureBuilder().addPages(1).build()),
         Preview::PreviewKind::pdf},
        {png(), Preview::PreviewKind::image},
        {filePreviewWrite(at(QStringLiteral("n.txt")), "hello\n"), Preview::PreviewKind::text},
        {filePreviewWrite(at(QStringLiteral("b.bin")), QByteArray("\x00\x01\x02\xff\xfe", 5)),
         Preview::PreviewKind::other},
        {m4a(0.2), Preview::PreviewKind::audio},
        {filePreviewWrite(at(QStringLiteral("s.wav")), QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)),
         Preview::PreviewKind::audio},
        {filePreviewWrite(at(QStringLiteral("s.mp3")), QByteArray("ID3\x03\0\0\0\0\0\0", 10)),
         Preview::PreviewKind::audio},
        // A playlist is read as text, not played.
        {filePreviewWrite(at(QStringLiteral("list.m3u")), "#EXTM3U\ntone.m4a\n"), Preview::PreviewKind::text},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(Preview::previewKind(path), kind) << path.toStdString();
}

TEST_F(FilePreviewTest, pagesAndPicturesAreShownOnceLoaded)
{
    const QString pdf = filePreviewWrite(at(QStringLiteral("a.pdf")), test::PdfFixtureBuilder().addPages(2).build());
    const QString text = filePreviewWrite(at(QStringLiteral("n.txt")), "hello\n");
    const QString broken = filePreviewWrite(at(QStringLiteral("broken.pdf")), "%PDF-1.7\nnot really");
    struct Case {
        QString path;
        bool hasLabel;
        QSize picture; // device-independent size once loaded; empty: the icon stays
    };
    // For the PDF the height decides: 378 / 792 is about 0.477, less than 688 / 612, and 612 ×
    // 0.477 gives the width of 292. The broken PDF still gets a label, but its empty size means
    // that no page ever replaces the icon.
    const std::vector<Case> cases = {
        {pdf, true, QSize(292, 378)},   // 612 × 792 fitted into 688 × 378
        {png(), true, QSize(20, 10)},   // never enlarged
        {text, false, QSize()},
        {broken, true, QSize()},
    };
    for (const Case& c : cases) {
        Preview sheet(c.path, QStringLiteral("Shown"));
        ASSERT_NE(sheet.view(), nullptr);
        ASSERT_EQ(sheet.previewLabel() != nullptr, c.hasLabel) << c.path.toStdString();
        if (!c.hasLabel)
            continue;
        // Measured before the wait, so that the broken PDF can be compared with its own icon
        // later. Device-independent sizes keep the expected numbers valid on screens with a pixel
        // ratio above 1.
        const QSize icon = sheet.previewLabel()->pixmap().deviceIndependentSize().toSize();
        filePreviewWaitUntilReady(sheet);
        const QSize shown = sheet.previewLabel()->pixmap().deviceIndependentSize().toSize();
        if (c.picture.isEmpty()) {
            EXPECT_EQ(shown, icon) << c.path.toStdString();
        } else {
            EXPECT_NEAR(shown.height(), c.picture.height(), 12) << c.path.toStdString();
            EXPECT_NEAR(shown.width(), c.picture.width(), 12) << c.path.toStdString();
        }
    }
}

TEST_F(FilePreviewTest, infoLineJoinsTheKnownParts)
{
    const QString text = filePreviewWrite(at(QStringLiteral("n.txt")), QByteArray(2000, 'x'));
    const QString library = Preview::infoLine(text, std::nullopt);
    // One separator means exactly two parts, so no page part slips in when the page is
    // std::nullopt.
    EXPECT_EQ(library.count(QStringLiteral(" · ")), 1) << library.toStdString(); // type and size
    EXPECT_TRUE(library.contains(byteCountText(2000))) << library.toStdString(); // as the library writes it
    EXPECT_TRUE(library.contains(QStringLiteral("2 KB"))) << library.toStdString();
    EXPECT_TRUE(Preview::infoLine(text, 0).endsWith(QStringLiteral(" · attached on page 1")));
    // Neither type nor size known: nothing but the page part.
    EXPECT_EQ(Preview::infoLine(at(QStringLiteral("missing")), std::nullopt), QString());
    // The page index counts from zero and the text from one, so 4 reads as page 5. With the other
    // parts gone the separator goes too.
    EXPECT_EQ(Preview::infoLine(at(QStringLiteral("missing")), 4), QStringLiteral("attached on page 5"));
}

TEST_F(FilePreviewTest, programsAreNeverHandedToTheDesktop)
{
    struct Case {
        QString name;
        QByteArray bytes;
        bool executable;
        bool safe;
    };
    // Each unsafe case has its own trait: the execute bit, a desktop entry, a shell script, an ELF
    // header. The last three lack the execute bit and must be caught without it. The ELF literal
    // is split after \x7f because the E would otherwise be read as another hex digit.
    const std::vector<Case> cases = {
        {QStringLiteral("n.txt"), "notes", false, true},
        {QStringLiteral("run.txt"), "notes", true, false},
        {QStringLiteral("launch.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n", false, false},
        {QStringLiteral("script.sh"), "#!/bin/sh\necho hi\n", false, false},
        {QStringLiteral("tool"), QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'), false, false},
    };
    for (const Case& c : cases) {
        const QString path = filePreviewWrite(at(c.name), c.bytes, c.executable);
        EXPECT_EQ(Preview::isSafeToOpenExternally(path), c.safe) << c.name.toStdString();
        Preview sheet(path, c.name);
        QList<QUrl> opened;
        // Replacing openURL keeps the test from launching anything and records what would have
        // been opened.
        sheet.openURL = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        sheet.openExternally();
        // An unsafe file still leads to one URL, that of its folder, so the size is 1 in every
        // case and opened[0] exists.
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].toLocalFile(), c.safe ? path : env.root()) << c.name.toStdString();
    }
}

TEST_F(FilePreviewTest, saveCopyReplacesTheChosenFileAndProposesTheDisplayName)
{
    const QString source = filePreviewWrite(at(QStringLiteral("src.txt")), "new content");
    // The old text has 26 characters and the new one 11, so a copy that failed to shorten the file
    // would leave a visible tail.
    const QString target = filePreviewWrite(at(QStringLiteral("old.txt")), "old content that is longer");
    Preview sheet(source, QStringLiteral("Report.txt"));
    QString proposed;
    sheet.askSavePath = [&](const QString& name) {
        proposed = name;
        return target;
    };
    sheet.saveCopy();
    EXPECT_EQ(proposed, QStringLiteral("Report.txt"));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("new content"));
    // Saving onto the file itself keeps it.
    EXPECT_TRUE(sheet.copyTo(source));
    // The content is read back besides checking the result, because clearing the target before
    // copying would destroy the source when both are one path.
    QFile same(source);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), QByteArray("new content"));
}

TEST_F(FilePreviewTest, aRecordingPlaysInThePreviewAndAFileThatCannotPlaySaysSo)
{
    const QString tone = m4a(1.5);
    const QString broken = filePreviewWrite(at(QStringLiteral("broken.m4a")),
                                            QByteArray("\0\0\0\x18" "ftypM4A \0\0\0\0garbage", 23));
    struct Case {
        QString path;
        bool outputWorks;
        bool hasPlayer;
        bool plays;
    };
    // Without sound output the tone still gets a player, and the failure shows only when play is
    // pressed. The broken file gets a note in place of a player.
    const std::vector<Case> cases = {
        {tone, true, true, true},
        {tone, false, true, false}, // no sound output
        {broken, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.outputWorks ? "" : " without output"));
        // The state is shared by the test, the factory and the fake playback, so it can still be
        // read after the sheet has let go of its playback.
        auto state = std::make_shared<test::FakePlaybackState>();
        state->duration = 1.5;
        state->outputWorks = c.outputWorks;
        Preview sheet(c.path, QStringLiteral("Shown"));
        sheet.makePlayback = [state](const QString&) -> std::unique_ptr<AudioPlayback> {
            ++state->opened;
            return std::make_unique<test::FakeAudioPlayback>(state);
        };
        ASSERT_NE(sheet.view(), nullptr);
        EXPECT_EQ(sheet.audioPlayer(), nullptr); // not before the length is known
        filePreviewWaitUntilReady(sheet);
        ASSERT_TRUE(sheet.previewReady());
        ASSERT_EQ(sheet.audioPlayer() != nullptr, c.hasPlayer);
        if (!c.hasPlayer) {
            ASSERT_NE(sheet.audioNote(), nullptr);
            EXPECT_EQ(sheet.audioNote()->text(), Strings::audioPlayFailed());
            // The factory counts its calls, so zero shows that no playback was even created for
            // the broken file.
            EXPECT_EQ(state->opened, 0);
            continue;
        }
        AudioPlayerViewController& player = *sheet.audioPlayer();
        EXPECT_NEAR(player.seek()->maxValue(), 1.5, 0.1); // the file's own length
        EXPECT_EQ(player.playButton()->window(), sheet.view()->window()); // shown inside the preview
        player.togglePlay();
        EXPECT_EQ(state->playing, c.plays);
        EXPECT_EQ(player.timerRunning(), c.plays);
        // The sheet is never shown on screen, so isVisibleTo asks whether the label would appear
        // if the sheet did.
        EXPECT_EQ(player.errorLabel()->isVisibleTo(sheet.view()), !c.plays);
        // Closing the preview stops the sound and the timer.
        sheet.finish(Preview::responseCancel);
        EXPECT_FALSE(state->playing);
        EXPECT_FALSE(player.timerRunning());
    }
}
