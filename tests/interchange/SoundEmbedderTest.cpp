#include "RawTextFixtures.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using E = PDFFileAttachmentEmbedder;
using S = PDFSoundEmbedder;

namespace {

// Bytes of a literal, NULs included.
template <size_t N>
QByteArray raw(const char (&s)[N])
{
    return QByteArray(s, N - 1);
}

QByteArray oneShortPage(const QByteArray& page = "<< /Type /Page /Parent 2 0 R >>")
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    l.object(3, page);
    l.section({1, 2, 3}, "<< /Size 12 /Root 1 0 R >>");
    return l.bytes;
}

// Big-endian samples: first, then a ramp.
QByteArray pcm(int count, int16_t first)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        char b[2];
        qToBigEndian<int16_t>(i == 0 ? first : int16_t(i % 2000 - 1000), b);
        out.append(b, 2);
    }
    return out;
}

// A decoder that answers by file name instead of reading audio.
S::Decoder fake(std::map<QString, std::optional<DecodedPCM>> answers)
{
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

} // namespace

TEST(SoundEmbedder, WorkedExampleAppendsExactlyTheDescribedUpdate)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    const QByteArray before = oneShortPage();
    ASSERT_TRUE(writeAll(pdf, before));
    const QByteArray samples = pcm(44100, -1);
    const auto decode = fake({{"a.m4a", DecodedPCM{samples, true}}, {"b.m4a", DecodedPCM{pcm(10, 5), true}}});
    ASSERT_EQ(S::embed({note(dir, "a.m4a"), note(dir, "b.m4a")}, pdf, decode), 2);

    const QByteArray after = readAll(pdf);
    ASSERT_TRUE(after.startsWith(before));
    const QStringList order = E::captures("\\n(\\d+) 0 obj\\n", after.mid(before.size()));
    EXPECT_EQ(order, QStringList({"3", "12", "13", "14", "15", "16"}));
    const QByteArray section = after.mid(after.lastIndexOf("\nxref\n"));
    EXPECT_TRUE(section.startsWith("\nxref\n3 1\n"));
    EXPECT_TRUE(section.contains("\n16 1\n"));
    EXPECT_EQ(E::readTrailer(after)->size, 17);

    const auto map = xrefOf(after);
    EXPECT_EQ(E::objectBody(3, after, map), "<< /Type /Page /Parent 2 0 R  /Annots [ 14 0 R 16 0 R ] >>");
    EXPECT_EQ(E::objectBody(14, after, map),
              "<< /Type /Annot /Subtype /Sound /Rect [ 100.00 200.00 140.00 240.00 ] /P 3 0 R /F 4 /Sound 13 0 R "
              "/Name /Speaker /Contents (Voice note) /T (Voice Note) /VexaAudio 1 /VexaAudioDur 2.000 "
              "/VexaAudioColor (#5E5CE6) /AP << /N 12 0 R >> >>");
    EXPECT_EQ(E::objectDictionary(13, after, map), "<< /Type /Sound /R 22050 /C 1 /B 16 /E /Signed /Length 88200 >>");
    EXPECT_EQ(E::streamData(13, after, map), samples);

    const QByteArray ap = *E::objectBody(12, after, map);
    const QByteArray content = "q\n0.369 0.361 0.902 rg\n24.00 0.00 m\n76.00 0.00 l\n89.26 0.00 100.00 10.74 100.00 24.00 c\n"
                               "100.00 76.00 l\n100.00 89.26 89.26 100.00 76.00 100.00 c\n24.00 100.00 l\n"
                               "10.74 100.00 0.00 89.26 0.00 76.00 c\n0.00 24.00 l\n0.00 10.74 10.74 0.00 24.00 0.00 c\n"
                               "h\nf\n1 1 1 rg\n16.00 31.00 11.00 38.00 re\n35.00 17.00 11.00 66.00 re\n"
                               "54.00 25.00 11.00 50.00 re\n73.00 36.00 11.00 28.00 re\nf\nQ\n";
    EXPECT_EQ(ap, "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 100 100] /Resources << >> /Length "
                      + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");

    auto doc = PdfDocument::openFile(pdf);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.value().page(0).annotations().size(), 2);
    EXPECT_TRUE(PDFRawFile::parse(after).ok());
}

TEST(SoundEmbedder, NotesThatCannotBeEmbeddedAreDropped)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    const QByteArray before = oneShortPage();
    ASSERT_TRUE(writeAll(pdf, before));
    EXPECT_EQ(S::embed({}, dir.filePath("missing.pdf")), 0);
    const auto decode = fake({{"ok.m4a", DecodedPCM{pcm(100, 1), true}},
                              {"cut.m4a", DecodedPCM{pcm(100, 1), false}},
                              {"empty.m4a", DecodedPCM{{}, true}}});
    // Outside the document, no audio track, nothing decoded, cut short.
    const std::vector<S::Item> none = {note(dir, "ok.m4a", -1), note(dir, "ok.m4a", 1), note(dir, "video.m4a"),
                                       note(dir, "empty.m4a"), note(dir, "cut.m4a")};
    EXPECT_EQ(S::embed(none, pdf, decode), 0);
    EXPECT_EQ(readAll(pdf), before);

    // The good note goes in beside the dropped ones, and the shared icon
    // takes its colour even when another note came first.
    EXPECT_EQ(S::embed({note(dir, "cut.m4a", 0, "#FF0000"), note(dir, "ok.m4a", 0, "bad (colour)")}, pdf, decode), 1);
    const QByteArray after = readAll(pdf);
    const auto map = xrefOf(after);
    EXPECT_TRUE(E::objectBody(12, after, map)->contains("q\n0.369 0.361 0.902 rg\n"));
    EXPECT_TRUE(E::objectBody(14, after, map)->contains("/VexaAudioColor (bad \\(colour\\))"));

    // An encrypted file is left alone.
    ByteLayout enc;
    enc.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] >>");
    enc.object(3, "<< /Type /Page >>");
    enc.section({1, 2, 3}, "<< /Size 5 /Root 1 0 R /Encrypt 4 0 R >>");
    const QString e = dir.filePath("enc.pdf");
    ASSERT_TRUE(writeAll(e, enc.bytes));
    EXPECT_EQ(S::embed({note(dir, "ok.m4a")}, e, decode), 0);
    EXPECT_TRUE(S::recover(e).empty());
}

TEST(SoundEmbedder, PageBytesThatAreNotUtf8SurviveAndASecondSaveAddsBeside)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /Title (\xFF\xFE\x80 raw) >>";
    ASSERT_TRUE(writeAll(pdf, oneShortPage(page)));
    const auto decode = fake({{"a.m4a", DecodedPCM{pcm(50, 3), true}}});
    ASSERT_EQ(S::embed({note(dir, "a.m4a")}, pdf, decode), 1);
    QByteArray bytes = readAll(pdf);
    EXPECT_EQ(E::objectBody(3, bytes, xrefOf(bytes)),
              "<< /Type /Page /Parent 2 0 R /Title (\xFF\xFE\x80 raw)  /Annots [ 14 0 R ] >>");

    const qsizetype firstStart = E::readTrailer(bytes)->prevStartxref;
    ASSERT_EQ(S::embed({note(dir, "a.m4a", 0, "#00FF00")}, pdf, decode), 1);
    bytes = readAll(pdf);
    EXPECT_TRUE(E::readTrailer(bytes)->dictText.contains("/Prev " + QByteArray::number(firstStart)));
    EXPECT_EQ(E::annotNumbers(3, bytes, xrefOf(bytes)), (std::vector<int64_t>{14, 17}));
    EXPECT_EQ(S::recover(pdf).size(), 2u);
}

TEST(SoundEmbedder, OwnNotesComeBackAsTheEmbeddedSamples)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(pdf));
    // A first sample of -1 starts with 0xFF 0xFF, which would pass for MP3.
    const QByteArray samples = pcm(22050, -1);
    const auto decode = fake({{"a.m4a", DecodedPCM{samples, true}}});
    ASSERT_EQ(S::embed({note(dir, "a.m4a", 1, "#123456", 1.0004)}, pdf, decode), 1);

    const auto back = S::recover(pdf);
    ASSERT_EQ(back.size(), 1u);
    const S::Recovered& r = back[0];
    EXPECT_EQ(r.ext, "wav");
    EXPECT_EQ(r.pageIndex, 1);
    EXPECT_EQ(r.rect, QRectF(100, 200, 40, 40));
    EXPECT_EQ(r.colorHex, "#123456");
    EXPECT_DOUBLE_EQ(r.duration, 1.0); // the stored value, written with three decimals
    ASSERT_EQ(r.audioBytes.size(), 44 + samples.size());
    EXPECT_EQ(qFromLittleEndian<quint16>(r.audioBytes.constData() + 22), 1);     // channels
    EXPECT_EQ(qFromLittleEndian<quint32>(r.audioBytes.constData() + 24), 22050); // rate
    for (qsizetype i = 0; i < samples.size() / 2; i += 997)
        EXPECT_EQ(qFromLittleEndian<int16_t>(r.audioBytes.constData() + 44 + 2 * i),
                  qFromBigEndian<int16_t>(samples.constData() + 2 * i));
}

TEST(SoundEmbedder, RealRecordingsAreDecodedAndSurviveSaveReopenSave)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cycle.pdf");
    ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(pdf));
    // One second of 8 kHz audio, written as the WAV our recovery produces.
    QByteArray eightK;
    for (int i = 0; i < 8000; ++i)
        eightK += char(i % 256);
    const QString wav = dir.filePath("note.wav");
    ASSERT_TRUE(writeAll(wav, *S::wavFile(eightK, 8, 1, 8000, S::SampleEncoding::raw)));
    ASSERT_EQ(S::embed({S::Item{0, QRectF(10, 10, 30, 30), wav, "#5E5CE6", 1.0}}, pdf), 1);

    for (int round = 0; round < 2; ++round) {
        const auto back = S::recover(pdf);
        ASSERT_EQ(back.size(), 1u) << round;
        EXPECT_NEAR(double(back[0].audioBytes.size() - 44), 44100, 441) << round;
        auto doc = PdfDocument::openFile(pdf);
        ASSERT_TRUE(doc.ok());
        for (const auto& a : doc.value().page(0).annotations()) {
            if (a.type() == "Sound") {
                ASSERT_TRUE(doc.value().page(0).removeAnnotation(a).ok());
            }
        }
        ASSERT_TRUE(doc.value().writeToFile(pdf).ok());
        const QString again = dir.filePath(QStringLiteral("again%1.wav").arg(round));
        ASSERT_TRUE(writeAll(again, back[0].audioBytes));
        ASSERT_EQ(S::embed({S::Item{back[0].pageIndex, back[0].rect, again, back[0].colorHex, back[0].duration}}, pdf), 1);
    }
    EXPECT_EQ(S::recover(pdf).size(), 1u);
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
        qsizetype audioSize = -1;
    };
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
    QTemporaryDir dir;
    for (const Case& c : cases) {
        ByteLayout l;
        l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R] >>");
        l.object(3, "<< /Type /Page /Annots [5 0 R] >>");
        l.object(5, "<< /Type /Annot /Subtype /Sound /Sound 6 0 R " + c.annotExtra + " >>");
        l.object(6, "<< /Type /Sound " + c.soundDict + " /Length " + QByteArray::number(c.data.size()) + " >>\nstream\n"
                        + c.data + "\nendstream");
        l.section({1, 2, 3, 5, 6}, "<< /Size 7 /Root 1 0 R >>");
        const QString pdf = dir.filePath("f.pdf");
        ASSERT_TRUE(writeAll(pdf, l.bytes));
        const auto back = S::recover(pdf);
        if (!c.ext) {
            EXPECT_TRUE(back.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(back.size(), 1u) << c.name;
        EXPECT_EQ(back[0].ext, *c.ext) << c.name;
        EXPECT_DOUBLE_EQ(back[0].duration, c.duration) << c.name;
        EXPECT_EQ(back[0].audioBytes.size(), c.audioSize) << c.name;
        EXPECT_EQ(back[0].colorHex, "#5E5CE6") << c.name;
    }
}

TEST(SoundEmbedder, WavFilesFromEverySampleEncoding)
{
    const QByteArray mu(8000, '\x10');
    const auto w = S::wavFile(mu, 8, 1, 8000, S::SampleEncoding::muLaw);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), 16044);
    const std::vector<std::pair<int, quint32>> header = {{4, 16036}, {16, 16}, {24, 8000}, {28, 16000}, {40, 16000}};
    for (const auto& [offset, value] : header)
        EXPECT_EQ(qFromLittleEndian<quint32>(w->constData() + offset), value) << offset;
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
    EXPECT_FALSE(S::wavFile("\x01\x02", 16, 70000, 8000, S::SampleEncoding::signed_));
    EXPECT_FALSE(S::wavFile("\x01\x02", 16, 1, 5000000000LL, S::SampleEncoding::signed_));

    EXPECT_EQ(S::sniffContainer(raw("FORM\0\0\0\0AIF")), std::nullopt); // fewer than 12 bytes
    EXPECT_EQ(S::sniffContainer(QByteArray("FORM\0\0\0\0AIFFC", 13)), "aiff");
    EXPECT_EQ(S::sniffContainer(QByteArray("\0\0\0\x20" "ftypM4A ", 12)), "m4a");
    EXPECT_EQ(S::sniffContainer("OggS00000000"), "ogg");
    EXPECT_EQ(S::sniffContainer(raw("\xFF\xFB\x90\x00 12345678")), "mp3");
    EXPECT_EQ(S::sniffContainer("RIFF0000AVI "), std::nullopt);
}

TEST(SoundEmbedder, PageIndexComesFromTheListingPageOrTheP)
{
    ByteLayout l;
    l.object(1, "<< /Type /Catalog /Pages 2 0 R >>").object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] >>");
    l.object(3, "<< /Type /Page /Annots [10 0 R] >>").object(4, "<< /Type /Page /Annots [10 0 R] >>");
    l.object(7, "<< /Type /Page >>");
    l.object(9, "<< /Type /Sound /Length 2 >>\nstream\n\x01\x02\nendstream");
    l.object(10, "<< /Subtype /Sound /Sound 9 0 R /VexaAudioDur 1 >>");
    l.object(11, "<< /Subtype /Sound /Sound 9 0 R /P 7 0 R /VexaAudioDur 2 >>");
    l.object(12, "<< /Subtype /Sound /Sound 9 0 R /VexaAudioDur 3 >>");
    l.section({1, 2, 3, 4, 7, 9, 10, 11, 12}, "<< /Size 13 /Root 1 0 R >>");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("p.pdf");
    ASSERT_TRUE(writeAll(pdf, l.bytes));
    std::map<double, int> pageByDuration;
    for (const auto& r : S::recover(pdf))
        pageByDuration[r.duration] = r.pageIndex;
    EXPECT_EQ(pageByDuration, (std::map<double, int>{{1, 1}, {2, 2}, {3, 0}}));

    // Without a readable page tree the notes still come back, on page 0.
    ByteLayout noTree;
    noTree.object(1, "<< /Type /Catalog >>").object(9, "<< /Length 2 >>\nstream\n\x01\x02\nendstream");
    noTree.object(11, "<< /Subtype /Sound /Sound 9 0 R /P 7 0 R >>");
    noTree.section({1, 9, 11}, "<< /Size 12 /Root 1 0 R >>");
    ASSERT_TRUE(writeAll(pdf, noTree.bytes));
    const auto back = S::recover(pdf);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].pageIndex, 0);
}
