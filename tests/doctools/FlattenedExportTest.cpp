// The flattened copy keeps what the document carries besides its drawing:
// outline, links, page labels, information, XMP and attached files, whether
// the document is protected or not, through the editor's export and the
// library's.
#include "DoctoolsTestSupport.h"

#include "doctools/FlattenedExport.h"
#include "doctools/SecurityEngines.h"
#include "model/AttachmentStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include "support/CarriedPartsPdf.h"
#include "support/RawObjectsPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace davu::test {
namespace {

TEST(FlattenedExport, KeepsOutlineLinksLabelsInformationAndAttachments)
{
    for (const char* program : {"qpdf", "pdfdetach", "pdfinfo"}) {
        if (!programAvailable(QString::fromLatin1(program))) {
            GTEST_SKIP() << program << " is not installed";
        }
    }
    const QString password = QStringLiteral("r6 secret");
    struct Case {
        const char* name;
        bool isProtected;
        bool throughLibrary;
    };
    const Case cases[] = {
        {"editor, plain", false, false},
        {"editor, protected", true, false},
        {"library, plain", false, true},
        {"library, protected", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = c.isProtected ? protectedCarriedPartsPdf(password) : carriedPartsPdf();
        ASSERT_FALSE(source.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openData(source);
        ASSERT_TRUE(opened.ok());
        PdfDocument document = opened.value();
        if (c.isProtected) {
            ASSERT_TRUE(document.unlock(password));
        }
        const QString given = c.isProtected ? password : QString();
        QTemporaryDir dir;
        QString path;
        if (c.throughLibrary) {
            ToolResult<QString> exported = exportFlattenedCopy(document, QStringLiteral("Rich"), given);
            ASSERT_TRUE(exported.ok());
            path = exported.value();
        } else {
            FlattenedExport::Request request;
            request.document = document;
            request.protection = passwordWriteOptions(given);
            ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
            ASSERT_TRUE(made.ok());
            path = dir.filePath(QStringLiteral("flat.pdf"));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(made.value().bytes);
        }
        expectCarriedParts(path, given);
        // Flattened still: the drawing is there, and no annotation but the
        // links and the attached file is left to edit.
        PdfResult<PdfDocument> flat = PdfDocument::openFile(path);
        ASSERT_TRUE(flat.ok());
        if (c.isProtected) {
            ASSERT_TRUE(flat.value().unlock(password));
        }
        QStringList kinds;
        for (const PdfAnnotation& a : flat.value().page(0).annotations())
            kinds << a.type();
        EXPECT_EQ(kinds, (QStringList{"Link", "Link", "FileAttachment"}));
        EXPECT_TRUE(flat.value().page(1).string().contains(QStringLiteral("Page two")));
        if (c.throughLibrary)
            QDir(QFileInfo(path).path()).removeRecursively();
    }
}

// One page whose catalog holds the attached files `tree` (a name tree body,
// objects from 5 on), each file's stream holding "bytes of <name>".
QByteArray attachedFilesPdf(const QByteArray& tree, const QList<QByteArray>& more)
{
    QList<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R" + tree + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>",
        rawStream("0 0 1 rg 10 10 50 50 re f"),
    };
    return rawObjectsPdf(bodies + more);
}

QByteArray fileSpec(const char* name, int stream)
{
    return "<< /Type /Filespec /F (" + QByteArray(name) + ") /EF << /F " + QByteArray::number(stream) + " 0 R >> >>";
}

QByteArray fileStream(const char* name)
{
    return rawStream("bytes of " + QByteArray(name), "/Type /EmbeddedFile");
}

// The editor's attached file (the recovered one of another program's
// file-attachment annotation) joins the document's attached files in the
// flattened copy, whatever shape their name tree has; the bytes are the same.
TEST(FlattenedExport, EmbedsTheEditorsAttachedFileBesideTheDocumentsOwn)
{
    if (!programAvailable(QStringLiteral("qpdf"))) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    TempEnvironment env;
    const AttachmentStorageService files;
    QDir().mkpath(files.storageDirectory());
    QFile stored(files.storageDirectory() + QStringLiteral("/note-1.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("annotation attachment bytes");
    stored.close();
    FileAttachAnnotation attachment;
    static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(0, QRectF(200, 300, 20, 20));
    attachment.fileName = QStringLiteral("note-1.txt");
    attachment.displayName = QStringLiteral("note.txt");
    attachment.fileSize = 27;

    struct Case {
        const char* name;
        QByteArray pdf;
        QStringList documentFiles;
    };
    const Case cases[] = {
        {"no attached files", attachedFilesPdf({}, {}), {}},
        {"tree inline in the catalog",
         attachedFilesPdf(" /Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R] >> >>", {fileSpec("a.txt", 6), fileStream("a.txt")}),
         {"a.txt"}},
        {"tree of two levels",
         attachedFilesPdf(" /Names 5 0 R",
                          {"<< /EmbeddedFiles 6 0 R >>", "<< /Kids [7 0 R 8 0 R] >>",
                           "<< /Limits [(a.txt) (a.txt)] /Names [(a.txt) 9 0 R] >>",
                           "<< /Limits [(b.txt) (b.txt)] /Names [(b.txt) 11 0 R] >>", fileSpec("a.txt", 10),
                           fileStream("a.txt"), fileSpec("b.txt", 12), fileStream("b.txt")}),
         {"a.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlattenedExport::Request request;
        request.document = openPdf(c.pdf);
        request.annotations = {AnyAnnotation(attachment)};
        ToolResult<FlattenedExport::Output> made = FlattenedExport::make(request);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made.value().embeddedMedia, 1);
        const QString path = env.root() + QStringLiteral("/flat.pdf");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(made.value().bytes);
        out.close();
        EXPECT_EQ(carried::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
        const carried::Run json = carried::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
        const QJsonObject attached = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("attachments")).toObject();
        QStringList expected = c.documentFiles;
        expected.append(QStringLiteral("note.txt"));
        EXPECT_EQ(attached.keys(), expected);
        for (const QString& key : attached.keys()) {
            const carried::Run shown =
                carried::run(QStringLiteral("qpdf"), {QStringLiteral("--show-attachment=") + key, path});
            EXPECT_EQ(shown.out, key == QStringLiteral("note.txt") ? QByteArray("annotation attachment bytes")
                                                                   : "bytes of " + key.toLatin1())
                << key.toStdString();
        }
    }
}

} // namespace
} // namespace davu::test
