// The save writes voice notes and attached files as standard annotations of
// the document, in its one write: plain, protected (its own encryption kept)
// and whatever form the input's cross-reference data takes. Other programs
// and our own reader see exactly what was written.
#include "InterchangeTestSupport.h"
#include "MediaFixtures.h"

#include "interchange/NativeMediaReader.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"

#include <QDataStream>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// Every object of a file as qpdf reads it (decrypted, streams decoded):
// "obj:N 0 R" -> its value or its stream.
QJsonObject qpdfObjects(const QString& path, const QString& password)
{
    // Standard output is captured apart from standard error, so a warning from qpdf does not end
    // up inside the JSON that is parsed below.
    const ToolRun run = runTool(QStringLiteral("qpdf"),
                                {QStringLiteral("--password=") + password, QStringLiteral("--json=2"),
                                 QStringLiteral("--json-key=qpdf"), QStringLiteral("--decode-level=generalized"),
                                 QStringLiteral("--json-stream-data=inline"), path},
                                {ToolChannels::Separate});
    // In version 2 of qpdf's JSON the "qpdf" value is an array of two: a header, then the map of
    // objects. Any other shape, as after a failed run, gives an empty map; the tests then stop at
    // their size assertions instead of reading past the end.
    const QJsonArray parts = QJsonDocument::fromJson(run.out).object().value("qpdf").toArray();
    return parts.size() == 2 ? parts[1].toObject() : QJsonObject();
}

// A reference reads "9 0 R" in the JSON and its object sits under "obj:9 0 R". A value written in
// place is no such string, finds nothing and gives an empty object, so following a link this way
// also proves that it is an indirect reference.
QJsonObject objectAt(const QJsonObject& objects, const QJsonValue& ref)
{
    return objects.value(QStringLiteral("obj:") + ref.toString()).toObject();
}

// The dictionary of a value or of a stream.
QJsonObject dictionaryOf(const QJsonObject& object)
{
    // The JSON wraps a stream as "stream" with "dict" and "data" inside, and any other object as
    // "value". An object that is missing ends as an empty dictionary, never as an error.
    return object.contains("stream") ? object["stream"].toObject()["dict"].toObject() : object["value"].toObject();
}

// Inline stream data is base64 in the JSON. The filters were already undone by the decode level
// asked for in qpdfObjects, so these are the plain bytes.
QByteArray streamData(const QJsonObject& object)
{
    return QByteArray::fromBase64(object["stream"].toObject()["data"].toString().toLatin1());
}

// Annotation dictionaries of one subtype.
QList<QJsonObject> annotations(const QJsonObject& objects, const char* subtype)
{
    QList<QJsonObject> found;
    // The scan covers the top-level objects, so an annotation written directly inside a page's
    // /Annots array would not be found. The map is sorted by its text keys ("obj:10 0 R" before
    // "obj:9 0 R"), so the order of the result says nothing about the order on the page.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject d = dictionaryOf(it.value().toObject());
        // Names keep their slash in the JSON, which is why subtypes are passed as "/Sound" and not
        // "Sound".
        if (d.value("/Type") == "/Annot" && d.value("/Subtype") == QString::fromLatin1(subtype))
            found.append(d);
    }
    return found;
}

// Prepares a stored voice note, a stored file, a model whose file is absent and a highlight. The
// environment is the first member, so it exists before the others and before SetUp asks the
// services for their folders, and it is destroyed last.
class NativeMediaSave : public ::testing::Test {
protected:
    TempEnvironment env;
    QTemporaryDir dir;
    QString wavPath;
    std::vector<AnyAnnotation> models;

    void SetUp() override
    {
        AudioStorageService audio;
        AttachmentStorageService files;
        wavPath = QDir(audio.storageDirectory()).filePath("note.wav");
        // The bytes must be in the storage folders before a save, because the models below carry
        // just the file names.
        ASSERT_TRUE(putFileBytes(wavPath, toneWav()));
        ASSERT_TRUE(putFileBytes(QDir(files.storageDirectory()).filePath("a.txt"), "attached text"));
        auto note = modelOn<AudioAnnotation>(0, QRectF(50, 50, 24, 24), "#FF3B30");
        note.audioFileName = QStringLiteral("note.wav");
        // This length is written out on its own and compared after the save, both as the raw
        // /VexaAudioDur number and through the reader.
        note.duration = 0.1;
        auto file = modelOn<FileAttachAnnotation>(0, QRectF(100, 50, 24, 24), "#0A84FF");
        file.fileName = QStringLiteral("a.txt");
        file.displayName = QStringLiteral("notes.txt");
        // A copy of the file model that differs only in naming a stored file nobody wrote. The
        // save must still succeed and leave it out, so the tests expect one attachment from two
        // models.
        auto missing = file;
        missing.fileName = QStringLiteral("gone.txt");
        auto highlight = modelOn<TextMarkupAnnotation>(0, QRectF(100, 500, 200, 20), "#F0C020");
        // The highlight has no media. It checks that ordinary annotations go out in the same
        // write, with its opacity of 0.4 arriving as /CA.
        highlight.quads = {highlight.bounds};
        highlight.opacity = 0.4;
        models = {note, file, missing, highlight};
    }
};

} // namespace

// Makes each input from one plain file with qpdf, saves the same models into it, then reads the
// result twice: through qpdf's JSON, which knows nothing of our code, and through
// NativeMediaReader. A mistake shared by our writer and our reader would still show in the first.
TEST_F(NativeMediaSave, EveryInputFormGetsItsMediaInOneProtectedOrPlainWrite)
{
    if (!haveTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf not installed";
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(putFileBytes(plain, PdfFixtureBuilder().addPages(2).build()));
    // These samples are the reference for the raw /Sound stream and for the WAV the reader
    // rebuilds. Decoding must have completed, or a partial result would become the standard.
    const std::optional<DecodedPCM> pcm = PDFSoundEmbedder::decodePCM(wavPath);
    ASSERT_TRUE(pcm && pcm->completed);

    struct Case {
        const char* name;
        QStringList qpdfArgs; // how the input is made from the plain file; empty: the plain file
        std::optional<QString> password;
        // Kept apart from the password, since a file with an empty user password is encrypted and
        // yet opens without unlocking.
        bool encrypted = false;
    };
    // With qpdf a 128 bit key with AES gives revision 4 and a 256 bit key gives revision 6; the
    // lone "--" ends the encryption options. The case with printing denied gives the permissions a
    // value that the later comparison can catch changing.
    const std::vector<Case> cases = {
        {"plain", {}, std::nullopt},
        {"cross-reference and object streams", {"--object-streams=generate"}, std::nullopt},
        {"R4 AES with a user password", {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"}, "user", true},
        {"R6 with a user password", {"--encrypt", "user", "owner", "256", "--print=none", "--"}, "user", true},
        {"R6 with an empty user password", {"--encrypt", "", "owner", "256", "--"}, std::nullopt, true},
        {"R6 in object streams",
         {"--object-streams=generate", "--encrypt", "user", "owner", "256", "--"}, "user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString in = plain;
        if (!c.qpdfArgs.isEmpty()) {
            in = dir.filePath("in.pdf");
            // The cases share this path, so the input of the case before is removed first and
            // cannot be mistaken for the new one.
            QFile::remove(in);
            ASSERT_EQ(runTool(QStringLiteral("qpdf"), QStringList(c.qpdfArgs) << plain << in).exitCode, 0);
        }
        PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        if (c.password) {
            // An encrypted input has to be unlocked before its objects can be read and saved;
            // cases without a password go straight on.
            ASSERT_TRUE(doc.unlock(*c.password));
        }
        NPC::SaveOptions options;
        // The same password goes to the save and later opens the result, so a save that dropped or
        // changed it fails below.
        options.currentPassword = c.password;
        const QString out = dir.filePath("out.pdf");
        ASSERT_TRUE(NPC::save(models, doc, out, options));

        const QString pw = c.password.value_or(QString());
        const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), "--password=" + pw, out});
        // qpdf exits with 0 only when it has neither errors nor warnings (3 stands for warnings
        // alone), so even a file it could repair fails here.
        EXPECT_EQ(check.exitCode, 0) << check.out.constData();
        const QByteArray encryption =
            runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), "--password=" + pw, out}).out;
        // Comparing the whole report of output and input covers revision, method and permissions
        // together, without listing the expected values for each case.
        EXPECT_EQ(encryption,
                  runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), "--password=" + pw, in}).out);
        // Equality alone would also hold if both files were plain; this ties the report to what
        // the case asked for.
        EXPECT_EQ(encryption.contains("not encrypted"), !c.encrypted) << encryption.constData();

        // What other programs read: the file behind /FS /EF with its size
        // and date, the samples behind /Sound with their format.
        const QJsonObject objects = qpdfObjects(out, pw);
        const QList<QJsonObject> files = annotations(objects, "/FileAttachment");
        ASSERT_EQ(files.size(), 1);
        // /FS must be a reference to a file specification of its own, since objectAt finds nothing
        // for a dictionary written in place.
        const QJsonObject spec = objectAt(objects, files[0]["/FS"]).value("value").toObject();
        EXPECT_EQ(spec["/Type"], "/Filespec");
        // The "u:" marks a text string in qpdf's JSON. The name is the model's display name, not
        // the stored name a.txt.
        EXPECT_EQ(spec["/UF"], "u:notes.txt");
        EXPECT_EQ(spec["/Desc"], "u:Attachment");
        const QJsonObject embedded = objectAt(objects, spec["/EF"].toObject()["/F"]);
        EXPECT_EQ(streamData(embedded), QByteArray("attached text"));
        const QJsonObject params = dictionaryOf(embedded)["/Params"].toObject();
        // "attached text" is 8 + 1 + 4 = 13 bytes.
        EXPECT_EQ(params["/Size"].toInt(), 13);
        // The date depends on when the test runs, so only the "D:" that begins a PDF date is
        // compared.
        EXPECT_TRUE(params["/ModDate"].toString().startsWith("u:D:")) << params["/ModDate"].toString().toStdString();
        // The media type is stored as a PDF name. Its inner slash has to be escaped in the file
        // and appears decoded here.
        EXPECT_EQ(dictionaryOf(embedded)["/Subtype"], "/text/plain");
        EXPECT_EQ(files[0]["/VexaFileColor"], "u:#0A84FF");

        const QList<QJsonObject> sounds = annotations(objects, "/Sound");
        ASSERT_EQ(sounds.size(), 1);
        const QJsonObject sound = objectAt(objects, sounds[0]["/Sound"]);
        const QJsonObject format = dictionaryOf(sound);
        // The same rate, channel count and sample size are handed to wavFile further down, so the
        // two checks have to change together.
        EXPECT_EQ(format["/R"].toInt(), 22050);
        EXPECT_EQ(format["/C"].toInt(), 1);
        EXPECT_EQ(format["/B"].toInt(), 16);
        EXPECT_EQ(format["/E"], "/Signed");
        // Byte for byte equality means decodePCM already returns the samples in the form the
        // stream holds; no reordering may happen between the two.
        EXPECT_EQ(streamData(sound), pcm->samples);
        EXPECT_DOUBLE_EQ(sounds[0]["/VexaAudioDur"].toDouble(), 0.1);

        const QList<QJsonObject> highlights = annotations(objects, "/Highlight");
        ASSERT_EQ(highlights.size(), 1);
        EXPECT_DOUBLE_EQ(highlights[0]["/CA"].toDouble(), 0.4);

        // qpdf lists attachments from the document's embedded files, so this checks that the file
        // can also be reached without going through its annotation.
        const ToolRun listed = runTool(QStringLiteral("qpdf"), {"--password=" + pw, "--list-attachments", out});
        EXPECT_TRUE(listed.out.contains("notes.txt")) << listed.out.constData();

        // What our reader reads back equals what was written.
        PdfResult<PdfDocument> back = PdfDocument::openFile(out);
        ASSERT_TRUE(back.ok());
        PdfDocument saved = back.value();
        if (c.password) {
            ASSERT_TRUE(saved.unlock(*c.password));
        }
        const NativeMediaReader::Media media = NativeMediaReader::read(saved);
        ASSERT_EQ(media.files.size(), 1u);
        EXPECT_EQ(media.files[0].recovered.bytes, QByteArray("attached text"));
        EXPECT_EQ(media.files[0].recovered.displayName, "notes.txt");
        EXPECT_EQ(media.files[0].recovered.colorHex, "#0A84FF");
        EXPECT_EQ(media.files[0].recovered.rect, QRectF(100, 50, 24, 24));
        ASSERT_EQ(media.sounds.size(), 1u);
        // The stream has no WAV header. The reader puts one in front, and the result must equal
        // the one built here from the reference samples and format.
        EXPECT_EQ(media.sounds[0].recovered.audioBytes,
                  PDFSoundEmbedder::wavFile(pcm->samples, 16, 1, 22050, PDFSoundEmbedder::SampleEncoding::signed_));
        EXPECT_EQ(media.sounds[0].recovered.colorHex, "#FF3B30");
        // The tolerance leaves room for a length worked out from the sample count; 0.1 s at 22050
        // samples a second is 2205 samples.
        EXPECT_NEAR(media.sounds[0].recovered.duration, 0.1, 1e-6);

        // The open document is as it was: nothing of the save stays on it.
        EXPECT_TRUE(doc.embeddedFiles().isEmpty());
        // The highlight counts here too: no model of any kind may remain on the page that was open
        // during the save.
        EXPECT_TRUE(doc.page(0).annotations().isEmpty());
    }
}

// Saved, opened and saved again from the same models (as the editor does,
// the media read back and written again): one of each, never two.
TEST_F(NativeMediaSave, SaveReopenSaveNeitherDuplicatesNorLosesMedia)
{
    PdfDocument doc = blankDocument();
    const QString path = dir.filePath("saved.pdf");
    ASSERT_TRUE(NPC::save(models, doc, path));
    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    ASSERT_TRUE(saved.ok());
    // Counted by type, as the highlight is on the same page and its total would hide a doubled
    // sound beside a lost file.
    QStringList types;
    for (const PdfAnnotation& a : saved.value().page(0).annotations())
        types.append(a.type());
    EXPECT_EQ(types.count(QStringLiteral("Sound")), 1);
    EXPECT_EQ(types.count(QStringLiteral("FileAttachment")), 1);
    ASSERT_EQ(saved.value().embeddedFiles().size(), 1);
    EXPECT_EQ(saved.value().embeddedFiles()[0].name, "notes.txt");

    // The media come out of the reopened file and go back in from the models.
    PdfDocument reopened = saved.value();
    const NativeMediaReader::Media media = NativeMediaReader::read(reopened);
    // The annotations leave by the handle the reader kept as their source. No step here takes out
    // the matching entry in the embedded file list, so the second save has to deal with that one
    // itself.
    for (const auto& s : media.sounds)
        reopened.page(0).removeAnnotation(s.source);
    for (const auto& f : media.files)
        reopened.page(0).removeAnnotation(f.source);
    const QString again = dir.filePath("again.pdf");
    // The same models are written again, including the one whose file is absent, so the counts
    // below must equal those after the first save.
    ASSERT_TRUE(NPC::save(models, reopened, again));
    PdfResult<PdfDocument> second = PdfDocument::openFile(again);
    ASSERT_TRUE(second.ok());
    const NativeMediaReader::Media back = NativeMediaReader::read(second.value());
    EXPECT_EQ(back.sounds.size(), 1u);
    EXPECT_EQ(back.files.size(), 1u);
    // The earlier save's entry gives way to this save's: listed once.
    ASSERT_EQ(second.value().embeddedFiles().size(), 1);
    EXPECT_EQ(second.value().embeddedFiles()[0].name, "notes.txt");
}

// A copy made from scratch (the flattened export) gets its media the same
// way, counted, and its own write protects them.
TEST_F(NativeMediaSave, ACopyGetsItsMediaCountedAndProtectedByItsWrite)
{
    // Page index 5 does not exist in the two-page copy (indexes 0 and 1). The note's sound can be
    // read, so it counts as expected, but it has no page to go on: 2 expected against 1 written.
    auto elsewhere = modelOn<AudioAnnotation>(5, QRectF(50, 50, 24, 24), "#FF3B30");
    elsewhere.audioFileName = QStringLiteral("note.wav");
    std::vector<AnyAnnotation> withOutside = models;
    withOutside.push_back(elsewhere);
    PdfDocument copy = blankDocument(2);
    // This changes the copy in memory and writes no file. It has to come before writeToData, whose
    // encryption then covers the media with the rest.
    const NPC::EmbeddedMedia media = NPC::embedMedia(copy, withOutside);
    EXPECT_EQ(media.expectedVoiceNotes, 2); // one on a page the copy lacks
    EXPECT_EQ(media.voiceNotes, 1);
    EXPECT_EQ(media.expectedAttachments, 1); // the missing file is not expected
    EXPECT_EQ(media.attachments, 1);

    PdfWriteOptions locked;
    locked.encryption = PdfEncryption::Aes256;
    locked.userPassword = QStringLiteral("user");
    locked.ownerPassword = QStringLiteral("owner");
    PdfResult<QByteArray> bytes = copy.writeToData(locked);
    ASSERT_TRUE(bytes.ok());
    PdfDocument back = openPdf(bytes.value());
    // Being locked shows that the write did encrypt; the media can be read only after the unlock
    // that follows.
    ASSERT_TRUE(back.isLocked());
    ASSERT_TRUE(back.unlock(QStringLiteral("user")));
    const NativeMediaReader::Media read = NativeMediaReader::read(back);
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_EQ(read.files[0].recovered.bytes, QByteArray("attached text"));
    EXPECT_EQ(read.sounds.size(), 1u);
    EXPECT_EQ(embeddedFileNames(back.embeddedFiles()), QStringList({"notes.txt"}));
    // Here qpdf is an extra check and the test does not skip without it, because our own reader
    // has already compared the content above.
    if (haveTool(QStringLiteral("qpdf"))) {
        const QString path = dir.filePath("copy.pdf");
        ASSERT_TRUE(putFileBytes(path, bytes.value()));
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {"--password=user", "--check", path}).exitCode, 0);
        // Fetches the attachment by its listed name and prints its bytes, which proves that name,
        // entry and encrypted stream belong together.
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {"--password=user", "--show-attachment=notes.txt", path}).out,
                  QByteArray("attached text"));
    }
}
