/*
 * Checks how voice notes become PDF Sound annotations and how such annotations are read back as
 * audio files. Some tests go full circle: a decoder supplies samples, the annotation made from
 * them is added to a blank document, and NativeMediaReader reads it from the reopened file.
 * Hand-built PDFs cover other declared sample formats, and the WAV writer and container detection
 * are also called directly. Samples sit big-endian in the PDF and little-endian in the WAV, so
 * both byte orders appear in the checks.
 */
#include "InterchangeTestSupport.h"
#include "MediaFixtures.h"

#include "interchange/NativeMediaReader.h"
#include "interchange/PDFSoundEmbedder.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

#include <QFileInfo>

#include <QtEndian>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using S = PDFSoundEmbedder;

namespace {

// Bytes of a literal, NULs included.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    // N counts the literal's closing NUL, hence N - 1. Passing the length keeps embedded zero
    // bytes; without it the array would end at the first one.
    return QByteArray(s, N - 1);
}

// Big-endian samples: first, then a ramp.
QByteArray pcm(int count, int16_t first)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        char b[2];
        // The ramp starts at -999 for index 1, climbs to 999 and begins again at -1000, so shifted
        // or byte-swapped samples show up.
        qToBigEndian<int16_t>(i == 0 ? first : int16_t(i % 2000 - 1000), b);
        out.append(b, 2);
    }
    return out;
}

// A decoder that answers by file name instead of reading audio.
S::Decoder fake(std::map<QString, std::optional<DecodedPCM>> answers)
{
    // The map is captured by value, so the decoder outlives the caller's temporary. Lookup uses
    // the bare file name because the temporary directory differs on each run.
    return [answers](const QString& path) -> std::optional<DecodedPCM> {
        const auto it = answers.find(QFileInfo(path).fileName());
        return it == answers.end() ? std::nullopt : it->second;
    };
}

S::Item note(const QTemporaryDir& dir, const QString& name, int page = 0, const QString& color = "#5E5CE6",
             double duration = 2)
{
    return S::Item{page, QRectF(100, 200, 40, 40), dir.filePath(name), color, duration};
}

// The notes on the pages of a blank document, written and opened again.
PdfDocument writtenWith(const std::vector<std::pair<int, PdfAnnotation>>& notes, int pages = 2)
{
    PdfDocument doc = blankDocument(pages);
    for (const auto& [page, a] : notes)
        EXPECT_TRUE(doc.page(page).addAnnotation(a).ok());
    return reopenPdf(doc);
}

} // namespace

TEST(SoundEmbedder, TheAnnotationCarriesTheSamplesTheirFormatAndTheSpeaker)
{
    QTemporaryDir dir;
    const QByteArray samples = pcm(44100, -1);
    const std::optional<PdfAnnotation> made = S::annotation(note(dir, "a.m4a"), fake({{"a.m4a", DecodedPCM{samples, true}}}));
    ASSERT_TRUE(made);
    const PdfObject a = PdfObject::annotationDictionary(*made);
    EXPECT_EQ(a.get(u"Subtype").toName(), "Sound");
    EXPECT_EQ(a.get(u"Rect").toRect(), QRectF(100, 200, 40, 40));
    // 4 is the Print flag of PDF annotations.
    EXPECT_EQ(a.get(u"F").toInteger(), 4);
    EXPECT_EQ(a.get(u"Name").toName(), "Speaker");
    EXPECT_EQ(a.get(u"Contents").toText(), "Voice note");
    EXPECT_EQ(a.get(u"T").toText(), "Voice Note");
    EXPECT_EQ(a.get(u"VexaAudio").toInteger(), 1);
    EXPECT_EQ(a.get(u"VexaAudioDur").toNumber(), 2.0);
    EXPECT_EQ(a.get(u"VexaAudioColor").toText(), "#5E5CE6");

    const PdfObject sound = a.get(u"Sound");
    EXPECT_EQ(sound.get(u"Type").toName(), "Sound");
    EXPECT_EQ(sound.get(u"R").toInteger(), 22050);
    EXPECT_EQ(sound.get(u"C").toInteger(), 1);
    EXPECT_EQ(sound.get(u"B").toInteger(), 16);
    EXPECT_EQ(sound.get(u"E").toName(), "Signed");
    EXPECT_EQ(sound.streamData().value().data, samples);

    const PdfObject form = a.get(u"AP").get(u"N");
    EXPECT_EQ(form.get(u"BBox").toRect(), QRectF(0, 0, 100, 100));
    // The colour is each hex pair over 255: 0x5E is 94, and 94 / 255 gives 0.369. The outline is a
    // 100 by 100 square with corners of radius 24; 24 × 0.5523 is 13.2552, so the curves' control
    // points land on 89.26 and 10.74. The white bars are centred on height 50, for example 31 + 38
    // / 2.
    const QByteArray content = "q\n0.369 0.361 0.902 rg\n24.00 0.00 m\n76.00 0.00 l\n89.26 0.00 100.00 10.74 100.00 24.00 c\n"
                               "100.00 76.00 l\n100.00 89.26 89.26 100.00 76.00 100.00 c\n24.00 100.00 l\n"
                               "10.74 100.00 0.00 89.26 0.00 76.00 c\n0.00 24.00 l\n0.00 10.74 10.74 0.00 24.00 0.00 c\n"
                               "h\nf\n1 1 1 rg\n16.00 31.00 11.00 38.00 re\n35.00 17.00 11.00 66.00 re\n"
                               "54.00 25.00 11.00 50.00 re\n73.00 36.00 11.00 28.00 re\nf\nQ\n";
    EXPECT_EQ(form.streamData().value().data, content);
    EXPECT_EQ(S::speakerAppearance(94 / 255.0, 92 / 255.0, 230 / 255.0), content);

    // Another reader shows it as written.
    const PdfDocument back = writtenWith({{0, *made}});
    ASSERT_EQ(back.page(0).annotations().size(), 1);
    EXPECT_EQ(back.page(0).annotations()[0].type(), "Sound");
}

TEST(SoundEmbedder, NotesThatCannotBeEmbeddedAreDropped)
{
    QTemporaryDir dir;
    // Each answer fails for its own reason: the flag after the samples is false for the cut
    // recording, the empty one is complete but has no samples, and video.m4a is missing from the
    // map and yields nullopt.
    const auto decode = fake({{"cut.m4a", DecodedPCM{pcm(100, 1), false}}, {"empty.m4a", DecodedPCM{{}, true}},
                              {"ok.m4a", DecodedPCM{pcm(100, 1), true}}});
    // No audio track, nothing decoded, cut short.
    for (const char* name : {"video.m4a", "empty.m4a", "cut.m4a"})
        EXPECT_FALSE(S::annotation(note(dir, name), decode)) << name;
    // A colour that is not one still names the note's colour; the icon takes the default.
    const std::optional<PdfAnnotation> odd = S::annotation(note(dir, "ok.m4a", 0, "bad (colour)"), decode);
    ASSERT_TRUE(odd);
    const PdfObject a = PdfObject::annotationDictionary(*odd);
    EXPECT_EQ(a.get(u"VexaAudioColor").toText(), "bad (colour)");
    EXPECT_TRUE(a.get(u"AP").get(u"N").streamData().value().data.startsWith("q\n0.369 0.361 0.902 rg\n"));
}

TEST(SoundEmbedder, OwnNotesComeBackAsTheEmbeddedSamples)
{
    QTemporaryDir dir;
    // A first sample of -1 starts with 0xFF 0xFF, which would pass for MP3.
    const QByteArray samples = pcm(22050, -1);
    // Page 1 and a colour other than the default show that both are really read back and not just
    // filled in.
    const std::optional<PdfAnnotation> made =
        S::annotation(note(dir, "a.m4a", 1, "#123456", 1.0004), fake({{"a.m4a", DecodedPCM{samples, true}}}));
    ASSERT_TRUE(made);
    const NativeMediaReader::Media media = NativeMediaReader::read(writtenWith({{1, *made}}));
    ASSERT_EQ(media.sounds.size(), 1u);
    const S::Recovered& r = media.sounds[0].recovered;
    EXPECT_EQ(r.ext, "wav");
    EXPECT_EQ(r.pageIndex, 1);
    EXPECT_EQ(r.rect, QRectF(100, 200, 40, 40));
    EXPECT_EQ(r.colorHex, "#123456");
    EXPECT_DOUBLE_EQ(r.duration, 1.0); // the stored value, written with three decimals
    // The WAV header takes 44 bytes; the samples follow it one for one.
    ASSERT_EQ(r.audioBytes.size(), 44 + samples.size());
    EXPECT_EQ(qFromLittleEndian<quint16>(r.audioBytes.constData() + 22), 1);     // channels
    EXPECT_EQ(qFromLittleEndian<quint32>(r.audioBytes.constData() + 24), 22050); // rate
    for (qsizetype i = 0; i < samples.size() / 2; i += 997)
        EXPECT_EQ(qFromLittleEndian<int16_t>(r.audioBytes.constData() + 44 + 2 * i),
                  qFromBigEndian<int16_t>(samples.constData() + 2 * i));
}

TEST(SoundEmbedder, RealRecordingsAreDecodedAndSurviveWriteReadWrite)
{
    QTemporaryDir dir;
    // One second of 8 kHz audio, written as the WAV our reader produces.
    QByteArray eightK;
    for (int i = 0; i < 8000; ++i)
        eightK += char(i % 256);
    QString wav = dir.filePath("note.wav");
    ASSERT_TRUE(putFileBytes(wav, *S::wavFile(eightK, 8, 1, 8000, S::SampleEncoding::raw)));
    S::Item item{0, QRectF(10, 10, 30, 30), wav, "#5E5CE6", 1.0};
    // The first round has to convert 8 kHz audio to 22050 samples per second; the second starts
    // from the recovered file, so losses that add up on repeated saving would show.
    for (int round = 0; round < 2; ++round) {
        const std::optional<PdfAnnotation> made = S::annotation(item);
        ASSERT_TRUE(made) << round;
        const NativeMediaReader::Media media = NativeMediaReader::read(writtenWith({{0, *made}}));
        ASSERT_EQ(media.sounds.size(), 1u) << round;
        const S::Recovered& back = media.sounds[0].recovered;
        // One second of 22050 two-byte samples is 44100 bytes. The 441 allowed either way are one
        // percent, or 10 ms, because resampling need not give an exact count.
        EXPECT_NEAR(double(back.audioBytes.size() - 44), 44100, 441) << round;
        wav = dir.filePath(QStringLiteral("again%1.wav").arg(round));
        ASSERT_TRUE(putFileBytes(wav, back.audioBytes));
        item = S::Item{back.pageIndex, back.rect, wav, back.colorHex, back.duration};
    }
}

TEST(SoundEmbedder, ForeignSoundAnnotationsAreReadByTheirDeclaredFormat)
{
    QByteArray mu(8000, '\0');
    for (int i = 0; i < mu.size(); ++i)
        mu[i] = char(i % 256);
    const QByteArray mp3 = raw("ID3\x03\x00\x00\x00\x00\x00\x00 frame data");
    const QByteArray riff = raw("RIFF\x24\x00\x00\x00WAVEfmt more");
    struct Case {
        const char* name;
        QByteArray annotExtra;
        QByteArray soundDict;
        QByteArray data;
        std::optional<QString> ext; // none: skipped
        double duration = 0;
        // Size of the recovered file; it stays -1 for skipped cases, where it is not compared.
        qsizetype audioSize = -1;
    };
    // Converted sizes are the 44-byte header plus two bytes per sample. The odd case declares 2
    // samples a second, so 3 bytes last 3 / 4 s, yet only one whole sample is converted: 46 bytes.
    // Without format keys the result matches 22050 Hz, one channel, 16 bits. A recognised
    // container is handed back unchanged even with R 0, unless VexaAudio marks the data as plain
    // samples: then the 20 RIFF bytes are audio, 64 bytes with the header.
    const std::vector<Case> cases = {
        {"mu-law at 8 kHz", "", "/R 8000 /C 1 /B 8 /E /muLaw", mu, "wav", 1.0, 16044},
        {"an MP3 file", "", "", mp3, "mp3", 0, mp3.size()},
        {"an MP3 file with a stored duration", "/VexaAudioDur 3.5", "", mp3, "mp3", 3.5, mp3.size()},
        {"unsigned 8-bit", "", "/R 4 /B 8 /E /Raw", "\x80\x80\x80\x80", "wav", 1.0, 52},
        {"odd 16-bit byte count", "", "/R 2 /B 16 /E /Signed", "\x01\x02\x03", "wav", 0.75, 46},
        {"a single 16-bit byte", "", "/B 16 /E /Signed", "\x01", std::nullopt},
        {"24-bit", "", "/B 24 /E /Signed", "\x01\x02\x03\x04\x05\x06", std::nullopt},
        {"no format keys", "", "", QByteArray(44100, '\x01'), "wav", 1.0, 44 + 44100},
        {"a WAV container with R 0", "", "/R 0", riff, "wav", 0, riff.size()},
        {"raw samples with R 0", "", "/R 0 /B 16 /E /Signed", "\x01\x02", std::nullopt},
        {"our own samples that spell RIFF", "/VexaAudio 1", "/R 22050 /C 1 /B 16 /E /Signed", riff, "wav",
         riff.size() / 44100.0, 44 + riff.size()},
        {"undecodable Flate", "", "/Filter /FlateDecode", "not flate", std::nullopt},
    };
    for (const Case& c : cases) {
        ByteLayout l;
        l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        l.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
        l.object(5, "<< /Type /Annot /Subtype /Sound /Rect [0 0 10 10] /Sound 6 0 R " + c.annotExtra + " >>");
        l.object(6, "<< /Type /Sound " + c.soundDict + " /Length " + QByteArray::number(c.data.size()) + " >>\nstream\n"
                        + c.data + "\nendstream");
        // Object 4 is left out, so the section lists only the numbers in use, while Size is still
        // the highest number plus one.
        l.section({1, 2, 3, 5, 6}, "<< /Size 7 /Root 1 0 R >>");
        const NativeMediaReader::Media media = NativeMediaReader::read(openPdf(l.bytes));
        if (!c.ext) {
            EXPECT_TRUE(media.sounds.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(media.sounds.size(), 1u) << c.name;
        const S::Recovered& back = media.sounds[0].recovered;
        EXPECT_EQ(back.ext, *c.ext) << c.name;
        EXPECT_DOUBLE_EQ(back.duration, c.duration) << c.name;
        EXPECT_EQ(back.audioBytes.size(), c.audioSize) << c.name;
        EXPECT_EQ(back.colorHex, "#5E5CE6") << c.name;
    }
}

TEST(SoundEmbedder, WavFilesFromEverySampleEncoding)
{
    const QByteArray mu(8000, '\x10');
    const auto w = S::wavFile(mu, 8, 1, 8000, S::SampleEncoding::muLaw);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), 16044);
    // Offsets and values of the 32-bit header fields for 8000 samples: 16000 data bytes at 40, 36
    // more than that at 4, and 8000 × 2 = 16000 bytes per second at 28.
    const std::vector<std::pair<int, quint32>> header = {{4, 16036}, {16, 16}, {24, 8000}, {28, 16000}, {40, 16000}};
    for (const auto& [offset, value] : header)
        EXPECT_EQ(qFromLittleEndian<quint32>(w->constData() + offset), value) << offset;
    // Format 1 is PCM: the mu-law input is expanded to 16 bits, not stored as it came.
    EXPECT_EQ(qFromLittleEndian<quint16>(w->constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(w->constData() + 22), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(w->constData() + 32), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(w->constData() + 34), 16);

    struct Case {
        S::SampleEncoding encoding;
        int bits;
        QByteArray bytes;
        std::vector<int16_t> samples;
    };
    // Unsigned samples are centred by subtracting half the range: 8-bit 0xFF is (255 - 128) × 256
    // = 32512, and 16-bit 0x8000 becomes 0. Signed 8-bit values are only scaled, so 0xFF is -1 ×
    // 256. Mu-law has two codes for zero, 0xFF and 0x7F. raw() is used where the bytes include a
    // zero.
    const std::vector<Case> cases = {
        {S::SampleEncoding::muLaw, 8, raw("\xFF\x7F\x00\x80"), {0, 0, -32124, 32124}},
        {S::SampleEncoding::aLaw, 8, "\xAA\x2A\xD5", {32256, -32256, 8}},
        {S::SampleEncoding::raw, 8, raw("\x80\x00\xFF"), {0, -32768, 32512}},
        {S::SampleEncoding::raw, 16, raw("\x80\x00\x00\x00"), {0, -32768}},
        {S::SampleEncoding::signed_, 8, "\x01\xFF", {256, -256}},
        {S::SampleEncoding::signed_, 16, raw("\xFF\xFE\x01\x00"), {-2, 256}},
    };
    for (const Case& c : cases) {
        const auto wav = S::wavFile(c.bytes, c.bits, 1, 8000, c.encoding);
        ASSERT_TRUE(wav);
        std::vector<int16_t> got;
        for (qsizetype i = 44; i + 1 < wav->size(); i += 2)
            got.push_back(qFromLittleEndian<int16_t>(wav->constData() + i));
        EXPECT_EQ(got, c.samples) << S::encodingName(c.encoding) << c.bits;
    }
    // The header has 16 bits for the channel count and 32 for the rate; 70000 and 5000000000 do
    // not fit, so no file is made.
    EXPECT_FALSE(S::wavFile("\x01\x02", 16, 70000, 8000, S::SampleEncoding::signed_));
    EXPECT_FALSE(S::wavFile("\x01\x02", 16, 1, 5000000000LL, S::SampleEncoding::signed_));

    EXPECT_EQ(S::sniffContainer(raw("FORM\0\0\0\0AIF")), std::nullopt); // fewer than 12 bytes
    EXPECT_EQ(S::sniffContainer(QByteArray("FORM\0\0\0\0AIFFC", 13)), "aiff");
    // The literal is split because the hex escape would otherwise swallow the f of ftyp.
    EXPECT_EQ(S::sniffContainer(QByteArray("\0\0\0\x20" "ftypM4A ", 12)), "m4a");
    EXPECT_EQ(S::sniffContainer("OggS00000000"), "ogg");
    EXPECT_EQ(S::sniffContainer(raw("\xFF\xFB\x90\x00 12345678")), "mp3");
    EXPECT_EQ(S::sniffContainer("RIFF0000AVI "), std::nullopt);
}
