// A file attachment or voice note another program made, moved or resized and
// saved, keeps what that program wrote: its comment, author, flags, name,
// subject, creation date, colour, popup and its file or sound as stored; the
// document does not list an attached file a second time. Read by qpdf, after
// the change and after a second change in the file opened again with its
// sidecar. Ours, read back without the sidecar, are written as ours again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

#include "SavePieces.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PDFSoundEmbedder.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "support/FileBytes.h"
#include "support/PdfFixtureBuilder.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"
#include "strings/QStringPrinter.h"

using namespace davu;

namespace {

// Every object of a file as qpdf reads it, its pages and its /EmbeddedFiles.
struct QpdfView {
    QJsonObject objects; // "obj:N 0 R" -> {"value": ...} or {"stream": {"dict", "data"}}
    QJsonArray pages;
    QJsonObject attachments;

    explicit QpdfView(const QString& path)
    {
        const test::ToolRun run = test::runTool(
            QStringLiteral("qpdf"),
            {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), QStringLiteral("--json-key=pages"),
             QStringLiteral("--json-key=attachments"), QStringLiteral("--decode-level=generalized"),
             QStringLiteral("--json-stream-data=inline"), path},
            {test::ToolChannels::Separate});
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        const QJsonArray parts = json.value(QStringLiteral("qpdf")).toArray();
        objects = parts.size() == 2 ? parts[1].toObject() : QJsonObject();
        pages = json.value(QStringLiteral("pages")).toArray();
        attachments = json.value(QStringLiteral("attachments")).toObject();
    }

    static bool isReference(const QJsonValue& value)
    {
        static const QRegularExpression reference(QStringLiteral("^\\d+ \\d+ R$"));
        return value.isString() && reference.match(value.toString()).hasMatch();
    }
    QJsonObject object(const QJsonValue& reference) const
    {
        return objects.value(QStringLiteral("obj:") + reference.toString()).toObject();
    }
    // A value with its reference followed; a stream by its dictionary.
    QJsonValue resolved(const QJsonValue& value) const
    {
        if (!isReference(value))
            return value;
        const QJsonObject o = object(value);
        return o.contains(QStringLiteral("stream")) ? o[QStringLiteral("stream")].toObject()[QStringLiteral("dict")]
                                                    : o[QStringLiteral("value")];
    }
    QByteArray streamData(const QJsonValue& reference) const
    {
        const QString data = object(reference)[QStringLiteral("stream")].toObject()[QStringLiteral("data")].toString();
        return QByteArray::fromBase64(data.toLatin1());
    }
};

struct Media {
    QStringList kept; // what the change must leave as it was
    QRectF rect;      // /Rect: x0 y0 x1 y1 as left, top, right, bottom
    QJsonObject annotation, spec;
};

QString shown(const QJsonValue& value)
{
    return value.isArray() || value.isObject()
               ? QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                   : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
               : value.toVariant().toString();
}

// The one annotation of `subtype` (/FileAttachment or /Sound) on page
// `pageIndex` as qpdf reads it, with its file or its sound stream.
Media mediaOn(const QString& path, int pageIndex, const QString& subtype)
{
    const QpdfView view(path);
    Media out;
    const QJsonObject page = view.resolved(view.pages[pageIndex].toObject()[QStringLiteral("object")]).toObject();
    const QJsonArray annots = view.resolved(page[QStringLiteral("/Annots")]).toArray();
    QJsonValue found;
    int ofSubtype = 0;
    for (const QJsonValue& ref : annots)
        if (view.resolved(ref).toObject()[QStringLiteral("/Subtype")] == subtype) {
            found = ref;
            ++ofSubtype;
        }
    out.kept << QStringLiteral("annotations on the page=%1").arg(annots.size())
             << QStringLiteral("%1 on the page=%2").arg(subtype).arg(ofSubtype);
    const QJsonObject a = view.resolved(found).toObject();
    for (const char* key : {"/Contents", "/T", "/F", "/NM", "/Subj", "/CreationDate", "/C"})
        out.kept << QLatin1String(key) + QLatin1Char('=') + shown(a.value(QLatin1String(key)));
    out.annotation = a;
    if (subtype == QLatin1String("/Sound")) {
        // The format its stream declares, and its samples.
        out.kept << QStringLiteral("sound=") + shown(view.resolved(a[QStringLiteral("/Sound")])) + QLatin1Char(' ')
                        + QString::fromLatin1(view.streamData(a[QStringLiteral("/Sound")]).toHex());
    } else {
        out.spec = view.resolved(a[QStringLiteral("/FS")]).toObject();
        const QJsonObject embedded = view.resolved(out.spec[QStringLiteral("/EF")]).toObject();
        out.kept << QStringLiteral("file=") + out.spec[QStringLiteral("/UF")].toString() + QLatin1Char(' ')
                        + QString::fromLatin1(view.streamData(embedded[QStringLiteral("/F")]));
    }
    // Its popup: listed on the page and naming it back.
    const QJsonValue popup = a[QStringLiteral("/Popup")];
    const bool namesIt = !found.isNull() && view.resolved(popup).toObject()[QStringLiteral("/Parent")] == found;
    out.kept << QStringLiteral("popup listed=") + QLatin1String(annots.contains(popup) ? "yes" : "no")
             << QStringLiteral("popup names it=") + QLatin1String(namesIt ? "yes" : "no");
    out.kept << QStringLiteral("document files=") + view.attachments.keys().join(u',');
    const QJsonArray rect = a[QStringLiteral("/Rect")].toArray();
    if (rect.size() == 4)
        out.rect =
            QRectF(QPointF(rect[0].toDouble(), rect[1].toDouble()), QPointF(rect[2].toDouble(), rect[3].toDouble()));
    return out;
}

using Change = std::function<AnyAnnotation(const AnyAnnotation&)>;

AnyAnnotation moved(const AnyAnnotation& a)
{
    return translatedAnnotation(a, 30, -20);
}

AnyAnnotation resized(const AnyAnnotation& a)
{
    AnyAnnotation out = a;
    out.base().bounds.setSize(a.bounds().size() * 1.5);
    return out;
}

bool isOf(const AnyAnnotation& model, const QString& subtype)
{
    return subtype == QLatin1String("/Sound") ? model.is<AudioAnnotation>() : model.is<FileAttachAnnotation>();
}

// Opens `path`, changes its one attachment or voice note (by `subtype`) and
// saves in place; its bounds after the change.
QRectF changeAndSave(const QString& path, const QString& subtype, const Change& change)
{
    test::SavePieces editor;
    editor.open(path);
    std::optional<AnyAnnotation> changed;
    for (const AnyAnnotation& model : editor.store().annotations())
        if (isOf(model, subtype)) {
            EXPECT_FALSE(changed) << "more than one " << subtype.toStdString();
            changed = change(model);
            editor.store().updateAnnotation(model.id(), *changed);
        }
    EXPECT_TRUE(changed) << "no " << subtype.toStdString() << " was read";
    EXPECT_TRUE(editor.save.saveInPlaceAfterLoad());
    return changed ? changed->bounds() : QRectF();
}

class ChangedForeignAttachments : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");

    void SetUp() override { QDir().mkpath(folder); }
};

} // namespace

TEST_F(ChangedForeignAttachments, KeepWhatTheOtherProgramWrote)
{
    if (!test::haveTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf not installed";
    struct Case {
        const char* file;
        const char* subtype;
        int page;
        Change change;
    };
    const Case cases[] = {
        {"foreign-extra.pdf", "/FileAttachment", 0, moved},
        // As pdf.js's annotation-fileattachment.pdf: name, subject, a file of
        // the document's own in /EmbeddedFiles.
        {"foreign-attachment.pdf", "/FileAttachment", 0, resized},
        {"att_p2.pdf", "/FileAttachment", 1, moved},
        // A voice note of 8-bit samples at 8 kHz: kept as they are, not made
        // ours (16-bit at 22,050 Hz).
        {"foreign-sound.pdf", "/Sound", 0, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/") + QLatin1String(c.file), path));
        const QString subtype = QLatin1String(c.subtype);
        const Media before = mediaOn(path, c.page, subtype);
        ASSERT_TRUE(before.kept.contains(QStringLiteral("popup names it=yes")))
            << before.kept.join(u'\n').toStdString();

        // Changed, then changed again in the file opened with its sidecar.
        for (const char* round : {"first save", "after reopening"}) {
            SCOPED_TRACE(round);
            const QRectF bounds = changeAndSave(path, subtype, c.change);
            const Media after = mediaOn(path, c.page, subtype);
            EXPECT_EQ(after.kept, before.kept);
            EXPECT_NEAR(after.rect.left(), bounds.left(), 0.01);
            EXPECT_NEAR(after.rect.top(), bounds.top(), 0.01);
            EXPECT_NEAR(after.rect.right(), bounds.right(), 0.01);
            EXPECT_NEAR(after.rect.bottom(), bounds.bottom(), 0.01);
            const test::ToolRun check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        }
    }
}

// An attachment made here, read back from its file without the sidecar (as
// where the file is opened elsewhere), moved and saved: written as ours
// again, its file listed in /EmbeddedFiles once.
TEST_F(ChangedForeignAttachments, OursAreWrittenAsOursAgain)
{
    if (!test::haveTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf not installed";
    const QString path = folder + QStringLiteral("/ours.pdf");
    {
        ASSERT_TRUE(test::putFileBytes(path, test::PdfFixtureBuilder().addPages(1).build()));
        ASSERT_TRUE(
            test::putFileBytes(QDir(AttachmentStorageService().storageDirectory()).filePath("a.txt"), "attached text"));
        FileAttachAnnotation file;
        static_cast<AnnotationBase&>(file) = AnnotationBase::fresh(0, QRectF(100, 50, 24, 24));
        file.color = QStringLiteral("#0A84FF");
        file.fileName = QStringLiteral("a.txt");
        file.displayName = QStringLiteral("notes.txt");
        PdfResult<PdfDocument> blank = PdfDocument::openFile(path);
        ASSERT_TRUE(blank.ok());
        ASSERT_TRUE(NativePDFAnnotationConverter::save({file}, blank.value(), path));
    }
    const QRectF bounds = changeAndSave(path, QStringLiteral("/FileAttachment"), moved);
    const Media after = mediaOn(path, 0, QStringLiteral("/FileAttachment"));
    EXPECT_EQ(after.kept, QStringList({"annotations on the page=1", "/FileAttachment on the page=1",
                                       "/Contents=u:notes.txt", "/T=u:notes.txt", "/F=4",
                                       "/NM=", "/Subj=", "/CreationDate=", "/C=", "file=u:notes.txt attached text",
                                       "popup listed=no", "popup names it=no", "document files=notes.txt"}));
    EXPECT_EQ(after.annotation[QStringLiteral("/VexaFile")].toInt(), 1);
    EXPECT_EQ(after.annotation[QStringLiteral("/VexaFileColor")], QStringLiteral("u:#0A84FF"));
    EXPECT_EQ(after.spec[QStringLiteral("/Desc")], QStringLiteral("u:Attachment"));
    EXPECT_NEAR(after.rect.left(), bounds.left(), 0.01);
    EXPECT_NEAR(after.rect.top(), bounds.top(), 0.01);
}

// The same for a voice note made here: its sound written afresh as ours, in
// our sample format, with our entries.
TEST_F(ChangedForeignAttachments, OurVoiceNoteIsWrittenAsOursAgain)
{
    if (!test::haveTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf not installed";
    const QString path = folder + QStringLiteral("/ours.pdf");
    QByteArray samples;
    for (int i = 0; i < 2205; ++i) {
        const qint16 v = qint16(8000 * ((i / 25) % 2 ? 1 : -1));
        samples.append(char(v >> 8)).append(char(v & 0xFF));
    }
    {
        ASSERT_TRUE(test::putFileBytes(path, test::PdfFixtureBuilder().addPages(1).build()));
        const std::optional<QByteArray> wav =
            PDFSoundEmbedder::wavFile(samples, 16, 1, 22050, PDFSoundEmbedder::SampleEncoding::signed_);
        ASSERT_TRUE(wav);
        ASSERT_TRUE(test::putFileBytes(QDir(AudioStorageService().storageDirectory()).filePath("note.wav"), *wav));
        AudioAnnotation note;
        static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(0, QRectF(100, 50, 24, 24));
        note.color = QStringLiteral("#FF3B30");
        note.audioFileName = QStringLiteral("note.wav");
        note.duration = 0.1;
        PdfResult<PdfDocument> blank = PdfDocument::openFile(path);
        ASSERT_TRUE(blank.ok());
        ASSERT_TRUE(NativePDFAnnotationConverter::save({note}, blank.value(), path));
    }
    const QRectF bounds = changeAndSave(path, QStringLiteral("/Sound"), moved);
    const Media after = mediaOn(path, 0, QStringLiteral("/Sound"));
    const QString format = QStringLiteral("sound={\"/B\":16,\"/C\":1,\"/E\":\"/Signed\","
                                          "\"/R\":22050,\"/Type\":\"/Sound\"} ");
    EXPECT_EQ(after.kept, QStringList({"annotations on the page=1", "/Sound on the page=1", "/Contents=u:Voice note",
                                       "/T=u:Voice Note", "/F=4", "/NM=", "/Subj=", "/CreationDate=", "/C=",
                                       format + QString::fromLatin1(samples.toHex()), "popup listed=no",
                                       "popup names it=no", "document files="}));
    EXPECT_EQ(after.annotation[QStringLiteral("/VexaAudio")].toInt(), 1);
    EXPECT_EQ(after.annotation[QStringLiteral("/VexaAudioColor")], QStringLiteral("u:#FF3B30"));
    EXPECT_DOUBLE_EQ(after.annotation[QStringLiteral("/VexaAudioDur")].toDouble(), 0.1);
    EXPECT_FALSE(after.annotation.contains(QString(PrivateKeys::modelId)));
    EXPECT_NEAR(after.rect.left(), bounds.left(), 0.01);
    EXPECT_NEAR(after.rect.top(), bounds.top(), 0.01);
}
