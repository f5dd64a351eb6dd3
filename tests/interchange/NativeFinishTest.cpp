// After the save: voice notes and attached files go into the written file and
// translucent markup gets the standard opacity other readers use.
#include "InterchangeTestSupport.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "support/TempEnvironment.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// A tenth of a second of a 440 Hz tone as 16-bit mono WAV.
QByteArray toneWav()
{
    // The samples are built first because the header needs their size: 2205 samples of 2 bytes
    // make 4410 bytes, and 2205 / 22050 is the tenth of a second that the models give as duration.
    QByteArray samples;
    QDataStream s(&samples, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while WAV numbers are little-endian.
    // Both streams need the setting.
    s.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 2205; ++i)
        s << qint16(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::LittleEndian);
    // Raw writes keep the tags bare; streaming a string or byte array with << would put a length
    // in front.
    w.writeRawData("RIFF", 4);
    // RIFF counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header, which is 36, plus the samples. Here that is 4446.
    w << quint32(36 + samples.size());
    w.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, 22050 samples a second, 44100 bytes a second
    // (22050 × 2), 2 bytes per sample frame, 16 bits. The explicit types fix the width of each
    // field.
    w << quint32(16) << quint16(1) << quint16(1) << quint32(22050) << quint32(44100) << quint16(2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(samples.size());
    w.writeRawData(samples.constData(), int(samples.size()));
    return wav;
}

// True only when the whole array was accepted. The file closes as the function returns, so its
// bytes are flushed before the caller goes on to use it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Follows the two steps a caller has to run in this order: save writes the PDF, then
// finishWrittenFile works on that path with the same models. The result is then read back from
// disk, not taken from the document in memory.
TEST(NativeFinish, VoiceNotesAttachmentsAndMarkupOpacityReachTheWrittenFile)
{
    // Declared before the storage services so that its setup is in place when they are made.
    // Locals are destroyed in reverse order, so it also outlives them.
    TempEnvironment env;
    AudioStorageService audio;
    AttachmentStorageService files;
    ASSERT_TRUE(writeBytes(QDir(audio.storageDirectory()).filePath("note.wav"), toneWav()));
    ASSERT_TRUE(writeBytes(QDir(files.storageDirectory()).filePath("a.txt"), "attached text"));

    auto note = modelOn<AudioAnnotation>(0, QRectF(50, 50, 24, 24), "#FF3B30");
    note.audioFileName = QStringLiteral("note.wav");
    note.duration = 0.1;
    auto file = modelOn<FileAttachAnnotation>(0, QRectF(100, 50, 24, 24), "#0A84FF");
    file.fileName = QStringLiteral("a.txt");
    file.displayName = QStringLiteral("notes.txt");
    // Same attachment, but its stored file does not exist. It must be skipped quietly and not
    // counted as expected, which is why expectedAttachments is 1 and not 2.
    auto missing = file;
    missing.fileName = QStringLiteral("gone.txt");
    auto highlight = modelOn<TextMarkupAnnotation>(0, QRectF(100, 500, 200, 20), "#F0C020");
    highlight.quads = {highlight.bounds};
    highlight.opacity = 0.4;
    const std::vector<AnyAnnotation> models{note, file, missing, highlight};

    PdfDocument doc = blankDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.pdf");
    ASSERT_TRUE(NPC::save(models, doc, path));
    // Capture covers the finishing step alone and has to be ended by the matching Get call before
    // the log can be checked.
    testing::internal::CaptureStderr();
    const NPC::FinishedFile finished = NPC::finishWrittenFile(path, models);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(finished.expectedVoiceNotes, 1);
    EXPECT_EQ(finished.voiceNotes, 1);
    EXPECT_EQ(finished.expectedAttachments, 1);
    EXPECT_EQ(finished.attachments, 1);
    // The save itself wrote the highlight's /CA: nothing is left to patch.
    EXPECT_EQ(finished.patchedMarkups, 0);
    EXPECT_EQ(log.find("[PDFExport] Patched /CA"), std::string::npos) << log;

    // The structural check is extra and is left out where qpdf is not installed. Exit code 0 means
    // that qpdf found neither errors nor warnings.
    if (haveTool(QStringLiteral("qpdf"))) {
        ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    ASSERT_TRUE(saved.ok());
    QStringList types;
    for (const PdfAnnotation& a : saved.value().page(0).annotations()) {
        types.append(a.type());
        if (a.type() == QLatin1String("Highlight")) {
            EXPECT_NEAR(a.value("/CA").toDouble(), 0.4, 1e-6);
        }
    }
    EXPECT_TRUE(types.contains(QStringLiteral("Sound")));
    EXPECT_TRUE(types.contains(QStringLiteral("FileAttachment")));
    EXPECT_EQ(PDFFileAttachmentEmbedder::recover(path).size(), 1u);
    EXPECT_EQ(PDFSoundEmbedder::recover(path).size(), 1u);

    // Saving again from the models does not duplicate them.
    PdfDocument reopened = saved.value();
    // The reopened document already contains the sound and the attachment from the first round,
    // and the models bring them again. One of each must remain after the second round.
    const QString again = dir.filePath("again.pdf");
    ASSERT_TRUE(NPC::save(models, reopened, again));
    NPC::finishWrittenFile(again, models);
    EXPECT_EQ(PDFFileAttachmentEmbedder::recover(again).size(), 1u);
    EXPECT_EQ(PDFSoundEmbedder::recover(again).size(), 1u);
}

// A protected document keeps its media: they are embedded into a decrypted
// copy in memory and come back protected exactly as the file was.
TEST(NativeFinish, ProtectedFilesGetTheirMediaAndStayProtectedAsTheyWere)
{
    // qpdf makes the encrypted input, so without it there is nothing to test.
    if (!haveTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf not installed";
    TempEnvironment env;
    AudioStorageService audio;
    AttachmentStorageService files;
    ASSERT_TRUE(writeBytes(QDir(audio.storageDirectory()).filePath("note.wav"), toneWav()));
    ASSERT_TRUE(writeBytes(QDir(files.storageDirectory()).filePath("a.txt"), "attached text"));
    auto note = modelOn<AudioAnnotation>(0, QRectF(50, 50, 24, 24), "#FF3B30");
    note.audioFileName = QStringLiteral("note.wav");
    note.duration = 0.1;
    auto file = modelOn<FileAttachAnnotation>(0, QRectF(100, 50, 24, 24), "#0A84FF");
    file.fileName = QStringLiteral("a.txt");
    file.displayName = QStringLiteral("notes.txt");
    const std::vector<AnyAnnotation> models{note, file};

    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_TRUE(writeBytes(plain, PdfFixtureBuilder().addPages(2).build()));
    const struct {
        const char* name;
        const char* user;
    } cases[] = {{"empty user password", ""}, {"user password", "user"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath("in.pdf");
        const QString out = dir.filePath("out.pdf");
        QFile::remove(in);
        // The arguments after --encrypt are user password, owner password and key length. Printing
        // is forbidden so that there is a permission that could get lost, which the comparison of
        // --show-encryption further down would reveal.
        ASSERT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString::fromLatin1(c.user),
                                                    QStringLiteral("owner"), QStringLiteral("256"),
                                                    QStringLiteral("--print=none"), QStringLiteral("--"), plain, in})
                      .exitCode,
                  0);
        // An empty user password becomes nullopt, not an empty string. That case then runs without
        // any unlock call, both here and when the result is reopened.
        const std::optional<QString> password =
            *c.user ? std::optional<QString>(QString::fromLatin1(c.user)) : std::nullopt;
        PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        if (password) {
            ASSERT_TRUE(doc.unlock(*password));
        }
        NPC::SaveOptions options;
        // The save needs the current password as well as the finishing step; both must get the
        // same one.
        options.currentPassword = password;
        ASSERT_TRUE(NPC::save(models, doc, out, options));
        // Unlike finishWrittenFile this returns a result that can carry an error, since opening
        // the protected file may fail.
        const SaveResult<NPC::FinishedFile> finished = NPC::finishProtectedFile(out, models, password);
        ASSERT_TRUE(finished.ok());
        EXPECT_EQ(finished.value().voiceNotes, 1);
        EXPECT_EQ(finished.value().attachments, 1);

        const QString pw = QStringLiteral("--password=") + (password ? *password : QString());
        // Compares the complete report for output and input, so a change in permissions, method or
        // key length shows up without being listed here.
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), pw, out}).out,
                  runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), pw, in}).out);
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pw, out}).exitCode, 0);
        // The attachment decrypts to what was attached.
        const ToolRun listed = runTool(QStringLiteral("qpdf"), {pw, QStringLiteral("--list-attachments"), out});
        EXPECT_TRUE(listed.out.contains("notes.txt")) << listed.out.constData();
        // The attachment is looked up by its display name, notes.txt, not by the stored name
        // a.txt.
        const ToolRun content =
            runTool(QStringLiteral("qpdf"), {pw, QStringLiteral("--show-attachment=notes.txt"), out});
        EXPECT_EQ(content.out, QByteArray("attached text")) << listed.out.constData();
        PdfResult<PdfDocument> back = PdfDocument::openFile(out);
        ASSERT_TRUE(back.ok());
        PdfDocument saved = back.value();
        if (password) {
            ASSERT_TRUE(saved.unlock(*password));
        }
        QStringList types;
        for (const PdfAnnotation& a : saved.page(0).annotations())
            types << a.type();
        EXPECT_TRUE(types.contains(QStringLiteral("Sound"))) << types.join(' ').toStdString();
        EXPECT_TRUE(types.contains(QStringLiteral("FileAttachment"))) << types.join(' ').toStdString();
        // The guard is needed because last() must not be called on an empty list. The last
        // annotation has to carry some contents.
        const QString shown = saved.page(0).annotations().isEmpty() ? QString()
                                                                      : saved.page(0).annotations().last().contents();
        EXPECT_FALSE(shown.isEmpty());
    }

    // A password that does not open the written file fails the step, and
    // the file stays as it was.
    const QString out = dir.filePath("out.pdf");
    // Reading inside a lambda closes the file again before the finishing step touches it.
    const QByteArray before = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const SaveResult<NPC::FinishedFile> refused = NPC::finishProtectedFile(out, models, QStringLiteral("wrong"));
    ASSERT_FALSE(refused.ok());
    // The reason must say that the document is locked, so a caller can tell a wrong password from
    // other failures.
    EXPECT_EQ(refused.error().reason, SaveErrorReason::DocumentLocked);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same, so the refusal must come before anything is written to the path.
    EXPECT_EQ(f.readAll(), before);
}
